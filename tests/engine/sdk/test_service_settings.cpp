// The service settings reader: the shipped defaults, a player's file over them, and every way that
// file can be damaged or partial, reported naming the file and the member, never the value.
#include "engine/sdk/ServiceSettings.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/kit/Damaged.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace {
using engine::sdk::ServiceSettings;

// The baseline for the tests below. std::nullopt stands for no player's folder, so the result
// holds the defaults alone. Each call loads them afresh, and its log capture ends with the call.
ServiceSettings Shipped() {
    kit::QuietLog quiet;
    return engine::sdk::LoadServiceSettings(std::nullopt);
}

TEST(ServiceSettingsTest, TheShippedDefaultsSetEveryFormatAndKey) {
    kit::QuietLog quiet;
    // Loaded here rather than through Shipped(), whose capture is gone by the time it returns: the
    // next check needs the warnings of this very load.
    const ServiceSettings s = engine::sdk::LoadServiceSettings(std::nullopt);
    EXPECT_EQ(quiet.capture.Count(engine::LogLevel::Warning), 0u) << "the shipped file is whole";
    EXPECT_FALSE(s.mediation.sdkKey.empty());
    for (const char* f : {"interstitial", "rewarded", "banner", "mrec", "appOpen"}) {
        EXPECT_TRUE(s.mediation.formats.count(f)) << f;
        EXPECT_FALSE(s.mediation.adUnits.at(f).empty()) << f;
    }
    for (const char* u : {"appOpen", "collapsibleBanner", "interstitial", "native"}) EXPECT_FALSE(s.direct.adUnits.at(u).empty());
    // The player's file in the next test sets this key to 45, so the shipped number has to differ
    // from that for the override to show.
    EXPECT_EQ(s.analytics.remote.at("inter_ads_interval"), 120);
}

TEST(ServiceSettingsTest, APlayersFileOverridesOnlyWhatItSets) {
    kit::TempDir dir{"services"};
    // "direct" and "attribution" are there but empty because a missing section is reported, and
    // this test ends by expecting no warning at all.
    dir.Write("services.json", R"({"mediation": {"formats": {"rewarded": {"fill": 0.25}}}, "direct": {},
                                   "analytics": {"remote": {"inter_ads_interval": 45}}, "attribution": {}})");
    kit::QuietLog quiet;
    const ServiceSettings s = engine::sdk::LoadServiceSettings(dir.string());
    const ServiceSettings base = Shipped();
    EXPECT_EQ(s.mediation.formats.at("rewarded").fill, 0.25);
    // The file names "rewarded" but sets only its fill, so duration must still come from the
    // defaults: the merge goes down to single members and does not replace a whole format.
    EXPECT_EQ(s.mediation.formats.at("rewarded").duration, base.mediation.formats.at("rewarded").duration);
    EXPECT_EQ(s.mediation.formats.at("interstitial").fill, base.mediation.formats.at("interstitial").fill);
    EXPECT_EQ(s.mediation.sdkKey, base.mediation.sdkKey);
    EXPECT_EQ(s.analytics.remote.at("inter_ads_interval"), 45);
    // The same for the remote values: setting one key leaves its neighbours in place.
    EXPECT_EQ(s.analytics.remote.at("collap_ads_levels"), 3);
    EXPECT_EQ(quiet.capture.Count(engine::LogLevel::Warning), 0u);
}

