// The mediation controller on the stand-in SDK, in a whole headless run with its own services.json:
// interstitial pacing, load retries, the full-screen flags and the app-open refusals they cause, the
// region split of app-open ads, the banner and MREC swap, the display-failure fallback and consent.
#include "tests/game/ads/AdsRun.h"

#include "engine/sdk/Analytics.h"
#include "game/ads/GoogleAdsController.h"
#include "game/takes/MixRecorder.h"
#include "game/ui/GameUIController.h"

namespace {
using adstest::json;
using Format = engine::sdk::Mediation::Format;

// Nothing on screen but what a test asks for: no app-open ad, no banner or MREC, no remote interval.
std::string Quiet(const std::string& interstitial = R"({"latency": 0, "closeAfter": 0})",
                  const std::string& rewarded = R"({"latency": 0, "duration": 2})", const std::string& fetch = "none") {
    // The arguments are pasted in as they stand: interstitial and rewarded must be whole JSON
    // objects, fetch a bare outcome word. With the default "none" the interval stays at the 20 s
    // that the pacing tests count on.
    return R"({"mediation": {"formats": {"interstitial": )" + interstitial + R"(, "rewarded": )" + rewarded +
           R"(, "appOpen": {"fill": 0}, "banner": {"fill": 0}, "mrec": {"fill": 0}}},
      "direct": {"formats": {"appOpen": {"fill": 0}}},
      "analytics": {"fetch": {"outcome": ")" + fetch + R"("}}, "attribution": {}})";
}

class MaxAdsTest : public adstest::AdsRun {
protected:
    int Impressions(Format f) { return Mediation().CountsOf(f).impressions; }
    // Runs until the game clock reads `t`.
    void Until(double t) { WaitFor([&] { return Now() >= t; }, t - Now() + 1); }
    bool CountdownShown() {
        auto* ui = game::GameUIController::Instance();
        return ui && ui->PopUpAds && ui->PopUpAds->GetObject().ActiveSelf();
    }
    // Runs `seconds`, frame by frame; false as soon as an ad countdown or a muted mix shows.
    bool NothingInterrupts(double seconds) {
        for (long long i = 0, n = (long long)(seconds * 60); i < n; ++i) {
            E().Step();
            if (CountdownShown() || runtime->Audio().MasterMuted()) return false;
        }
        return true;
    }
};

TEST_F(MaxAdsTest, AFirstRequestBeforeTheIntervalWaitsForTheSecondAndTheIntervalRunsFromTheAdOnScreen) {
    Start(Quiet());
    ToHome();
    // Stops the test if reaching home took 15 s or more. Past 20 s the first request would show an
    // ad at once, and the steps below would no longer exercise the first-request rule.
    ASSERT_LT(Now(), 20 - 5);
    Global().ShowInterstitial();  // first request, before TimeShowAds: nothing
    EXPECT_EQ(Max().interShowTime, 1);
    Wait(1);
    EXPECT_FALSE(game::GameUIController::Instance()->PopUpAds->GetObject().ActiveSelf());
    EXPECT_EQ(Impressions(Format::Inter), 0);

    Global().ShowInterstitial();  // the second request shows one whatever the clock
    // The counter goes from 1 to 3 on this request, so it is not a plain count of requests.
    EXPECT_EQ(Max().interShowTime, 3);
    EXPECT_TRUE(game::GameUIController::Instance()->PopUpAds->GetObject().ActiveSelf()) << "the countdown runs first";
    const double asked = Now();
    ASSERT_TRUE(WaitFor([&] { return Impressions(Format::Inter) == 1; }, 5));
    EXPECT_NEAR(Now() - asked, 4.0, 0.05) << "4 s of countdown";
    EXPECT_NEAR(Max().lastTimeShowAd, Now(), 0.05);
    EXPECT_TRUE(Max().isInterShowing);
    const float shownAt = Max().lastTimeShowAd;
    CloseFullScreenAds();

    // The two ways of counting disagree here: 21 s since the request is over the interval of 20,
    // 17 s since the ad went up is under it. The 5 s wait below outlasts the 4 s countdown, so an
    // accepted request would have shown its ad by then.
    Until(shownAt + 17);  // 21 s after the request, 17 s after the ad went up
    Global().ShowInterstitial();
    Wait(5);
    EXPECT_EQ(Impressions(Format::Inter), 1) << "the interval counts from the moment the ad was on screen";
    Until(shownAt + 20.1);
    Global().ShowInterstitial();
    ASSERT_TRUE(WaitFor([&] { return Impressions(Format::Inter) == 2; }, 5));
}

