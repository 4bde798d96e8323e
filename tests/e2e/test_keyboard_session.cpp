// The game by keys alone in the real binary, headless: the `key` command of the
// automation protocol drives a fresh player from the daily bonus into a stage, and a
// session on the stage that drops, mutes, solos and takes off.
#include "tests/e2e/QuivProcess.h"

namespace {

// The field of the performer named `name` in an `inspect HumanItem` answer.
nlohmann::json Performer(const nlohmann::json& answer, const std::string& name, const char* field) {
    for (const auto& c : answer["components"])
        if (c["path"].get<std::string>().ends_with("/" + name)) return c["fields"][field];
    return nullptr;
}

TEST(KeyboardSessionTest, DropsMutesSolosAndTakesOffWithKeysOnly) {
    kit::TempDir dir{"e2e"};
    e2e::SkipDailyBonus(dir.path / "data");
    // Pop's performers stand Human_1 to Human_7 from the left; its first tiles are beat, hats, claps.
    const auto run = e2e::RunQuiv(dir.path,
                                  "wait 6.6\nclick Canvas/Home/Theme_0\nwait 1\n"
                                  "key tab\nkey return\nkey return\nwait 1\n"  // beat on Human_1, hats on Human_2
                                  "inspect HumanItem\n"                        // 7
                                  "key up\nkey left\nkey left\nkey m\n"        // Human_4 over claps, Human_3, Human_2: mute
                                  "inspect BeatItem\n"                         // 12
                                  "key left\nkey h\ninspect HumanItem\n"       // Human_1: solo (15)
                                  "key right\nkey delete\nwait 1\n"            // Human_2: beat off
                                  "inspect HumanItem\ninspect KeyboardPlay\n"     // 19, 20
                                  "key f1\ninspect KeyboardPlay\n"                 // 22
                                  "key escape\ninspect KeyboardPlay\nquit\n",     // Escape closes it first (24)
                                  "--headless");
    ASSERT_EQ(run.answers.size(), 26u) << run.raw << run.err;
    for (const auto& a : run.answers) ASSERT_TRUE(a["ok"].get<bool>()) << a.dump();

    EXPECT_FALSE(Performer(run.answers[7], "Human_1", "beat").is_null());
    EXPECT_FALSE(Performer(run.answers[7], "Human_2", "beat").is_null());
    EXPECT_TRUE(Performer(run.answers[7], "Human_3", "beat").is_null());
    EXPECT_EQ(Performer(run.answers[7], "Human_1", "status"), "Active");

    int muted = 0;
    for (const auto& c : run.answers[12]["components"]) muted += c["fields"]["muted"].get<bool>() ? 1 : 0;
    EXPECT_EQ(muted, 1) << "Human_2's loop";
    EXPECT_EQ(Performer(run.answers[15], "Human_1", "isPlaySingle"), true);
    EXPECT_EQ(Performer(run.answers[15], "Human_2", "status"), "InActive");

    EXPECT_FALSE(Performer(run.answers[19], "Human_1", "beat").is_null());
    EXPECT_TRUE(Performer(run.answers[19], "Human_2", "beat").is_null()) << "taken off";
    EXPECT_EQ(run.answers[20]["components"][0]["fields"]["takesKeys"], true);
    EXPECT_EQ(run.answers[22]["components"][0]["fields"]["helpShown"], true);
    EXPECT_EQ(run.answers[24]["components"][0]["fields"]["helpShown"], false);
    EXPECT_EQ(run.answers[24]["components"][0]["fields"]["takesKeys"], true) << "still on the stage, no question asked";
}

// The focus's field in an `inspect MenuFocus` answer.
std::string MenuFocused(const nlohmann::json& answer) {
    const auto& c = answer["components"];
    return c.empty() || c[0]["fields"]["focus"].is_null() ? "" : c[0]["fields"]["focus"].get<std::string>();
}

TEST(KeyboardSessionTest, AFreshPlayerGoesFromTheDailyBonusIntoAStageWithKeysOnly) {
    kit::TempDir dir{"e2e"};
    const auto run = e2e::RunQuiv(dir.path,
                                  "wait 6.6\nkey tab\ninspect MenuFocus\n"           // the bonus's claim (2)
                                  "key return\nwait 4\nkey down\ninspect MenuFocus\n"  // claimed; "No, thanks" (6)
                                  "key return\nwait 1\ninspect MenuFocus\n"           // home's first theme (9)
                                  "key return\nwait 1.5\nkey tab\nkey return\nwait 1\n"  // into pop; a beat dropped
                                  "inspect HumanItem\nquit\n",                        // 15
                                  "--headless");
    ASSERT_EQ(run.answers.size(), 17u) << run.raw << run.err;
    for (const auto& a : run.answers) ASSERT_TRUE(a["ok"].get<bool>()) << a.dump();
    EXPECT_EQ(MenuFocused(run.answers[2]), "Canvas/DailyBonus/Box/Claim");
    EXPECT_EQ(MenuFocused(run.answers[6]), "Canvas/DailyBonus/Box/Skip");
    EXPECT_EQ(MenuFocused(run.answers[9]), "Canvas/Home/Theme_0");
    EXPECT_FALSE(Performer(run.answers[15], "Theme_pop/Human_1", "beat").is_null()) << "a beat dropped by keys";
}

}  // namespace
