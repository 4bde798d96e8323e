// A player without --for-testing: a locked beat opens by watching the rewarded test video to its
// end, for good (kept across a restart); and every way services.json can make the services fail,
// alone and together, leaves the game playable, with no reward twice or for a video closed early.
#include "tests/game/ads/AdsRun.h"

#include <algorithm>

namespace {
using adstest::json;

class RewardedUnlockTest : public adstest::AdsRun {};

TEST_F(RewardedUnlockTest, WatchingTheVideoToItsEndUnlocksTheBeatForGood) {
    const std::string services = R"({"mediation": {"formats": {"rewarded": {"latency": 0.5, "duration": 3},
        "appOpen": {"fill": 0}, "interstitial": {"fill": 0}}}, "direct": {"formats": {"appOpen": {"fill": 0}}},
        "analytics": {}, "attribution": {}})";
    Start(services);
    ToHome();
    StartTheme(0);
    game::BeatItem* tile = LockedTile();
    ASSERT_TRUE(tile) << "the pop theme has a locked beat";
    const int id = tile->ID();
    ASSERT_TRUE(SavedLocked(id));
    TapLock(*tile);
    E().Step();
    json ads = Do("ads");
    ASSERT_EQ(ads["fullScreen"]["name"], "Rewarded");
    EXPECT_TRUE(ads["fullScreen"]["closeShown"]) << "a rewarded video can be closed at any time";
    EXPECT_TRUE(ads["gameSoundMuted"]);
    Wait(1);
    EXPECT_TRUE(tile->IsLocked()) << "nothing before the end of the video";
    Wait(2.2);
    EXPECT_EQ(Do("ads")["fullScreen"]["rewardGranted"], true);
    EXPECT_FALSE(tile->IsLocked());
    EXPECT_FALSE(SavedLocked(id));
    ASSERT_EQ(Do("ads close")["ok"], true);
    E().Step();
    EXPECT_FALSE(Do("ads")["gameSoundMuted"]) << "the game's sound is back once the ad is gone";
    EXPECT_EQ(engine::sdk::Mediation::Get().CountsOf(engine::sdk::Mediation::Reward).rewards, 1);

    Start(services);  // a restart with the same data folder
    ToHome();
    EXPECT_FALSE(SavedLocked(id));
    StartTheme(0);
    for (auto* b : E().FindAllByType<game::BeatItem>())
        if (b->ID() == id) {
            EXPECT_FALSE(b->IsLocked());
        }
}

TEST_F(RewardedUnlockTest, TheMixKeepsItsClockUnderAFullScreenAd) {
    Start(R"({"mediation": {"formats": {"rewarded": {"latency": 0, "duration": 2}, "appOpen": {"fill": 0}}},
        "direct": {"formats": {"appOpen": {"fill": 0}}}, "analytics": {}, "attribution": {}})");
    ToHome();
    const auto before = runtime->Audio().Stats().framesRendered;
    Global().ShowRewardedVideo([] {}, "UnlockNewBeat");
    E().Step();
    ASSERT_TRUE(runtime->Audio().MasterMuted());
    Wait(1);
    EXPECT_NEAR(double(runtime->Audio().Stats().framesRendered - before), 48000.0 * (1 + 1.0 / 60), 800)
        << "the mix renders on while muted";
    Wait(1.5);
    CloseFullScreenAds();
    EXPECT_FALSE(runtime->Audio().MasterMuted());
}