TEST_F(MaxAdsTest, AFirstRequestPastTheIntervalShowsAtOnceAndTenSecondsLaterIsRefused) {
    Start(Quiet());
    ToHome();
    // At 25 s the interval of 20 has passed with no ad shown, so a single request is enough.
    Until(25);
    Global().ShowInterstitial();
    ASSERT_TRUE(WaitFor([&] { return Impressions(Format::Inter) == 1; }, 5));
    CloseFullScreenAds();
    const float shownAt = Max().lastTimeShowAd;
    Until(shownAt + 10);
    Global().ShowInterstitial();
    Wait(5);
    EXPECT_EQ(Impressions(Format::Inter), 1);
    Until(shownAt + 20);
    Global().ShowInterstitial();
    EXPECT_TRUE(WaitFor([&] { return Impressions(Format::Inter) == 2; }, 5));
}

TEST_F(MaxAdsTest, FailedLoadsAreRetriedAfterTwoFourEightSixteenThirtyTwoThenSixtyFourSecondsAndASuccessResets) {
    struct Case {
        const char* format;
        Format f;
        // Takes the controller at the moment of the check, since each case starts its own run and
        // the field cannot be bound before Start.
        int& (*counter)(game::MAXAdsController&);
    };
    const Case cases[] = {
        {"interstitial", Format::Inter, [](game::MAXAdsController& m) -> int& { return m.retryAttemptInter; }},
        {"rewarded", Format::Reward, [](game::MAXAdsController& m) -> int& { return m.retryAttemptReward; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Seven loads fail and the eighth fills. The delays double in six steps from 2 to 64, so
        // the seventh failure shows that 64 is the cap: the last gap is 64 again, not 128.
        const std::string failing = R"({"latency": 0, "loadError": "test outage", "loadErrorCount": 7})";
        Start(c.f == Format::Inter ? Quiet(failing) : Quiet(R"({"latency": 0})", failing));
        std::vector<double> requests;
        int seen = 0;
        // Polls the request count and notes the clock whenever it grows. The gaps add up to 2 + 4
        // + 8 + 16 + 32 + 64 + 64 = 190 s, so the limit of 200 leaves 10 s for the first request
        // and the last fill.
        WaitFor([&] {
            const int n = Mediation().CountsOf(c.f).requests;
            if (n > seen) requests.push_back(Now());
            seen = n;
            return Mediation().CountsOf(c.f).fills > 0;
        }, 200);
        // An assert, since the loop below reads up to requests[7].
        ASSERT_EQ(requests.size(), 8u) << "seven failures, then the load that fills";
        const double expected[] = {2, 4, 8, 16, 32, 64, 64};
        for (size_t i = 0; i < 7; ++i) EXPECT_NEAR(requests[i + 1] - requests[i], expected[i], 0.05) << "retry " << i + 1;
        EXPECT_EQ(c.counter(Max()), 0) << "a successful load sets the count back";
    }
}

// After a full-screen ad closes, app-open ads are refused for 3 s: the mediation controller's (shown in "RU") and
// the direct network's own (loaded elsewhere, for the layout to show).
TEST_F(MaxAdsTest, AppOpenIsRefusedWhileAFullScreenFlagIsRaisedAndOfferedAgainAfterThreeSeconds) {
    struct Case {
        const char* region;
        bool (*offer)(game::GlobalController&);
    };
    const Case cases[] = {
        {"RU", [](game::GlobalController& g) { return g.ShowAOA(); }},
        {"FR", [](game::GlobalController&) { return game::GoogleAdsController::Instance()->ShowAOAAdIfAvailable({}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region);
        Start(R"({"mediation": {"formats": {"rewarded": {"latency": 0, "duration": 1}, "appOpen": {"latency": 0, "closeAfter": 0},
                  "banner": {"fill": 0}, "mrec": {"fill": 0}}},
                  "direct": {"formats": {"appOpen": {"latency": 0, "closeAfter": 0}}}, "analytics": {}, "attribution": {}})",
              {.region = c.region});
        ToHome();  // the splash's app-open ad (in "RU"), closed
        ASSERT_TRUE(WaitFor([&] { return Max().IsRewardReady(); }, 5));
        int rewards = 0;
        Global().ShowRewardedVideo([&] { ++rewards; }, "UnlockNewBeat");
        EXPECT_TRUE(Max().isRewardShowing);
        EXPECT_FALSE(c.offer(Global())) << "refused while the video is up";
        Wait(1.5);
        CloseFullScreenAds();
        EXPECT_EQ(rewards, 1);
        Wait(2);
        EXPECT_TRUE(Max().IsShowingFullscreenAds());
        EXPECT_FALSE(c.offer(Global())) << "2 s after the close";
        Wait(2);
        EXPECT_FALSE(Max().isRewardShowing);
        EXPECT_TRUE(c.offer(Global())) << "4 s after the close";
    }
}

