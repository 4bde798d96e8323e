// Analytics and remote configuration on the stand-in SDK: the interval set once by the first good
// fetch, every other fetch ending leaving it alone with its log line, a failed dependency check,
// the level event senders, and the exact events of an ad session in the two JSON-lines files.
#include "tests/game/ads/AdsRun.h"

#include "engine/sdk/Analytics.h"
#include "game/ads/AnalyticsController.h"

namespace {
using adstest::json;

class AnalyticsTest : public adstest::AdsRun {};

// Builds a services.json whose analytics section alone varies between tests. App-open ads get a
// fill of 0 on both networks, so none greets the player at the splash. The two strings are pasted
// between JSON quotes without escaping, so pass plain words only. The interval reaches the game
// only if the fetch succeeds: WithFetch("failure") still holds 45, but the game keeps 20.
std::string WithFetch(const std::string& outcome, int interval = 45, const std::string& dependency = "Available") {
    return R"({"mediation": {"formats": {"appOpen": {"fill": 0}}}, "direct": {"formats": {"appOpen": {"fill": 0}}},
      "analytics": {"dependency": ")" + dependency + R"(", "fetch": {"outcome": ")" + outcome +
           R"(", "latency": 0.5}, "remote": {"inter_ads_interval": )" + std::to_string(interval) + R"(}}, "attribution": {}})";
}

