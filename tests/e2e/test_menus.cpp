// The screens around the stage in the real game, headless, run after run on one data folder:
// login days and the daily bonus, the shop, the level list, a won level leading on, the
// rating dialog and the settings kept across a restart.
#include <algorithm>

#include "tests/e2e/QuivProcess.h"

namespace {

// The result refers into the answer, so it lives only as long as that answer does. Nothing is
// checked here: the const operator[] of nlohmann::json has undefined behaviour on a missing key or
// index, so callers first make sure the answer is there.
const nlohmann::json& Fields(const nlohmann::json& answer, size_t i = 0) { return answer["components"][i]["fields"]; }

TEST(MenusSessionTest, TheDailyBonusFollowsTheLoginDaysAcrossLaunches) {
    // One data folder serves all four launches below; each one starts from the prefs the launch
    // before it left.
    kit::TempDir dir{"e2e"};
    // First launch: day 0 is offered and claimed; the panel's label counts up to the new balance.
    auto run = e2e::RunQuiv(dir.path,
                            "wait 6.6\ninspect UIDailyBonus\n"                                // 1
                            "click Canvas/DailyBonus/Box/Claim\nwait 0.5\ninspect UIDailyBonus\n"  // 4
                            "prefs\nquit\n",                                                   // 5
                            "--headless --today 2026-12-20");
    // There is one answer per command, counted from 0: the two inspects are answers 1 and 4, prefs
    // is 5 and quit is 6. A command added to the script shifts every index after it.
    ASSERT_EQ(run.answers.size(), 7u) << run.raw;
    EXPECT_EQ(Fields(run.answers[1])["TakesInput"], true);
    EXPECT_EQ(Fields(run.answers[1])["currentDay"], 0);
    EXPECT_EQ(Fields(run.answers[4])["claimShown"], false);
    EXPECT_EQ(Fields(run.answers[4])["claimNextShown"], true) << "day 1 offered for a video";
    EXPECT_EQ(run.answers[5]["prefs"]["RewardDay"], 0);
    // The game data is itself JSON kept as a text value in the prefs, so the balance is looked for
    // as a piece of that text.
    EXPECT_NE(run.answers[5]["prefs"]["com.quiv.game.gamedata"].get<std::string>().find("\"Coin\":100"), std::string::npos);

    // This script only looks and claims nothing, so both launches that use it leave the claimed
    // day as it was.
    const std::string look = "wait 6.6\ninspect UIDailyBonus\nquit\n";
    run = e2e::RunQuiv(dir.path, look, "--headless --today 2026-12-20");  // the same day
    EXPECT_EQ(Fields(run.answers[1])["canvasAlpha"], 0) << run.raw.substr(0, 400);
    run = e2e::RunQuiv(dir.path, look, "--headless --today 2026-12-21");  // counted from the next launch on
    EXPECT_EQ(Fields(run.answers[1])["canvasAlpha"], 0);

    // A later day: day 1 is current; its next day is claimed at once by a video (granted at once
    // with the developer switch, whose splash takes 0.1 s).
    run = e2e::RunQuiv(dir.path,
                       "wait 0.6\ninspect UIDailyBonus\n"
                       "click Canvas/DailyBonus/Box/Claim\nwait 0.5\n"
                       "click Canvas/DailyBonus/Box/ClaimNext\nwait 0.5\ninspect UIDailyBonus\n"  // 6
                       "wait 2\ninspect UIDailyBonus\nprefs\nquit\n",                          // 8, 9
                       "--headless --for-testing --today 2026-12-22");
    ASSERT_EQ(run.answers.size(), 11u) << run.raw;
    EXPECT_EQ(Fields(run.answers[1])["currentDay"], 1);
    // Answer 6 comes half a second after the second claim, with the panel's fields already moved
    // on; answer 8 comes two seconds later and finds it closed.
    EXPECT_EQ(Fields(run.answers[6])["currentDay"], 2) << "the next day, claimed early";
    EXPECT_EQ(run.answers[8]["components"][0]["active"], false) << "closed after the second claim";
    EXPECT_EQ(run.answers[9]["prefs"]["RewardDay"], 2);
    // The first 100 were earned in the first launch, so a sum of 450 also shows that the saved
    // balance was read back and added to.
    EXPECT_NE(run.answers[9]["prefs"]["com.quiv.game.gamedata"].get<std::string>().find("\"Coin\":450"), std::string::npos)
        << "100 + 150 + 200";
}

TEST(MenusSessionTest, ShopLevelListAWinThatLeadsOnAndTheRatingAskedOnce) {
    kit::TempDir dir{"e2e"};
    // The purchase is measured against this balance: 1000 less 300 leaves the 700 expected in
    // answer 5.
    e2e::SeedPrefs(dir / "data", 1000);
    auto run = e2e::RunQuiv(dir.path,
                            "wait 6.6\nclick Canvas/Home/Shop\nwait 0.6\n"
                            "click Canvas/Shop/Box/Page_1/List/Viewport/Content/Card_1/Purchase\nwait 1.2\n"  // 3
                            "inspect Shop\n"                                                               // 5
                            "click Canvas/Shop/Box/Close\nwait 0.2\n"
                            "click Canvas/Home/Levels\nwait 0.6\ninspect LevelItem\n"                      // 10
                            "click Canvas/LevelSelector/Box/List/Viewport/Content/Level_1\nwait 1\n"       // 11
                            "inspect BeatController\n"                                                     // 13
                            "click Canvas/Stage/Stage/TopBar/Win\nwait 3.5\ninspect StageController\n"     // 16
                            "click Canvas/ResultWin/Next\nwait 1.5\n"                                      // 17
                            "inspect StageController\ninspect BeatController\n"                            // 19, 20
                            "click Canvas/Stage/Stage/TopBar/Win\nwait 3.5\n"
                            "click Canvas/ResultWin/Home\nwait 1.5\ninspect UIRateUs\n"                   // 25
                            "click Canvas/RateUs/Box/Star_5\nwait 1\nprefs\n"                             // 28
                            "click Canvas/Stage/Stage/TopBar/Win\nquit\n",
                            "--headless");
    ASSERT_GE(run.answers.size(), 30u) << run.raw;
    // The shape is checked before any key is read, because indexing an array or a plain value by a
    // key throws and would hide which answer was wrong.
    for (size_t i = 0; i < run.answers.size(); ++i) ASSERT_TRUE(run.answers[i].is_object()) << i << ": " << run.answers[i].dump().substr(0, 300);
    // The first thirty answers, 0 to 29, are every command except the closing quit, so a click
    // that missed its target fails here with its number and not later as a puzzling value.
    for (size_t i = 0; i < 30; ++i) ASSERT_EQ(run.answers[i]["ok"], true) << i << ": " << run.answers[i].dump();
    EXPECT_EQ(Fields(run.answers[5])["coinText"], "700") << "the denim outfit cost 300";
    // The flags are summed as 0 or 1 over the active cards. With no level finished, one card is
    // current and the other 19 of 20 are locked.
    int checked = 0, current = 0, locked = 0;
    for (const auto& c : run.answers[10]["components"]) {
        if (!c["active"]) continue;
        checked += c["fields"]["check"].get<bool>();
        current += c["fields"]["current"].get<bool>();
        locked += c["fields"]["lock"].get<bool>();
    }
    EXPECT_EQ(current, 1) << "level 1 to play";
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(locked, 19);
    EXPECT_EQ(Fields(run.answers[13])["currentThemeIndex"], 0) << "level 1 plays theme 0";
    // Answer 16 is read before Next is clicked, so it is the win that moves the level on, not the
    // button.
    EXPECT_EQ(Fields(run.answers[16])["CurrentLevelIndex"], 2) << "won: level 2 by the level rules";
    EXPECT_EQ(Fields(run.answers[19])["IsOver"], false) << "a fresh stage flow for the next level";
    EXPECT_EQ(Fields(run.answers[20])["currentThemeIndex"], 1) << "level 2 plays theme 1";
    EXPECT_EQ(Fields(run.answers[25])["alpha"], 1) << "the rating is offered on the way home from a win";
    EXPECT_EQ(run.answers[28]["prefs"]["RateUs"], 1);
    EXPECT_EQ(run.answers[28]["prefs"]["RateGame"], 1);

    // A second process on the same folder can know of the rating only from what was stored. It
    // wins and goes home by the same buttons that brought the dialog up before.
    run = e2e::RunQuiv(dir.path,
                       "wait 6.6\nclick Canvas/Home/Theme_0\nwait 1\nclick Canvas/Stage/Stage/TopBar/Win\nwait 3.5\n"
                       "click Canvas/ResultWin/Home\nwait 1.5\ninspect UIRateUs\nquit\n",
                       "--headless");
    ASSERT_GE(run.answers.size(), 8u) << run.raw;
    EXPECT_EQ(Fields(run.answers[7])["alpha"], 0) << "rated: never asked again";
}

// A win leads to the first unfinished level after a finished one, whatever order the saved list is in,
// and the saved record holds it: the next launch's level list marks that card current and locks none
// of the finished ones. A level is played from its card, or (for numbers past the list) from home.
TEST(MenusSessionTest, AWinLeadsToTheFirstUnfinishedLevelAndTheNextLaunchShowsIt) {
    // Each case writes levelIndex and levels as the saved record, wins one level, and expects next
    // and after in the record. In "a gap", levels 3 and 1 are finished and 3 is won again: the
    // list becomes [1,3], and the first hole after a finished level is 2.
    struct Case {
        const char* name;
        int levelIndex;
        // Both are pasted into other text: levels goes inside an escaped JSON string, so it must
        // hold no quotes, and play is the card's object name, or empty to start from home at the
        // stored level.
        std::string levels, play;
        bool scrollUp;
        // For 2^31 - 1 alone no higher int exists, so the level stays where it is and does not
        // wrap round to a negative number.
        int next;
        std::string after;
    } cases[] = {
        {"a gap", 3, "[3,1]", "Level_3", false, 2, "[1,3]"},
        {"a replayed level", 6, "[1,2,3,4,5]", "Level_2", true, 6, "[1,2,3,4,5]"},
        {"the end of an unsorted list", 4, "[2,3,1]", "Level_4", false, 5, "[1,2,3,4]"},
        {"a stored 2^31 - 1", 2147483647, "[1]", "", false, 2, "[1,2147483647]"},
        {"2^31 - 1 alone", 2147483647, "[2147483647]", "", false, 2147483647, "[2147483647]"},
    };
    for (const auto& c : cases) {
        kit::TempDir dir{"e2e"};
        std::filesystem::create_directories(dir / "data");
        // The record must be on disk before the game starts. Its game data is JSON inside a JSON
        // string, hence the backslashes before the inner quotes.
        kit::WriteFile(dir / "data" / "prefs.json",
                       R"({"format":"quiv-prefs","version":1,"values":{"RewardDay":["int",0],"Data163920210421":["int",0],)"
                       R"("com.quiv.game.gamedata":["text","{\"LevelIndex\":)" + std::to_string(c.levelIndex) +
                           R"(,\"Levels\":)" + c.levels + R"(,\"SkinIDs\":[0]}"]}})");
        // The list opens scrolled to the current card; a drag brings the first ones back into view.
        const std::string play = c.play.empty() ? "click Canvas/Home/Theme_0\n"
                                                : "click Canvas/Home/Levels\nwait 0.6\n" +
                                                      std::string(c.scrollUp ? "drag 540 500 540 1300\n" : "") +
                                                      "wait 0.6\nclick Canvas/LevelSelector/Box/List/Viewport/Content/" + c.play + "\n";
        // The last five commands are the same in every case, while the way into the level takes
        // one, four or five. The answers are therefore counted from the end: inspect is size - 5
        // and prefs is size - 2.
        const std::string script = "wait 6.6\n" + play + "wait 1\ninspect StageController\n"
                                   "click Canvas/Stage/Stage/TopBar/Win\nwait 3.5\nprefs\nquit\n";
        auto run = e2e::RunQuiv(dir.path, script, "--headless");
        // Every command ends in a newline, so the newlines in the script give the number of
        // answers due.
        ASSERT_EQ(run.answers.size(), size_t(std::count(script.begin(), script.end(), '\n'))) << c.name << ": " << run.raw;
        for (const auto& answer : run.answers) ASSERT_EQ(answer["ok"], true) << c.name << ": " << answer.dump();
        // This refers into run.answers and must not be used once run is assigned again for the
        // second launch.
        const auto& playing = Fields(run.answers[run.answers.size() - 5]);
        // A card that did not open its level would leave the stage out of play, so this is settled
        // before the level number is compared.
        ASSERT_EQ(playing["CurrentStage"], "InGame") << c.name;
        // substr(6) drops "Level_", so "Level_3" gives 3.
        EXPECT_EQ(playing["CurrentLevelIndex"], c.play.empty() ? c.levelIndex : std::stoi(c.play.substr(6))) << c.name;
        const std::string saved = run.answers[run.answers.size() - 2]["prefs"].value("com.quiv.game.gamedata", "");
        // The comma ends the number: without it, an expected 2 would also be found in 2147483647.
        EXPECT_NE(saved.find("\"LevelIndex\":" + std::to_string(c.next) + ","), std::string::npos) << c.name << ": " << saved;
        EXPECT_NE(saved.find("\"Levels\":" + c.after), std::string::npos) << c.name << ": kept sorted: " << saved;
        // The list has 20 cards, so a next level beyond them has no card to be marked, and the
        // second launch is left out.
        if (c.next > 20) continue;