// The app-open ad greets the player at start and on a return to the foreground in "RU" only. Elsewhere the
// direct network keeps one loaded, but nothing puts it on screen.
TEST_F(MaxAdsTest, AppOpenAdsShowOnlyInRussiaAtStartAndOnReturnAndTheDirectNetworkOnlyLoadsOneElsewhere) {
    struct Case {
        const char* region;
        bool shown;
    };
    for (const Case c : {Case{"RU", true}, Case{"US", false}, Case{"DE", false}}) {
        SCOPED_TRACE(c.region);
        Start(R"({"mediation": {"formats": {"appOpen": {"latency": 0.2, "closeAfter": 0}}},
                  "direct": {"formats": {"appOpen": {"latency": 0.2, "closeAfter": 0}}}, "analytics": {}, "attribution": {}})",
              {.region = c.region});
        const bool greeted = WaitFor([&] { return !Do("ads")["fullScreen"].is_null(); }, 5);
        EXPECT_EQ(greeted, c.shown) << "the splash's offer";
        if (greeted) {
            EXPECT_EQ(Do("ads")["fullScreen"]["name"], "AppOpen");
        }
        EXPECT_EQ(Max().UseAOA, c.shown);
        EXPECT_EQ(game::GoogleAdsController::Instance()->AOAEnable, !c.shown);
        EXPECT_EQ(Mediation().CountsOf(Format::AppOpen).requests > 0, c.shown);
        EXPECT_EQ(Direct().CountsOf(engine::sdk::AdNetwork::AppOpen).requests > 0, !c.shown);
        ToHome();
        Wait(4);  // past the hidden-flag wait of anything closed
        E().NotifyPause(true);
        E().NotifyPause(false);
        E().StepFrames(2);
        EXPECT_EQ(!Do("ads")["fullScreen"].is_null(), c.shown) << "the return to the foreground";
        EXPECT_EQ(Direct().CountsOf(engine::sdk::AdNetwork::AppOpen).impressions, 0);
        CloseFullScreenAds();
    }
}

TEST_F(MaxAdsTest, TheMrecTakesTheBannersPlaceAndHidingItBringsTheBannerBack) {
    Start(R"({"mediation": {"formats": {"appOpen": {"fill": 0}, "banner": {"latency": 0}, "mrec": {"latency": 0}}},
              "direct": {"formats": {"appOpen": {"fill": 0}}}, "analytics": {}, "attribution": {}})");
    ToHome();
    Wait(0.5);
    EXPECT_TRUE(Mediation().OnScreen(Format::Banner)) << "the stage flow asks for the banner as the game starts";
    EXPECT_EQ(Mediation().BannerWidth(), 320);
    Global().ShowMREC(false);
    E().Step();
    EXPECT_TRUE(Mediation().OnScreen(Format::Mrec));
    EXPECT_FALSE(Mediation().OnScreen(Format::Banner));
    Global().HideMREC();
    E().Step();
    EXPECT_FALSE(Mediation().OnScreen(Format::Mrec));
    EXPECT_TRUE(Mediation().OnScreen(Format::Banner));
    Global().HideBanner();
    Global().ShowMREC(false);
    // HideMREC shows the banner without regard to whether it was up before, so a caller that had
    // hidden the banner has to hide it again.
    Global().HideMREC();
    EXPECT_TRUE(Mediation().OnScreen(Format::Banner)) << "back even when it was hidden before the MREC";
}

