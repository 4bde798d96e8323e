// A level's goal on the stage: shown under the top bar, met when held a whole cycle (a mix kept
// so many cycles), lighting the trophy; the win pays its coins once per level, and a win before it
// pays none.
#include "game/stage/LevelGoal.h"

#include "game/layout/StageLayout.h"
#include "game/ui/MenuFlow.h"
#include "game/ui/UIDailyBonus.h"
#include "tests/game/ui/MenuFixture.h"

namespace {
using namespace menutest;
using K = game::LevelGoalData::Kind;

class LevelGoalTest : public MenuFixture {
protected:
    // Level 1 plays theme a (beats a0 a1 a2, IDs 0 to 2) with `goal`.
    void LaunchWith(game::LevelGoalData goal) {
        auto content = Items();
        content.Levels[0] = {"sprites/levels/level_01.svg", 0, goal};
        Launch(content);
        Get<game::UIDailyBonus>("DailyBonus").Hide();
        Seconds(1);
    }
    void PlayLevel1() {
        game::MenuFlow::Instance()->PlayLevel(1);
        Seconds(2);
        goal = game::LevelGoal::Instance();
        ASSERT_NE(goal, nullptr);
    }
    void Win() {
        flow->End(true);  // the trophy's press (Game.cpp binds it)
        Seconds(4);
    }
    // To just past the k-th tick from now (the clock's first is 0.5 s after the first drop).
    void Ticks(int k) { Seconds(double(k) * beats->Duration()); }
    game::LevelGoal* goal = nullptr;
};

TEST_F(LevelGoalTest, TheStageShowsTheGoalAndAMetGoalPaysOnTheWinOncePerLevel) {
    LaunchWith({.kind = K::Beat, .Beat = 1, .Coins = 70});
    PlayLevel1();
    ASSERT_EQ(goal->Level(), 1);
    ASSERT_TRUE(goal->label->GetObject().ActiveInHierarchy());
    EXPECT_EQ(goal->label->Text, "Goal: play a1 (+70 coins)");
    EXPECT_LT(goal->trophy->Color.r, 1) << "dim until met";
    const int coins = Data().Data.Coin;

    DropNow(Tile(1), Human(0));
    Seconds(0.6);  // the first tick: heard from it, not yet a whole cycle
    EXPECT_FALSE(goal->Met());
    Ticks(1);
    EXPECT_TRUE(goal->Met());
    EXPECT_EQ(goal->trophy->Color, engine::Color::White());
    EXPECT_EQ(goal->label->Text, "Goal met! The trophy pays 70 coins");
    Win();
    EXPECT_EQ(Data().Data.Coin, coins + 70);
    EXPECT_EQ(Data().Data.GoalsPaid, std::vector<int>{1});

    // The same level again (a fresh main screen set): the goal shows as paid and pays nothing more.
    Launch(items);
    PlayLevel1();
    EXPECT_EQ(goal->label->Text, "Goal: play a1 (its coins are paid)");
    DropNow(Tile(1), Human(0));
    Seconds(0.6);
    Ticks(1);
    EXPECT_TRUE(goal->Met());
    Win();
    EXPECT_EQ(Data().Data.Coin, coins + 70);
}

TEST_F(LevelGoalTest, TheTrophyPressedBeforeTheGoalWinsWithoutTheCoins) {
    LaunchWith({.kind = K::Categories, .Count = 2, .Coins = 90});
    PlayLevel1();
    const int coins = Data().Data.Coin;
    DropNow(Tile(0), Human(0));
    Seconds(0.6);
    Ticks(2);
    EXPECT_FALSE(goal->Met()) << "one kind of player is not two";
    Win();
    EXPECT_EQ(Data().Data.LevelIndex, 2) << "a win all the same";
    EXPECT_EQ(Data().Data.Coin, coins);
    EXPECT_TRUE(Data().Data.GoalsPaid.empty());
}

// A mix kept N cycles: each whole cycle without a change counts, a change starts the count again.
TEST_F(LevelGoalTest, AMixKeptCountsWholeCyclesWithoutAChange) {
    LaunchWith({.kind = K::Cycles, .Count = 2});
    PlayLevel1();
    DropNow(Tile(0), Human(0));
    Seconds(0.6);
    Ticks(1);
    beats->ToggleMute(Human(0));  // a change: the count starts again
    Seconds(0.1);
    beats->ToggleMute(Human(0));
    Ticks(2);
    EXPECT_FALSE(goal->Met());
    Ticks(1);
    EXPECT_TRUE(goal->Met());
}

TEST_F(LevelGoalTest, AGoalTheThemeCannotMeetIsNamedAndLeftOut) {
    LaunchWith({.kind = K::Combo, .Combo = "Nowhere"});
    PlayLevel1();
    EXPECT_EQ(goal->Goal().kind, K::None);
    EXPECT_FALSE(goal->label->GetObject().ActiveInHierarchy());
    EXPECT_EQ(goal->trophy->Color, engine::Color::White());
    EXPECT_TRUE(quiet.capture.Contains("items.json: level 1: goal: combo \"Nowhere\" is not a combo of theme \"a\" (the level has no goal)"));
}

}  // namespace