        run = e2e::RunQuiv(dir.path, "wait 6.6\nclick Canvas/Home/Levels\nwait 0.6\ninspect LevelItem\nquit\n", "--headless");
        ASSERT_GE(run.answers.size(), 4u) << c.name << ": " << run.raw;
        const auto after = nlohmann::json::parse(c.after);
        // The count is compared with 20 after the loop, since an empty list would pass every check
        // inside it.
        int cards = 0;
        for (const auto& card : run.answers[3]["components"]) {
            if (!card["active"]) continue;  // the template
            ++cards;
            const int level = card["fields"]["level"];
            const bool finished = std::find(after.begin(), after.end(), level) != after.end();
            EXPECT_EQ(card["fields"]["current"], level == c.next) << c.name << ": card " << level;
            // With [1,3] finished and 2 next, cards 1, 2 and 3 are open and 4 to 20 are locked.
            EXPECT_EQ(card["fields"]["lock"], !finished && level != c.next) << c.name << ": card " << level;
        }
        EXPECT_EQ(cards, 20) << c.name;
    }
}

TEST(MenusSessionTest, TheSettingsSwitchesAreStoredAndShownAgainAfterARestart) {
    kit::TempDir dir{"e2e"};
    e2e::SkipDailyBonus(dir / "data");
    auto run = e2e::RunQuiv(dir.path,
                            "wait 6.6\nclick Canvas/Home/Settings\n"
                            "click Canvas/Settings/Box/Music\nclick Canvas/Settings/Box/Vibration\n"
                            "click Canvas/Settings/Box/Close\nprefs\nquit\n",
                            "--headless");
    ASSERT_EQ(run.answers.size(), 7u) << run.raw;
    // The prefs keep the switches as whole numbers, while the panel's fields after the restart are
    // booleans.
    EXPECT_EQ(run.answers[5]["prefs"]["IsBgmOn"], 0);
    EXPECT_EQ(run.answers[5]["prefs"]["IsHapticOn"], 0);
    run = e2e::RunQuiv(dir.path, "wait 6.6\nclick Canvas/Home/Settings\ninspect UISettings\nquit\n", "--headless");
    ASSERT_EQ(run.answers.size(), 4u) << run.raw;
    EXPECT_EQ(Fields(run.answers[2])["music"], false);
    EXPECT_EQ(Fields(run.answers[2])["vibration"], false);
    // The sound switch was never clicked, so it shows that the other two changed alone.
    EXPECT_EQ(Fields(run.answers[2])["sound"], true);
}

TEST(MenusSessionTest, TodayWantsARealDate) {
    kit::TempDir dir{"e2e"};
    // The first two have the right form but name no real day or month, the third lacks digits, and
    // the last is no date at all.
    for (const char* bad : {"2026-02-30", "2026-13-01", "26-1-1", "tomorrow"}) {
        // The script holds only quit, so a date accepted by mistake ends the run at once and fails
        // on the exit code.
        const auto run = e2e::RunQuiv(dir.path, "quit\n", std::string("--headless --today ") + bad);
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_NE(run.err.find("--today wants a date YYYY-MM-DD"), std::string::npos) << run.err;
    }
}

}  // namespace