TEST_F(MaxAdsTest, AnInterstitialThatFailsToDisplayFallsBackToTheDirectNetworksInterstitial) {
    Start(Quiet(R"({"latency": 0, "displayFailure": true})"));
    ToHome();
    // The fallback needs a loaded ad: before _interstitialAd is set, the direct network would have
    // nothing to show.
    ASSERT_TRUE(WaitFor([&] { return game::GoogleAdsController::Instance()->_interstitialAd != nullptr; }, 5));
    engine::LogCapture log;
    Global().ShowInterstitial();
    Global().ShowInterstitial();
    // Just past the 4 s countdown, after which the display is tried and fails.
    Wait(4.2);
    EXPECT_EQ(Mediation().CountsOf(Format::Inter).displayFailures, 1);
    EXPECT_TRUE(log.Contains("Showing interstitial ad."));
    EXPECT_TRUE(Direct().OnScreen(engine::sdk::AdNetwork::Inter));
    EXPECT_EQ(Do("ads")["fullScreen"]["name"], "DirectInterstitial");
    EXPECT_FALSE(Max().isInterShowing) << "the direct network's interstitial raises no flag";
    // One request from start-up and one after the failed display make two.
    EXPECT_GE(Mediation().CountsOf(Format::Inter).requests, 2) << "the failed format loads again";
    CloseFullScreenAds();
    EXPECT_TRUE(log.Contains("Interstitial ad full screen content closed."));
}

TEST_F(MaxAdsTest, ConsentRefusedInTheGdprRegionSetsUpNoFormatButStillStartsAnalytics) {
    Start(R"({"mediation": {"consent": {"geography": "gdpr", "answer": false}}, "direct": {"formats": {"appOpen": {"fill": 0}}},
              "analytics": {}, "attribution": {}})",
          {.region = "DE"});
    ToHome();
    Wait(3);
    // Zero requests says more than zero fills: no load was even tried.
    for (Format f : {Format::Inter, Format::Reward, Format::Banner, Format::Mrec, Format::AppOpen})
        EXPECT_EQ(Mediation().CountsOf(f).requests, 0) << engine::sdk::Mediation::FormatName(f);
    EXPECT_FALSE(Mediation().Interstitial.OnAdLoaded) << "no callback registered";
    // The refusal stops the ad formats, while analytics and ad-revenue attribution still come up.
    EXPECT_TRUE(Do("ads")["analytics"]["usable"]);
    EXPECT_TRUE(Do("ads")["attribution"]["adRevenue"]);
    EXPECT_EQ(Named(Events("analytics.jsonl"), "app_open").size(), 1u);
    // A request that passes pacing still asks the SDK, which has nothing: no ad, no reward.
    int rewards = 0;
    Global().ShowRewardedVideo([&] { ++rewards; }, "UnlockNewBeat");
    Global().ShowInterstitial();
    // This second request gets past pacing, and the 5 s wait covers the 4 s countdown, so an ad
    // would be up by the time of the check.
    Global().ShowInterstitial();
    Wait(5);
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(Do("ads")["fullScreen"].is_null());
}

TEST_F(MaxAdsTest, AGdprUserWhoConsentedGetsEveryFormat) {
    // Region and geography are those of the refusal test with the answer turned to true, so
    // requests appear where that test had none.
    Start(R"({"mediation": {"consent": {"geography": "gdpr", "answer": true}}, "analytics": {}, "attribution": {}, "direct": {}})",
          {.region = "DE"});
    ToHome();
    EXPECT_GT(Mediation().CountsOf(Format::Inter).requests, 0);
    EXPECT_GT(Mediation().CountsOf(Format::Reward).requests, 0);
}

