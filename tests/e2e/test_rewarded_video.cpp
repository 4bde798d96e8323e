// The real binary, headless, without --for-testing: a player unlocks a locked beat by watching the
// rewarded test video, and the beat stays unlocked in the next run.
#include "tests/e2e/QuivProcess.h"
#include "tests/e2e/RewardedFlow.h"

namespace {

// Two processes run in turn on one data folder with the same arguments. The first unlocks the tile
// and the second only looks at it, so nothing but what was saved on disk can carry the unlock
// across.
TEST(RewardedVideoTest, HeadlessAPlayerUnlocksALockedBeatByWatchingTheVideoAndKeepsIt) {
    kit::TempDir dir{"rewarded"};
    kit::WriteFile(dir / "data" / "services.json", e2e::kRewardedOnly);
    e2e::SkipDailyBonus(dir / "data");
    const std::string args = "--headless --seed 1 --data-dir " + (dir / "data").string();
    // Filled in by UnlockByWatching and declared outside the block, because the second run needs
    // its index and id.
    e2e::LockedTile tile;
    {
        kit::Child quiv(kit::Command("quiv", args), {.env = {}, .quietErrors = true});
        ASSERT_TRUE(quiv.Started());
        e2e::UnlockByWatching(quiv, [&](float x, float y) {
            ASSERT_EQ(quiv.Ask("tap " + std::to_string(x) + " " + std::to_string(y))["ok"], true);
        }, tile);
        // Checked while the ad is still up, as the close below still finds it: the unlock does not
        // wait for the player to close the video.
        EXPECT_FALSE(e2e::TileLocked(quiv, tile.index));
        const auto closed = quiv.Ask("ads close");
        ASSERT_EQ(closed["ok"], true) << closed.dump();
        EXPECT_EQ(closed["closed"], "Rewarded");
        // The game's sound must be back on after these steps, and a second close must be refused,
        // which shows that the first one really took the ad off the screen.
        quiv.Ask("step 2");
        EXPECT_EQ(quiv.Ask("ads")["gameSoundMuted"], false);
        EXPECT_EQ(quiv.Ask("ads close")["error"], "no full-screen ad is on screen");
        quiv.Ask("quit");
    }
    kit::Child again(kit::Command("quiv", args), {.env = {}, .quietErrors = true});
    ASSERT_TRUE(again.Started());
    ASSERT_EQ(again.Ask("wait 7")["ok"], true);
    ASSERT_EQ(again.Ask("click Canvas/Home/Theme_0")["ok"], true);
    ASSERT_EQ(again.Ask("wait 1")["ok"], true);
    EXPECT_FALSE(e2e::TileLocked(again, tile.index)) << "the unlock was saved";
    const auto items = again.Ask("inspect BeatItem")["components"];
    // Guards the indexing below. Comparing the ID then shows that this position in the list still
    // holds the tile unlocked in the first run, not a neighbour that was open anyway.
    ASSERT_GT(items.size(), tile.index);
    EXPECT_EQ(items[tile.index]["fields"]["ID"], tile.id);
    again.Ask("quit");
}

TEST(RewardedVideoTest, TheInspectAnswersOfTheAdComponentsHideTheKeys) {
    kit::TempDir dir{"rewarded"};
    const auto run = e2e::RunQuiv(dir, "wait 1\ninspect MAXAdsController\ninspect GoogleAdsController\n"
                                       "inspect AnalyticsController\ninspect AppsflyerController\ninspect NativeAdsObject\n"
                                       "inspect AttributionObject\nquit\n",
                                  "--headless");
    // One answer per command, in order: the wait is 0, the six inspects are 1 to 6 and quit is 7.
    // A command added to the script shifts the indices below.
    ASSERT_EQ(run.answers.size(), 8u);
    const auto max = run.answers[1]["components"][0]["fields"];
    EXPECT_EQ(max["sdkKey"], "(set)");
    EXPECT_EQ(max["TimeShowAds"], 20);
    EXPECT_EQ(run.answers[2]["components"][0]["fields"]["app_id"], "(set)");
    // Only the type is checked here, not which status it is.
    EXPECT_EQ(run.answers[3]["components"][0]["fields"]["dependencyStatus"].is_string(), true);
    EXPECT_EQ(run.answers[4]["components"].size(), 1u);
    EXPECT_EQ(run.answers[5]["components"].size(), 0u) << "the native view lives in the main screen set";
    const auto attribution = run.answers[6]["components"][0]["fields"];
    EXPECT_EQ(attribution["devKey"], "(set)");
    EXPECT_EQ(attribution["appId"], "(set)");
    // The keys and app ids of content/services.json: in no answer, and neither they nor an ad unit text in the log.
    const char* const secrets[] = {"local-test-mediation-key", "local-test-network-app", "local-test-attribution-key",
                                   "local-test-attribution-app"};
    // Searches each whole answer, so a key showing up under a field not read above fails too.
    for (const char* secret : secrets)
        for (const auto& answer : run.answers) EXPECT_EQ(answer.dump().find(secret), std::string::npos) << secret;
    const std::string log = kit::ReadFile(dir / "data" / "quiv.log");
    for (const char* secret : {"local-test-mediation-key", "test-interstitial", "test-direct-native", "local-test-attribution-key",
                               "local-test-attribution-app"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

}  // namespace
