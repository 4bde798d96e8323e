// The saved game: first-run values, keys, the reset marker, login days, and damaged records.
#include "tests/game/services/ServicesFixture.h"

#include <limits>
#include <numeric>

#include "engine/core/JsonRecord.h"
#include "engine/core/Log.h"

namespace {
using game::GlobalController;
using gametest::ServicesFixture;
using DataControllerTest = ServicesFixture;

// Checks how the saved game is loaded, repaired and written back through the preference store. A
// typical test plants raw keys, calls Start, and then looks at both the loaded values and the keys
// left in the store. Start builds a new engine but leaves the store as it is, so calling it twice
// plays two runs of the game. A planted game record is read only if the reset marker
// Data163920210421 is already stored. Text that cannot be parsed is copied under a .corrupt key,
// and a record that loses members under a .dropped key.
void Pictures(game::AssetController& a, int skins, int headsets) {
    for (int i = 0; i < skins; ++i) {
        a.ListSkinSprites.push_back("skin" + std::to_string(i));
        auto item = std::make_shared<game::ShopItemData>();
        item->ID = i;
        a.ListSkinItemData.push_back(item);
    }
    for (int i = 0; i < headsets; ++i) a.ListHeadsetSprites.push_back("headset" + std::to_string(i));
}

TEST_F(DataControllerTest, EmptyStoreGivesFirstRunValuesAndStoresOnlyMarkerAndDate) {
    // Three skins and two headsets set the lengths of the two progress lists in the expected
    // record, [0,0,0] and [0,0].
    Start([](game::AssetController& a) { Pictures(a, 3, 2); });
    const game::GameData& d = Data().Data;
    EXPECT_EQ(engine::ToJson(d),
              R"({"ChestKey":0,"Coin":0,"BestScore":0,"LevelCycleCount":0,"LevelIndex":1,"Levels":[1],"BeatsLock":[],)"
              R"("SkinID":0,"WeaponID":0,"LastUnlockItemByLevel":-1,"SkinIDs":[0],"SkinUnlockProgress":[0,0,0],)"
              R"("WeaponIDs":[],"WeaponUnlockProgress":[0,0],"DecoItemInUseIDs":[],"DecoItemIDs":[],"Combos":[],"GoalsPaid":[]})")
        << "LevelIndex is raised from 0 to 1 by the global state's start";
    EXPECT_EQ(GlobalController::CurrentLevelIndex, 1);
    EXPECT_EQ(engine::ToJson(Data().Stats), R"({"GamePlayCount":0,"TotalScore":0})");
    EXPECT_TRUE(GlobalController::IsSoundOn);
    EXPECT_TRUE(GlobalController::IsBgmOn);
    EXPECT_TRUE(GlobalController::IsHapticOn);
    EXPECT_FALSE(GlobalController::IsRated);
    EXPECT_FALSE(GlobalController::IsTutDone);
    EXPECT_EQ(GlobalController::LoginDay, 0);
    EXPECT_EQ(GlobalController::RewardDay, -1);
    EXPECT_FALSE(GlobalController::IsDailyShown);
    auto& prefs = engine::Prefs();
    // The fallback of 5 differs from the stored 0, so a missing marker cannot pass for a stored
    // one.
    EXPECT_EQ(prefs.GetInt("Data163920210421", 5), 0);
    // The day is stored at midnight although the fixture's clock says 10:30, so the time of day
    // plays no part in comparing logins.
    EXPECT_EQ(prefs.GetString("LastLogin"), "12/23/2026 12:00:00 AM");
    EXPECT_FALSE(prefs.HasKey("com.quiv.game.gamedata"));
    EXPECT_FALSE(prefs.HasKey("LoginDay"));
    // Memory holds what was stored before this start, which on a first run is nothing, even though
    // the store now has today's date.
    EXPECT_EQ(Data().LastLogin, "");
}

TEST_F(DataControllerTest, RecordWithoutResetMarkerIsIgnoredOnceThenReadBack) {
    engine::Prefs().SetString("com.quiv.game.gamedata", R"({"Coin":77,"LevelIndex":7})");
    Start();
    EXPECT_EQ(Data().Data.Coin, 0);
    EXPECT_EQ(engine::Prefs().GetString("com.quiv.game.gamedata"), R"({"Coin":77,"LevelIndex":7})") << "not deleted";
    // The first start stored the marker, so this one accepts the same record.
    Start();
    EXPECT_EQ(Data().Data.Coin, 77);
    EXPECT_EQ(GlobalController::CurrentLevelIndex, 7);
}

TEST_F(DataControllerTest, SaveDataWritesCompactJsonAndFlushes) {
    Start();
    Data().Data.Coin = 12;
    Data().SaveData();
    EXPECT_FALSE(engine::Prefs().IsDirty());
    // A second store loaded from the same folder shows that the save reached the disk; Start alone
    // could not, since it reuses the store in memory.
    engine::PrefStore reloaded;
    reloaded.Load(dir.string());
    EXPECT_NE(reloaded.GetString("com.quiv.game.gamedata").find(R"("Coin":12)"), std::string::npos);
    Start();
    EXPECT_EQ(Data().Data.Coin, 12);
}

// One second start of the game after a first run on 2026-12-23, with the login count stored in
// between and the results expected afterwards.
struct LoginCase {
    const char* name;
    int y, m, d;          // the second start's day
    int storedLoginDay;
    // True when the start does not count as a new day, which covers both the same day and an
    // earlier one.
    bool dailyShown;
    int loginDayStored;   // "LoginDay" after the second start
    // Whether the stored date is replaced; it stays when the clock has gone back, so the later
    // date remains the one to pass.
    bool lastLoginMoves;
    // gtest would otherwise print the raw bytes, padding included
    friend void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }
};

