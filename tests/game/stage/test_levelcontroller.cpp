// Level numbering: the next level from the finished list, the cycle position, and
// loading and placing a level template.
#include <gtest/gtest.h>

#include <limits>

#include "game/stage/LevelController.h"
#include "tests/game/ui/MenuFixture.h"

namespace {
using game::GlobalController;
using game::LevelController;

class LevelControllerTest : public menutest::MenuFixture {
protected:
    LevelController& Levels() { return *LevelController::Instance(); }
};

TEST_F(LevelControllerTest, TheNextLevelIsTheFirstUnfinishedOneAfterAFinishedOneFromTheLowestUp) {
    Launch();
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case { std::vector<int> levels; int next; std::vector<int> sorted; } cases[] = {
        {{}, 1, {}}, {{1, 2, 3}, 4, {1, 2, 3}}, {{3, 1, 2, 5}, 4, {1, 2, 3, 5}}, {{2, 3}, 4, {2, 3}}, {{1, 1, 2}, 3, {1, 1, 2}},
        {{3, 1}, 2, {1, 3}},                          // a gap is filled before going on
        {{5, 4, 3, 2, 1, 1}, 6, {1, 1, 2, 3, 4, 5}},  // the end of the list
        // The highest number has no level after it; below it the walk goes on as before.
        {{kMax}, kMax, {kMax}}, {{kMax - 1, kMax}, kMax, {kMax - 1, kMax}}, {{kMax, 1}, 2, {1, kMax}},
        {{0, -4, 1}, 2, {-4, 0, 1}}, {{-1}, 1, {-1}},  // no levels below 1
    };
    for (const auto& c : cases) {
        Data().Data.Levels = c.levels;
        EXPECT_EQ(Levels().GetNextLevelInOrder(), c.next) << ::testing::PrintToString(c.levels);
        EXPECT_EQ(Data().Data.Levels, c.sorted) << "the saved list stays sorted";
    }
}

TEST_F(LevelControllerTest, WithTheDeveloperSwitchTheNextLevelIsTheCurrentOnePlusOne) {
    Launch(menutest::Items(), true);
    GlobalController::CurrentLevelIndex = 9;
    Data().Data.Levels = {1, 2, 3};
    EXPECT_EQ(Levels().GetNextLevelInOrder(), 10);
    GlobalController::CurrentLevelIndex = std::numeric_limits<int>::max();
    EXPECT_EQ(Levels().GetNextLevelInOrder(), std::numeric_limits<int>::max()) << "no level after the highest number";
}

TEST_F(LevelControllerTest, TheCurrentLevelIsItsPlaceInTheCycle) {
    Launch();
    // Places run from 1 to the limit, so 20 of 20 stays 20, 21 starts again at 1, and 45 is 5
    // after two full rounds. A limit of 0 and a negative index both hand the index back unchanged.
    struct Case { int limit, index, place; } cases[] = {
        {20, 20, 20}, {20, 21, 1}, {20, 45, 5}, {10, 7, 7}, {10, 10, 10}, {10, 11, 1}, {0, 13, 13}, {10, -3, -3},
    };
    for (const auto& c : cases) {
        flow->LevelLimit = c.limit;
        GlobalController::CurrentLevelIndex = c.index;
        EXPECT_EQ(Levels().GetCurrentLevel(), c.place) << c.index << " of " << c.limit;
        EXPECT_EQ(Levels().levelIndex, c.place);
    }
}

TEST_F(LevelControllerTest, LoadLevelFindsTheTemplateByPathAndSetUpLevelPlacesOneCopy) {
    Launch();
    // Level 12 in a cycle of 10 uses template 2, yet the call returns the 12 it was given.
    EXPECT_EQ(Levels().LoadLevel(12, 10, false), 12);
    EXPECT_EQ(Levels().LoadedLevel, "StageLevel/Level_2");
    EXPECT_EQ(Levels().CurrentLevel, 2);
    Levels().SetUpLevel();
    Levels().SetUpLevel();
    EXPECT_EQ(Levels().GetObject().Children().size(), 1u);
    auto* placed = dynamic_cast<game::StageLevel*>(Levels().Level.Get());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->Number, 2);
    EXPECT_EQ(placed->Theme, 1);

    Levels().LoadLevel(3, 10, true);  // a forced change: the placed level goes at the end of the frame
    Step();
    EXPECT_FALSE(Levels().Level);
    Levels().SetUpLevel();
    EXPECT_EQ(dynamic_cast<game::StageLevel*>(Levels().Level.Get())->Number, 3);

    // A limit of 0 does not wrap the number, so 11 itself is looked for; the failed search clears
    // the path left by level 3.
    Levels().LoadLevel(11, 0, false);  // no such template
    EXPECT_EQ(Levels().LoadedLevel, "");
    GlobalController::CurrentLevelType = game::LevelType::Special;
    GlobalController::CurrentLevelSpecialIndex = 4;
    Levels().LoadLevel(1, 10, false);  // past the special list: nothing
    EXPECT_EQ(Levels().LoadedLevel, "");
}

}  // namespace