// Every failure mode of the settings, alone and together: the splash lets the game in, a stage opens,
// a video closed early grants nothing, one watched to its end grants once, and the game goes on.
TEST_F(RewardedUnlockTest, EveryFailureModeLeavesTheGamePlayable) {
    struct Case {
        const char* what;
        const char* services;
        bool rewardedFills;
    };
    const Case cases[] = {
        {"nothing fills", R"({"mediation": {"formats": {"interstitial": {"fill": 0}, "rewarded": {"fill": 0}, "banner": {"fill": 0},
            "mrec": {"fill": 0}, "appOpen": {"fill": 0}}}, "direct": {"formats": {"appOpen": {"fill": 0}, "interstitial": {"fill": 0},
            "banner": {"fill": 0}, "native": {"fill": 0}}}, "analytics": {}, "attribution": {}})", false},
        {"load errors", R"({"mediation": {"formats": {"interstitial": {"loadError": "outage"}, "rewarded": {"loadError": "outage"},
            "banner": {"loadError": "outage"}, "mrec": {"loadError": "outage"}, "appOpen": {"loadError": "outage"}}},
            "direct": {"formats": {"appOpen": {"loadError": "outage"}, "interstitial": {"loadError": "outage"},
            "native": {"loadError": "outage"}}}, "analytics": {}, "attribution": {}})", false},
        {"no callback", R"({"mediation": {"formats": {"interstitial": {"noCallback": true}, "rewarded": {"noCallback": true},
            "banner": {"noCallback": true}, "mrec": {"noCallback": true}, "appOpen": {"noCallback": true}}},
            "direct": {"formats": {"appOpen": {"noCallback": true}, "interstitial": {"noCallback": true},
            "native": {"noCallback": true}}}, "analytics": {"fetch": {"outcome": "none"}}, "attribution": {}})", false},
        {"display failures", R"({"mediation": {"formats": {"interstitial": {"displayFailure": true}, "rewarded": {"displayFailure": true},
            "appOpen": {"displayFailure": true}}}, "direct": {"formats": {"appOpen": {"displayFailure": true},
            "interstitial": {"displayFailure": true}}}, "analytics": {}, "attribution": {}})", false},
        {"fetch fails", R"({"mediation": {}, "direct": {}, "analytics": {"fetch": {"outcome": "faulted"}}, "attribution": {}})", true},
        {"no dependencies", R"({"mediation": {}, "direct": {}, "analytics": {"dependency": "UnavilableMissing"}, "attribution": {}})", true},
        {"no SDK key", R"({"mediation": {"sdkKey": ""}, "direct": {}, "analytics": {}, "attribution": {}})", false},
        {"half the loads fail, others never answer, the fetch throttled",
         R"({"mediation": {"formats": {"interstitial": {"fill": 0.5}, "rewarded": {"loadError": "flaky", "loadErrorCount": 2},
            "appOpen": {"noCallback": true}, "mrec": {"displayFailure": true}}},
            "direct": {"formats": {"appOpen": {"fill": 0}, "interstitial": {"displayFailure": true}, "native": {"noCallback": true}}},
            "analytics": {"fetch": {"outcome": "throttled"}}, "attribution": {}})", true},
        {"a damaged file", R"({"mediation": {"formats": {"rewarded": )", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        Start(c.services);
        ToHome();
        ASSERT_EQ(E().ActiveScreenSet(), "Game");
        StartTheme(0);
        EXPECT_EQ(game::GlobalController::CurrentStage, game::StageScreen::InGame);
        game::BeatItem* tile = LockedTile();
        ASSERT_TRUE(tile);
        const int id = tile->ID();
        const size_t lockedBefore = LockedBeats().size();
        // Tap, wait for what comes, close early whatever shows.
        Wait(20);  // time for retries to fill
        Settle();
        TapLock(*tile);
        E().Step();
        json ads = Do("ads");
        EXPECT_EQ(!ads["fullScreen"].is_null() && ads["fullScreen"]["name"] == "Rewarded", c.rewardedFills) << ads.dump();
        if (!ads["fullScreen"].is_null()) {
            Wait(1);
            ASSERT_EQ(Do("ads close")["ok"], true);
        }
        E().Step();
        EXPECT_TRUE(tile->IsLocked()) << "closed early: no reward";
        EXPECT_EQ(LockedBeats().size(), lockedBefore);
        if (c.rewardedFills) {
            Wait(5);  // the next video loads, and the full-screen flag falls
            Settle();
            TapLock(*tile);
            ASSERT_TRUE(WaitFor([&] { return Do("ads")["fullScreen"]["rewardGranted"] == true; }, 15));
            Settle();
            TapLock(*tile);  // the padlock is gone: nothing more happens
            Wait(12);
            CloseFullScreenAds();
            EXPECT_FALSE(SavedLocked(id));
            EXPECT_EQ(LockedBeats().size(), lockedBefore - 1) << "one beat for one video";
        }
        // The stage keeps running through any interstitial the timer offers, and the way home is open.
        Wait(30);
        Settle();
        ASSERT_EQ(Do("click Canvas/Stage/Stage/TopBar/Back")["ok"], true) << "the back control is reachable";
        Wait(1.5);
        EXPECT_EQ(game::GlobalController::CurrentStage, game::StageScreen::Home);
    }
}

}  // namespace