// A take of the Record control is the player's: the stage's interstitial offers pass it by without counting, and
// the offer after it stops is paced as usual. A take started during a countdown gets no ad at its end either.
TEST_F(MaxAdsTest, NoInterstitialInterruptsATakeAndTheFirstOfferAfterItIsPacedAsUsual) {
    Start(Quiet());
    ToHome();
    StartTheme(0);
    auto* take = game::MixRecorder::Instance();
    ASSERT_NE(take, nullptr);
    take->Folder = (dir / "takes").string();
    ASSERT_TRUE(take->Start());
    EXPECT_TRUE(NothingInterrupts(50)) << "the offers 20 s and 43.5 s into the stage";
    EXPECT_EQ(Impressions(Format::Inter), 0);
    EXPECT_EQ(Max().interShowTime, 0) << "nothing counted toward the second-request rule";
    take->Stop();
    ASSERT_FALSE(take->LastMix().empty()) << "the take closed whole";

    // The next tick, 67 s into the stage: a first request past the interval shows at once.
    ASSERT_TRUE(WaitFor([&] { return Impressions(Format::Inter) == 1; }, 25));
    EXPECT_EQ(Max().interShowTime, 3);
    CloseFullScreenAds();
    Wait(4);

    Max().TimeShowAds = 0;
    Global().ShowInterstitial();
    ASSERT_TRUE(CountdownShown());
    const float lastShown = Max().lastTimeShowAd;
    Wait(1);
    ASSERT_TRUE(take->Start());
    EXPECT_TRUE(WaitFor([&] { return !CountdownShown(); }, 4));
    EXPECT_TRUE(NothingInterrupts(2));
    EXPECT_EQ(Impressions(Format::Inter), 1) << "the countdown ended without its ad";
    EXPECT_EQ(Max().lastTimeShowAd, lastShown);
    take->Stop();
}

// A rewarded video started within the 3 s after the last one closed keeps its flag until it closes itself: the
// earlier video's wait cannot lower it (and let an app-open ad in over the video).
TEST_F(MaxAdsTest, ARewardedVideoStartedRightAfterTheLastOneClosedKeepsItsFullScreenFlag) {
    Start(Quiet(R"({"latency": 0, "closeAfter": 0})", R"({"latency": 0, "duration": 10})"));
    ToHome();
    ASSERT_TRUE(WaitFor([&] { return Max().IsRewardReady(); }, 5));
    Global().ShowRewardedVideo([] {}, "UnlockNewBeat");
    Wait(1);
    CloseFullScreenAds();  // closed early, no reward
    Wait(1);
    ASSERT_TRUE(WaitFor([&] { return Max().IsRewardReady(); }, 1));
    Global().ShowRewardedVideo([] {}, "UnlockNewBeat");
    ASSERT_FALSE(Do("ads")["fullScreen"].is_null());
    Wait(3);  // 4 s after the first close, the second video still up
    EXPECT_TRUE(Max().isRewardShowing);
    EXPECT_TRUE(Max().IsShowingFullscreenAds());
    CloseFullScreenAds();
    Wait(2);
    EXPECT_TRUE(Max().isRewardShowing) << "2 s after its own close";
    Wait(1.1);
    EXPECT_FALSE(Max().isRewardShowing) << "3 s after its own close";
}

// The interval the shipped remote configuration sets is the publisher's: two minutes between interstitials, not
// the Parts' defaults (20 s before the fetch, 30 s registered).
TEST_F(MaxAdsTest, TheShippedRemoteIntervalKeepsInterstitialsTwoMinutesApart) {
    Start("");  // content/services.json alone
    ToHome();
    EXPECT_EQ(Max().TimeShowAds, 120) << "the fetch has arrived";
    StartTheme(0);
    std::vector<float> shown;
    for (long long i = 0, n = 200 * 60; i < n; ++i) {
        E().Step();
        if (Mediation().OnScreen(Format::Inter)) {
            shown.push_back(Max().lastTimeShowAd);
            CloseFullScreenAds();
        }
    }
    ASSERT_GE(shown.size(), 2u) << "the second offer of the stage, then the first one two minutes on";
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i] - shown[i - 1], 120) << "interstitial " << i + 1;
}

}  // namespace