// The log says how the fetch really ended, and only that: "completed successfully" for a success alone.
TEST_F(AnalyticsTest, OnlyASuccessfulFetchSetsTheIntervalAndEachOutcomeLogsItsOwnLinesOnly) {
    // One way a fetch can end, with the TimeShowAds the run must be left with: 45 is the remote
    // value from WithFetch, 20 the value the field has when no fetch sets it.
    struct Case {
        const char* outcome;
        float interval;
        std::vector<std::string> lines;  // every fetch line of the run, in order
    };
    // A faulted or cancelled fetch logs two lines, its own and then the general failure. With
    // "none" only the opening line appears, since no ending is ever reported.
    const Case cases[] = {
        {"success", 45, {"Fetching data...", "Fetch completed successfully!", "Call fetch done"}},
        {"throttled", 20, {"Fetching data...", "Fetch throttled until "}},
        {"failure", 20, {"Fetching data...", "Fetch failed for unknown reason"}},
        {"faulted", 20, {"Fetching data...", "Fetch encountered an error.", "Fetch failed for unknown reason"}},
        {"cancelled", 20, {"Fetching data...", "Fetch canceled.", "Fetch failed for unknown reason"}},
        {"pending", 20, {"Fetching data...", "Latest Fetch call still pending."}},
        {"invalid", 20, {"Fetching data...", "Fetch failed: the request was invalid"}},
        {"none", 20, {"Fetching data..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        // Made before Start, because the fetch begins during start-up and its first line would
        // otherwise be missed. Being local to the loop body, it holds the lines of one case only.
        engine::LogCapture log;
        Start(WithFetch(c.outcome));
        ToHome();
        // The fetch takes 0.5 s, so two seconds leave room for it to end and for its result to be
        // read.
        Wait(2);
        EXPECT_EQ(game::MAXAdsController::Instance()->TimeShowAds, c.interval);
        std::vector<std::string> lines;
        // The search is case-sensitive, so both spellings are needed: "Call fetch done" has only
        // the small letter. The throttled line goes on after its fixed words, so it is cut to that
        // prefix before comparing.
        for (const auto& line : log.Lines())
            if (line.text.find("Fetch") != std::string::npos || line.text.find("fetch") != std::string::npos)
                lines.push_back(line.text.rfind("Fetch throttled until ", 0) == 0 ? "Fetch throttled until " : line.text);
        EXPECT_EQ(lines, c.lines);
        EXPECT_FALSE(game::AnalyticsController::Instance()->fetchDone) << "lowered once read";
        // The count belongs to one run: all the cases pass through this process, and each must
        // still read 1.
        EXPECT_EQ(Do("ads")["analytics"]["fetches"], 1) << "one fetch a run, never retried";
    }
}

TEST_F(AnalyticsTest, TheIntervalIsSetOnceOnTheMainThreadAndALaterChangeOfTheFieldStays) {
    Start(WithFetch("success", 45));
    ToHome();
    Wait(2);
    auto& max = *game::MAXAdsController::Instance();
    EXPECT_EQ(max.TimeShowAds, 45);
    // 12 differs from both the remote 45 and the starting 20, so a second write of either value
    // during the wait would show.
    max.TimeShowAds = 12;
    Wait(30);
    EXPECT_EQ(max.TimeShowAds, 12) << "read once per run, right after the first successful fetch";
}

TEST_F(AnalyticsTest, AFailedDependencyCheckSendsNothingAndKeepsTheInterval) {
    engine::LogCapture log;
    // The fetch is set to succeed with 45, so an interval still at 20 can only come from the
    // failed dependency check.
    Start(WithFetch("success", 45, "UnavailableOther"));
    ToHome();
    Wait(2);
    EXPECT_TRUE(log.Contains("Could not resolve all Firebase dependencies: UnavailableOther"));
    EXPECT_FALSE(log.Contains("Fetching data..."));
    EXPECT_EQ(game::MAXAdsController::Instance()->TimeShowAds, 20);
    // Events gives an empty list for a file that does not exist as well as for an empty one, so
    // either passes.
    EXPECT_TRUE(Events("analytics.jsonl").empty()) << "no event can be sent in this run";
    EXPECT_EQ(game::AnalyticsController::Instance()->dependencyStatus, engine::sdk::DependencyStatus::UnavailableOther);
}

TEST_F(AnalyticsTest, LevelEventsCarryTheirZeroPaddedNumbersAndTypedParameters) {
    Start(WithFetch("none"));
    ToHome();
    auto& a = *game::AnalyticsController::Instance();
    // Opened only now, so that the line looked for below comes from the senders and not from
    // start-up.
    engine::LogCapture log;
    a.LogLevelComplete(5, 73, 1);
    a.LogLevelFail(12, 40, 3);
    a.LogUnlock("unlock_skin_", 3);
    a.LogLevelStart(1234);
    a.LogEarnCurrency("coin", 50, "daily");
    EXPECT_TRUE(log.Contains("Firebase Log Level Complete: level_005"));
    std::vector<json> got;
    // Start-up and ads write events of their own, so app_open and names beginning with "ad_" are
    // left out. Rebuilding each entry from its name and parameters also drops the time, which is
    // not fixed.
    for (const json& e : Events("analytics.jsonl"))
        if (e["event"] != "app_open" && e["event"].get<std::string>().rfind("ad_", 0) != 0) got.push_back({{"event", e["event"]}, {"params", e["params"]}});
    // Numbers are padded to at least three digits and never cut: 5 gives "005", 1234 stays "1234".
    // The level is a string while times and counts are numbers, and the comparison tells 73 from
    // "73". The fail's two values are split: level_fail carries the count 3, fail_level_012 the
    // time 40.
    const json expected = json::parse(R"([
        {"event": "level_complete", "params": {"level": "005", "timeplayed": 73}},
        {"event": "complete_level_005", "params": {"level": "005", "timeplayed": 73}},
        {"event": "level_fail", "params": {"level": "012", "failcount": 3}},
        {"event": "fail_level_012", "params": {"level": "012", "timeplayed": 40}},
        {"event": "unlock_skin_003", "params": {}},
        {"event": "level_start", "params": {"level": "1234"}},
        {"event": "earn_virtual_currency", "params": {"virtual_currency_name": "coin", "value": 50, "source": "daily"}}])");
    EXPECT_EQ(json(got), expected);
}

// One interstitial and one rewarded video watched to the end: the events and their parameters, in order.
TEST_F(AnalyticsTest, AnAdSessionWritesTheExactEventsOfBothServices) {
    Start(R"({"mediation": {"country": "FR", "formats": {
        "interstitial": {"latency": 0, "closeAfter": 0, "revenue": 0.004, "network": "NetA"},
        "rewarded": {"latency": 0, "duration": 1, "revenue": 0.02, "network": "NetB"},
        "appOpen": {"fill": 0}, "banner": {"fill": 0}, "mrec": {"fill": 0}},
        "adUnits": {"interstitial": "unit-i", "rewarded": "unit-r"}},
      "direct": {"formats": {"appOpen": {"fill": 0}}}, "analytics": {"fetch": {"outcome": "none"}}, "attribution": {}})");
    ToHome();
    // Two requests are needed: the home screen is reached before the 20 s interval has passed, so
    // the first is only counted and the second starts the countdown.
    Global().ShowInterstitial();
    Global().ShowInterstitial();
    // The countdown lasts 4 s, so the interstitial is up by now, and with closeAfter 0 it can be
    // closed at once.
    Wait(4.5);
    CloseFullScreenAds();
    Global().ShowRewardedVideo([] {}, "UnlockNewBeat");
    // Longer than the video's 1 s, so it is watched to its end and the reward event is sent.
    Wait(1.5);
    CloseFullScreenAds();
    // Leaves time for the next rewarded load, the last attribution event expected.
    Wait(0.5);

    std::vector<json> analytics;
    for (const json& e : Events("analytics.jsonl")) {
        // The time varies, so only its type is checked and it stays out of the comparison.
        EXPECT_TRUE(e["t"].is_number());
        analytics.push_back({{"event", e["event"]}, {"params", e["params"]}});
    }
    // The first interstitial loads before the analytics SDK is usable: its "ad_inter_load" is dropped.
    const json expectedAnalytics = json::parse(R"([
        {"event": "app_open", "params": {}},
        {"event": "ad_inter_show", "params": {"placement": ""}},
        {"event": "ad_impression", "params": {"ad_platform": "max", "ad_source": "NetA", "ad_unit_name": "unit-i",
                                              "ad_format": "INTER", "currency": "USD", "country": "FR", "value": 0.004}},
        {"event": "ad_inter_load", "params": {"placement": ""}},
        {"event": "ad_reward_show", "params": {"placement": "UnlockNewBeat"}},
        {"event": "ad_impression", "params": {"ad_platform": "max", "ad_source": "NetB", "ad_unit_name": "unit-r",
                                              "ad_format": "REWARDED", "currency": "USD", "country": "FR", "value": 0.02}},
        {"event": "ad_reward_complete", "params": {"placement": "UnlockNewBeat"}}])");
    // A rewarded load sends no analytics event.
    EXPECT_EQ(json(analytics), expectedAnalytics) << json(analytics).dump(1);
    // At least one, for the early interstitial load left out of the list above.
    EXPECT_GE(Do("ads")["analytics"]["dropped"], 1);

    std::vector<json> attribution;
    for (const json& e : Events("attribution.jsonl")) attribution.push_back({{"event", e["event"]}, {"params", e["params"]}});
    const json usd = {{"af_currency", "USD"}};
    // Builds the revenue entry of one impression. The network and the amount each appear twice,
    // the amount as a number and as text. The text is passed in rather than formatted here, so the
    // exact spelling "0.004" is part of the check.
    auto revenue = [](const char* network, const char* unit, const char* format, const char* placement, double value,
                      const char* text) {
        return json{{"event", "ad_revenue"},
                    {"params",
                     {{"monetizationNetwork", network}, {"mediationNetwork", "applovinmax"}, {"currency", "USD"},
                      {"revenue", value},
                      {"additional",
                       {{"ad_platform", "applovin"}, {"ad_source", network}, {"ad_unit_name", unit}, {"ad_format", format},
                        {"placement", placement}, {"value", text}, {"currency", "USD"}}}}}};
    };
    // Both formats load at start, and here, unlike in analytics, those first loads are recorded.
    // Each ad then gives its request, its display and its revenue, followed by the load of its
    // successor. Array order counts in the comparison, so a reordered event fails the test.
    const json expectedAttribution = json::array({
        json{{"event", "af_inters_successfullyloaded"}, {"params", usd}},
        json{{"event", "af_rewarded_successfullyloaded"}, {"params", usd}},
        json{{"event", "af_inters_logicgame"}, {"params", usd}},
        json{{"event", "af_inters_displayed"}, {"params", usd}},
        revenue("NetA", "unit-i", "INTER", "", 0.004, "0.004"),
        json{{"event", "af_inters_successfullyloaded"}, {"params", usd}},
        json{{"event", "af_rewarded_logicgame"}, {"params", usd}},
        json{{"event", "af_rewarded_displayed"}, {"params", usd}},
        revenue("NetB", "unit-r", "REWARDED", "UnlockNewBeat", 0.02, "0.02"),
        json{{"event", "af_rewarded_successfullyloaded"}, {"params", usd}},
    });
    EXPECT_EQ(json(attribution), expectedAttribution) << json(attribution).dump(1);
}

}  // namespace
