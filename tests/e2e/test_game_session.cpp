// A whole session of the real game, headless: splash, home, a theme, a beat on a performer, the way home.
#include "tests/e2e/QuivProcess.h"

namespace {
using e2e::RectOf;

// True when the path is in the tree with a rect of its own; an object listed without a rect array
// counts as absent, just like a missing one.
bool HasRoot(const nlohmann::json& tree, const std::string& path) { return !RectOf(tree, path).empty(); }

TEST(GameSessionTest, SplashForSixSecondsThenHomeThenAStageThatPlaysAndTheWayHome) {
    kit::TempDir dir{"e2e"};
    e2e::SkipDailyBonus(dir / "data");
    // The first two trees are taken at 5.9 s and 6.1 s, one on each side of the 6 s hold, so
    // changing either wait can move a sample across the switch. Answers count commands, not string
    // pieces: the piece with two commands gives answers 4 and 5, which puts GameUIController at 7
    // and BeatController at 9.
    const auto run = e2e::RunQuiv(dir.path,
                                  "wait 5.9\n"                            // 0
                                  "tree\n"                                // 1: still the splash
                                  "wait 0.2\n"                            // 2
                                  "tree\n"                                // 3: home, the cover still fading
                                  "wait 0.4\nclick Canvas/Home/Theme_0\n" // 4
                                  "wait 0.5\n"                            // 5
                                  "inspect GameUIController\n"            // 6: stage shown
                                  "tree\n"                                // 7
                                  "inspect BeatController\n"              // 8
                                  "quit\n",
                                  "--headless");
    // Index 9 is the highest one read below, so ten answers are enough and the one to quit is not
    // required.
    ASSERT_GE(run.answers.size(), 10u) << run.raw;
    EXPECT_TRUE(HasRoot(run.answers[1], "SplashCanvas")) << "the splash holds the main set back for 6 s";
    EXPECT_FALSE(HasRoot(run.answers[1], "Canvas"));
    EXPECT_TRUE(HasRoot(run.answers[3], "Canvas/Home/Theme_0"));
    EXPECT_TRUE(HasRoot(run.answers[3], "Canvas/Home/Theme_2")) << "one control per theme";
    const auto& ui = run.answers[7]["components"][0]["fields"];
    EXPECT_EQ(ui["inGameUIAlpha"], 1);
    EXPECT_EQ(ui["startUIAlpha"], 0);
    const auto& beats = run.answers[9]["components"][0]["fields"];
    EXPECT_EQ(beats["currentThemeIndex"], 0);
    // Rows of 5 + 5 + 5 + 3 make four.
    EXPECT_EQ(beats["rowIndex"], 4) << "18 beats in rows of five";
}

// Goes through one round trip: open a theme, drag a tile onto a performer, leave through the
// confirm box. The steps lean on each other, since Back asks only while a loop plays, so the Yes
// click needs the drag to have landed.
TEST(GameSessionTest, ADroppedBeatStartsTheClockHalfASecondLaterAndBackStopsIt) {
    kit::TempDir dir{"e2e"};
    e2e::SkipDailyBonus(dir / "data");
    // Tile 0 of the pop grid and the middle performer, at the 1080 x 1920 reference screen.
    const auto run = e2e::RunQuiv(dir.path,
                                  "wait 6.6\n"
                                  "click Canvas/Home/Theme_0\n"
                                  "wait 1\n"
                                  "tree\n"                                // 3
                                  "drag 138 1357 540 640 0.3\n"            // 4
                                  "inspect BeatController\n"              // 5: active, clock not yet ticked
                                  "wait 0.6\n"
                                  "inspect BeatItem\n"                    // 7: its loop plays
                                  "inspect HumanItem\n"                   // 8: the performer is Active
                                  "click Canvas/Stage/Stage/TopBar/Back\n"       // 9: loops play, so it asks
                                  "wait 0.3\n"
                                  "click Canvas/PopUp/Box/Yes\n"          // 11
                                  "wait 1\n"
                                  "inspect BeatController\n"              // 13
                                  "tree\n",                               // 14
                                  "--headless");
    ASSERT_GE(run.answers.size(), 15u) << run.raw;
    // Stops at the first command that was not carried out and prints its answer, before the checks
    // below fail for a less direct reason.
    for (const auto& a : run.answers) ASSERT_EQ(a["ok"], true) << a.dump();
    const auto& before = run.answers[5]["components"][0]["fields"];
    EXPECT_EQ(before["listBeatActive"], 1);
    bool playing = false;
    // Looks for the word with its quotes in the dumped fields, so it has to be a whole JSON string
    // and a longer word that contains it does not match. One tile is enough.
    for (const auto& c : run.answers[7]["components"]) playing = playing || c["fields"].dump().find("\"Active\"") != std::string::npos;
    EXPECT_TRUE(playing) << run.answers[7].dump().substr(0, 2000);
    bool active = false;
    // Any performer will do; which one took the beat is not checked.
    for (const auto& c : run.answers[8]["components"]) active = active || c["fields"]["status"] == "Active";
    EXPECT_TRUE(active);
    const auto& after = run.answers[13]["components"][0]["fields"];
    EXPECT_EQ(after["playing"], false) << "home again: the stage is torn down";
    EXPECT_FALSE(HasRoot(run.answers[14], "Canvas/Stage/Stage/BeatGrid/Row_1"));
}

// The "active" of the object at that path in a tree answer; null when there is none.
nlohmann::json ActiveOf(const nlohmann::json& tree, const std::string& path) {
    for (const auto& o : tree["objects"])
        if (o["path"] == path) return o["active"];
    // Null equals neither true nor false, so a missing object fails both kinds of check below
    // instead of passing as a hidden one.
    return nullptr;
}

// Runs the same script with and without the option. With it, the two key presses turn the controls
// on and then off again, so they end inactive; without it the keys change nothing and the controls
// stay active.
TEST(GameSessionTest, TheDevelopersUiSwitchHidesTheStageControlsOnlyWithTheSwitchOn) {
    const std::string controls[] = {"Canvas/Stage/Stage/TopBar", "Canvas/Stage/Stage/Reset"};
    for (const bool forTesting : {false, true}) {
        // A new folder for each pass, so the second run does not start from what the first one
        // saved.
        kit::TempDir dir{"e2e"};
        const auto run = e2e::RunQuiv(dir.path,
                                      "wait 7\nclick Canvas/Home/Theme_0\nwait 1\n"
                                      "key s\nkey s\n"  // on (it starts off with the switch), then off
                                      "tree\nquit\n",
                                      forTesting ? "--headless --for-testing" : "--headless");
        ASSERT_GE(run.answers.size(), 6u) << run.raw;
        const auto& tree = run.answers[5];
        EXPECT_EQ(ActiveOf(tree, "Canvas/Stage/Stage/ToggleUI"), forTesting);
        for (const auto& path : controls) EXPECT_EQ(ActiveOf(tree, path), !forTesting) << path << " forTesting " << forTesting;
        // The grid stays active in both passes, which shows that the switch hides the controls and
        // not the whole stage.
        EXPECT_EQ(ActiveOf(tree, "Canvas/Stage/Stage/BeatGrid"), true);
    }
}

TEST(GameSessionTest, AColdStartOfTheMainSetIsSentToTheSplash) {
    kit::TempDir dir{"e2e"};
    e2e::SkipDailyBonus(dir / "data");
    // Asks to start straight in the main set; two steps later the tree must hold the splash and no
    // home screen. The script ends with tree, so exactly two answers are expected.
    const auto run = e2e::RunQuiv(dir.path, "step 2\ntree\n", "--headless --start Game");
    ASSERT_EQ(run.answers.size(), 2u) << run.raw;
    EXPECT_TRUE(HasRoot(run.answers[1], "SplashCanvas"));
    EXPECT_FALSE(HasRoot(run.answers[1], "Canvas/Home"));
}

TEST(GameSessionTest, SettingsAndStartCountSurviveARestart) {
    kit::TempDir dir{"e2e"};
    // This run's answers are not needed; it is there for the data folder it leaves behind. Both
    // runs must share the same dir, or the second would count as a first start.
    e2e::RunQuiv(dir.path, "wait 6.5\nquit\n", "--headless");
    const auto second = e2e::RunQuiv(dir.path, "wait 0.1\nprefs\nquit\n", "--headless");
    ASSERT_GE(second.answers.size(), 2u) << second.raw;
    const auto& prefs = second.answers[1]["prefs"];
    // One for each launch, and the second is already counted 0.1 s after its start.
    EXPECT_EQ(prefs["AppOpenCount"], 2);
    EXPECT_EQ(prefs["Data163920210421"], 0);
    // Only the presence of the key is checked, not its value.
    EXPECT_TRUE(prefs.contains("LastLogin"));
}

}  // namespace