// The services fixture already derives from the test base class, so only the parameter interface
// is added; TestWithParam would bring in a second base.
class LoginDayTest : public ServicesFixture, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginDayTest, CountsAtMostOneLaterCalendarDay) {
    const LoginCase& c = GetParam();
    Start();  // first run, 2026-12-23
    // Planted after the first start, which stores a date but no login count.
    engine::Prefs().SetInt("LoginDay", c.storedLoginDay);
    const std::string first = engine::Prefs().GetString("LastLogin");
    SetDay(c.y, c.m, c.d);
    Start();
    EXPECT_EQ(GlobalController::IsDailyShown, c.dailyShown);
    EXPECT_EQ(engine::Prefs().GetInt("LoginDay"), c.loginDayStored);
    // The new count goes to the store alone, so after NextDay the store says 4 while this run
    // still says 3.
    EXPECT_EQ(GlobalController::LoginDay, c.storedLoginDay) << "the run keeps the count it was loaded with";
    EXPECT_EQ(Data().LastLogin, first) << "in memory it still names the previous day";
    EXPECT_EQ(engine::Prefs().GetString("LastLogin") != first, c.lastLoginMoves);
}

// A gap of a week adds one, just as a single day does: 3 becomes 4. At the largest int the count
// stays put instead of overflowing, yet the date still moves on.
INSTANTIATE_TEST_SUITE_P(Days, LoginDayTest,
                         ::testing::Values(LoginCase{"SameDay", 2026, 12, 23, 0, true, 0, false},
                                           LoginCase{"NextDay", 2026, 12, 24, 3, false, 4, true},
                                           LoginCase{"WeekLater", 2026, 12, 30, 3, false, 4, true},
                                           LoginCase{"ClockSetBack", 2026, 12, 20, 2, true, 2, false},
                                           LoginCase{"CounterAtItsLimit", 2026, 12, 24, std::numeric_limits<int>::max(),
                                                     false, std::numeric_limits<int>::max(), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataControllerTest, LevelsAreRebuiltFromLevelIndexWhenEmpty) {
    // levels: the list is 1 .. levels. A damaged, huge LevelIndex lists a bounded number instead of filling memory.
    struct Case { int levelIndex; int levels; } cases[] = {
        {5, 4}, {1, 0}, {0, 0}, {std::numeric_limits<int>::min(), 0}, {std::numeric_limits<int>::max(), 100000}};
    for (const auto& c : cases) {
        // Without the marker the first record would be ignored and the first-run values, with
        // Levels [1], would be checked instead.
        engine::Prefs().SetInt("Data163920210421", 0);
        engine::Prefs().SetString("com.quiv.game.gamedata",
                                  R"({"LevelIndex":)" + std::to_string(c.levelIndex) + R"(,"Levels":[]})");
        Start();
        // The rebuilt list holds the levels before the current one, so LevelIndex 5 gives 1, 2, 3,
        // 4 and LevelIndex 1 gives an empty list.
        std::vector<int> expected(size_t(c.levels));
        std::iota(expected.begin(), expected.end(), 1);
        EXPECT_EQ(Data().Data.Levels, expected) << "LevelIndex " << c.levelIndex;
    }
}

TEST_F(DataControllerTest, ShortProgressListIsPaddedAndCopiedIntoTheCatalogue) {
    engine::Prefs().SetInt("Data163920210421", 0);
    // Ten stored values meet a catalogue of twelve skins: entries 10 and 11 are filled with 0, and
    // the stored 2 at index 9 reaches the catalogue item at the same index.
    engine::Prefs().SetString("com.quiv.game.gamedata", R"({"SkinUnlockProgress":[1,1,1,1,1,1,1,1,1,2]})");
    Start([](game::AssetController& a) { Pictures(a, 12, 0); });
    ASSERT_EQ(Data().Data.SkinUnlockProgress.size(), 12u);
    EXPECT_EQ(Data().Data.SkinUnlockProgress[11], 0);
    EXPECT_EQ(game::AssetController::Instance()->SkinItems.at(9)->UCCurrent(), 2);
}

TEST_F(DataControllerTest, FlagsAreTrueOnlyWhenExactlyOne) {
    // A 2 reads as off, so these flags are not tested for being nonzero. No marker is planted, as
    // the flags are read without it.
    engine::Prefs().SetInt("IsSoundOn", 2);
    engine::Prefs().SetInt("IsBgmOn", 0);
    engine::Prefs().SetInt("RateUs", 1);
    Start();
    EXPECT_FALSE(GlobalController::IsSoundOn);
    EXPECT_FALSE(GlobalController::IsBgmOn);
    EXPECT_TRUE(GlobalController::IsRated);
    // This key was not stored, so the flag falls back to on; the rating flag's fallback is off.
    EXPECT_TRUE(GlobalController::IsHapticOn);
}

TEST_F(DataControllerTest, DamagedRecordGivesAFreshOneAndIsKeptAside) {
    engine::LogCapture log;
    engine::Prefs().SetInt("Data163920210421", 0);
    // The text breaks off after a readable Coin, yet nothing is salvaged from it: the whole record
    // falls back to first-run values, with Coin 0.
    engine::Prefs().SetString("com.quiv.game.gamedata", "{\"Coin\":5,");
    engine::Prefs().SetString("com.quiv.game.gamestats", "not json");
    Start();
    EXPECT_EQ(Data().Data.Coin, 0);
    EXPECT_EQ(Data().Data.Levels, std::vector<int>{1});
    EXPECT_EQ(engine::Prefs().GetString("com.quiv.game.gamedata.corrupt"), "{\"Coin\":5,");
    EXPECT_EQ(engine::Prefs().GetString("com.quiv.game.gamestats.corrupt"), "not json");
    EXPECT_TRUE(log.Contains("com.quiv.game.gamedata"));
}

TEST_F(DataControllerTest, EveryDroppedMemberOfASavedRecordIsNamedAndTheRecordKept) {
    engine::LogCapture log;
    // This parses as JSON but has members of the wrong type. Values are not converted: the string
    // "12" does not become 12, and 1.5 below is not cut to 1.
    const std::string data = R"({"Coin":"12","LevelIndex":3,"Levels":[1,"two"],"SkinID":true,"BeatsLock":[2]})";
    const std::string stats = R"({"GamePlayCount":1.5,"TotalScore":7})";
    engine::Prefs().SetInt("Data163920210421", 0);
    engine::Prefs().SetString("com.quiv.game.gamedata", data);
    engine::Prefs().SetString("com.quiv.game.gamestats", stats);
    Start();
    std::vector<std::string> warnings;
    // Only warnings about saved records are collected, so other log lines cannot upset the exact
    // comparison below.
    for (const auto& line : log.Lines())
        if (line.level == engine::LogLevel::Warning && line.text.starts_with("saved record")) warnings.push_back(line.text);
    EXPECT_EQ(warnings, (std::vector<std::string>{
        "saved record com.quiv.game.gamedata: Coin: expected an integer, found a string",
        "saved record com.quiv.game.gamedata: Levels[1]: expected an integer, found a string",
        "saved record com.quiv.game.gamedata: SkinID: expected an integer, found a boolean",
        "saved record com.quiv.game.gamedata: the record as stored is kept under com.quiv.game.gamedata.dropped",
        "saved record com.quiv.game.gamestats: GamePlayCount: expected an integer, found a number with a fraction or exponent",
        "saved record com.quiv.game.gamestats: the record as stored is kept under com.quiv.game.gamestats.dropped"}));
    EXPECT_EQ(Data().Data.Coin, 0);
    EXPECT_EQ(Data().Data.LevelIndex, 3);
    // The list still has one entry after the loss, so it is not rebuilt from LevelIndex 3, which
    // would give 1 and 2.
    EXPECT_EQ(Data().Data.Levels, (std::vector<int>{1})) << "a list keeps its good entries";
    EXPECT_EQ(Data().Data.BeatsLock, std::vector<int>{2});
    EXPECT_EQ(Data().Stats.TotalScore, 7);
    EXPECT_EQ(engine::Prefs().GetString("com.quiv.game.gamedata.dropped"), data);
    EXPECT_EQ(engine::Prefs().GetString("com.quiv.game.gamestats.dropped"), stats);
    // The two suffixes are kept apart: a record that parses gets no .corrupt copy, however many
    // members it loses.
    EXPECT_FALSE(engine::Prefs().HasKey("com.quiv.game.gamedata.corrupt"));
}

TEST_F(DataControllerTest, ABadEntryOfAListLosesOnlyThatEntry) {
    engine::LogCapture log;
    engine::Prefs().SetInt("Data163920210421", 0);
    engine::Prefs().SetString("com.quiv.game.gamedata", R"({"Coin":40,"SkinIDs":[0,3,"x"],"DecoItemIDs":["a",7,"b"]})");
    Start();
    EXPECT_EQ(Data().Data.SkinIDs, (std::vector<int>{0, 3}));
    EXPECT_EQ(Data().Data.DecoItemIDs, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Data().Data.Coin, 40);
    // The index in the message is the place in the stored list, counted before the bad entry is
    // removed.
    EXPECT_TRUE(log.Contains("SkinIDs[2]: expected an integer, found a string"));
    EXPECT_TRUE(log.Contains("DecoItemIDs[1]: expected a string"));
}

// The combos found: a save from before them loads with none, and a damaged one loses only what is damaged.
TEST_F(DataControllerTest, TheCombosFoundLoadFromOldAndDamagedSaves) {
    struct Case {
        const char* stored;
        std::vector<std::string> combos;
        int coin;
    };
    // Damage stays local: a wrong entry, 7 or null, costs that entry, a Combos that is not a list
    // costs the whole list, and a bad Coin costs Coin but leaves the combos.
    const Case cases[] = {
        {R"({"Coin":5,"Levels":[1]})", {}, 5},                                       // from before combos
        {R"({"Coin":5,"Combos":["pop/Full Band","hiphop/Cypher"]})", {"pop/Full Band", "hiphop/Cypher"}, 5},
        {R"({"Coin":5,"Combos":["pop/Full Band",7,null,"electro/Arp Storm"]})", {"pop/Full Band", "electro/Arp Storm"}, 5},
        {R"({"Coin":"x","Combos":["pop/Full Band"]})", {"pop/Full Band"}, 0},        // another member damaged
        {R"({"Coin":5,"Combos":"pop/Full Band"})", {}, 5},                           // the member itself damaged
    };
    for (const Case& c : cases) {
        // Clears the copies and values left by the case before, and the marker with them, which is
        // why it is stored again next.
        engine::Prefs().DeleteAll();
        engine::Prefs().SetInt("Data163920210421", 0);
        engine::Prefs().SetString("com.quiv.game.gamedata", c.stored);
        Start();
        EXPECT_EQ(Data().Data.Combos, c.combos) << c.stored;
        EXPECT_EQ(Data().Data.Coin, c.coin) << c.stored;
    }
}

// Every damaged text read gets its own copy: a later one never replaces an
// earlier one, the same text is not kept twice, and the copies are bounded.
TEST_F(DataControllerTest, EachDamagedTextIsKeptUnderItsOwnNameUpToABound) {
    auto& prefs = engine::Prefs();
    const std::string data = "com.quiv.game.gamedata";
    struct Case {
        const char* kind;  // the suffix the copies go under
        std::string (*text)(int);
    };
    // Each number gives a different text: for 3, the first kind is cut off after {"Coin":3, and
    // cannot be parsed, while the second is valid JSON whose Coin is the string "3" and is
    // dropped.
    const std::vector<Case> cases{
        {".corrupt", [](int i) { return "{\"Coin\":" + std::to_string(i) + ","; }},
        {".dropped", [](int i) { return R"({"Coin":")" + std::to_string(i) + R"("})"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        prefs.DeleteAll();
        const std::string base = data + c.kind;
        // Ten different texts meet room for eight copies, so the ninth and tenth are reported in
        // the log and not kept.
        for (int i = 1; i <= 10; ++i) {
            prefs.SetInt("Data163920210421", 0);
            prefs.SetString(data, c.text(i));
            // A new capture for each start, so a message from an earlier round cannot satisfy the
            // check.
            engine::LogCapture log;
            Start();
            if (i > 8) {
                EXPECT_TRUE(log.Contains("no copy of")) << i;
            }
        }
        prefs.SetInt("Data163920210421", 0);
        prefs.SetString(data, c.text(2));
        Start();  // a text already kept is not kept again
        // The first copy has the plain name and the rest are numbered from 2, so text 1 is under
        // .corrupt and text 2 under .corrupt-2. Matching every slot to its own text shows that
        // later damage replaced nothing.
        for (int i = 1; i <= 8; ++i)
            EXPECT_EQ(prefs.GetString(i == 1 ? base : base + "-" + std::to_string(i)), c.text(i)) << i;
        EXPECT_FALSE(prefs.HasKey(base + "-9"));
        EXPECT_FALSE(prefs.HasKey(base + "-10"));
    }
}

TEST_F(DataControllerTest, UnreadableLastLoginCountsAsANewDay) {
    // A date that cannot be read cannot be compared, so the start counts one day, from 2 to 3, and
    // stores a readable date for the next run.
    engine::Prefs().SetString("LastLogin", "sometime last week");
    engine::Prefs().SetInt("LoginDay", 2);
    Start();
    EXPECT_FALSE(GlobalController::IsDailyShown);
    EXPECT_EQ(engine::Prefs().GetInt("LoginDay"), 3);
    EXPECT_EQ(engine::Prefs().GetString("LastLogin"), "12/23/2026 12:00:00 AM");
}

}  // namespace