TEST(ServiceSettingsTest, DamagedAndPartialFilesAreReportedByFileAndMemberWithoutTheirValues) {
    // Every text in said must turn up somewhere in the captured log; other lines may be there as
    // well.
    struct Case {
        const char* what;
        const char* text;
        std::vector<const char*> said;
    };
    // The "secret-" texts are markers, planted where a message might quote its input. In "wrong
    // types" some values have the right type but break a range: a fill of 3 is above 1, and the
    // picture [0, 5] has no width.
    const Case cases[] = {
        {"not JSON", R"({"mediation": {"sdkKey": "secret-key-1")", {"services.json: not valid JSON", "; using the defaults for every service"}},
        {"not an object", "[1, 2]", {"services.json: not a JSON object"}},
        {"partial", R"({"mediation": {}})",
         {"services.json: no \"direct\" section", "no \"analytics\" section", "no \"attribution\" section"}},
        {"wrong types", R"({"mediation": {"sdkKey": 42, "formats": {"rewarded": {"fill": 3, "noCallback": "yes"}},
                            "adUnits": {"banner": ["secret-unit-2"]}}, "direct": {"nativePictures": [[0, 5]]},
                            "analytics": {"fetch": {"outcome": "secret-outcome-3"}}, "attribution": {"devKey": false}})",
         {"mediation.sdkKey should be a text", "mediation.formats.rewarded.fill should be a number from 0 to 1",
          "mediation.formats.rewarded.noCallback should be true or false", "mediation.adUnits.banner should be a text",
          "direct.nativePictures should be", "analytics.fetch.outcome should be one of", "attribution.devKey should be a text"}},
        {"unknown format", R"({"mediation": {"formats": {"video": {}}}, "direct": {}, "analytics": {}, "attribution": {}})",
         {"mediation.formats.video: no such ad format"}},
    };
    const ServiceSettings base = Shipped();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case, so a message from one cannot satisfy the next.
        kit::QuietLog quiet;
        const ServiceSettings s = engine::sdk::ReadServiceSettings(c.text, "services.json", base);
        for (const char* line : c.said) EXPECT_TRUE(quiet.capture.Contains(line)) << line;
        for (const auto& l : quiet.capture.Lines())
            for (const char* secret : {"secret-key-1", "secret-unit-2", "secret-outcome-3"})
                EXPECT_EQ(l.text.find(secret), std::string::npos) << l.text;
        // These three checks run for every case, so no case may set a valid sdkKey, rewarded fill
        // or nativePictures; one that did would differ from base and fail here.
        EXPECT_EQ(s.mediation.sdkKey, base.mediation.sdkKey) << "the default for what could not be read";
        EXPECT_EQ(s.mediation.formats.at("rewarded").fill, base.mediation.formats.at("rewarded").fill);
        EXPECT_EQ(s.direct.nativePictures, base.direct.nativePictures);
    }
}

TEST(ServiceSettingsTest, ByteDamageNeverGivesValuesOutsideTheirRanges) {
    const std::string valid = R"({"mediation": {"sdkKey": "k", "consent": {"geography": "gdpr", "answer": false},
        "formats": {"interstitial": {"fill": 0.5, "latency": 2, "loadErrorCount": 3}}},
        "direct": {"nativePictures": [[1200, 628]]}, "analytics": {"fetch": {"outcome": "throttled"}}, "attribution": {}})";
    const ServiceSettings base = Shipped();
    kit::QuietLog quiet;
    robust::Sweep(robust::DamagedTexts(valid, 11), [&](const robust::Damaged& d, robust::Tally& tally) {
        // One capture serves the whole sweep. Without clearing it, a single "not valid JSON" would
        // make every later text count as unread below.
        quiet.capture.Clear();
        const ServiceSettings s = engine::sdk::ReadServiceSettings(d.text, "services.json", base);
        for (const auto& [name, f] : s.mediation.formats) {
            // Written as two comparisons that must both hold, so a NaN fails too.
            EXPECT_TRUE(f.fill >= 0 && f.fill <= 1) << name;
            EXPECT_TRUE(f.latency >= 0 && f.latency <= 3600) << name;
            EXPECT_GE(f.loadErrorCount, -1) << name;
        }
        for (auto [w, h] : s.direct.nativePictures) EXPECT_TRUE(w > 0 && h > 0);
        // A damaged word such as "gdpx" must not come through as it stands. Base's own geography
        // has to be one of the three as well, since unreadable texts fall back to it.
        EXPECT_TRUE(s.mediation.geography == "gdpr" || s.mediation.geography == "other" || s.mediation.geography == "undetermined");
        // Counts the texts that still parsed to a JSON object, the ones whose members were really
        // put to the range checks.
        tally.Count(!quiet.capture.Contains("not valid JSON") && !quiet.capture.Contains("not a JSON object"));
    });
}

}  // namespace
