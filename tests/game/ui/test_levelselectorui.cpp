// The level list in the menu layout: the marks, the presses that play, the video unlock,
// the scroll to the current level, the developers' picker; and a won level leading on.
#include <gtest/gtest.h>

#include "engine/ui/InputField.h"
#include "game/ui/LevelSelectorUI.h"
#include "tests/game/ui/MenuFixture.h"

namespace {
using game::GlobalController;
using game::LevelItem;
using game::LevelSelectorUI;

class LevelSelectorTest : public menutest::MenuFixture {
protected:
    // RewardDay 0 is stored before any Launch, so login day 0 counts as already rewarded. Without
    // it the daily bonus would open over the home screen and stand between Press and Home/Levels.
    void SetUp() override {
        MenuFixture::SetUp();
        engine::Prefs().SetInt("RewardDay", 0);
    }
    LevelSelectorUI& Panel() { return Get<LevelSelectorUI>("LevelSelector"); }
    // Cards are named by level number, counted from 1: Card(7) looks up Level_7. The lookup is by
    // path on each call, so no reference is kept across openings.
    LevelItem& Card(int n) { return Get<LevelItem>("LevelSelector/Box/List/Viewport/Content/Level_" + std::to_string(n)); }
    // Opens the panel by a real press on the home screen. The half second gives the content tween
    // time to finish, which the scroll test needs before it measures positions.
    void Open() {
        Press("Home/Levels");
        Seconds(0.5);
    }
};

TEST_F(LevelSelectorTest, CardsMarkTheCurrentTheFinishedAndTheLockedLevelsAndOnlyTheFirstTwoPlay) {
    Launch();
    // Saved data is set after Launch and before Open, because the marks are expected to reflect
    // what the save holds when the panel opens.
    Data().Data.LevelIndex = 4;
    Data().Data.Levels = {1, 2, 3};
    Open();
    ASSERT_EQ(Panel().listLevels.size(), 10u);
    // Each card shows exactly one of the three marks: 1 to 3 are finished, 4 is current, 5 to 10
    // are locked. Finished and current cards take presses, so the button is enabled up to 4.
    for (int n = 1; n <= 10; ++n) {
        auto& card = Card(n);
        EXPECT_EQ(card.checkMark->ActiveSelf(), n <= 3) << n;
        EXPECT_EQ(card.currentMark->ActiveSelf(), n == 4) << n;
        EXPECT_EQ(card.lockMark->ActiveSelf(), n >= 5) << n;
        EXPECT_EQ(card.buttonScript->Enabled(), n <= 4) << n;
        EXPECT_EQ(card.txtLevel->Text, "Lv." + std::to_string(n));
    }
}

TEST_F(LevelSelectorTest, WithTheDeveloperSwitchEveryCardIsCheckedAndPlays) {
    // The second argument is the developer switch. No level is entered as finished here, so the
    // check marks must come from the switch and not from the save.
    Launch(menutest::Items(), true);
    Open();
    for (const auto& card : Panel().listLevels) {
        EXPECT_TRUE(card->checkMark->ActiveSelf());
        EXPECT_FALSE(card->lockMark->ActiveSelf());
        EXPECT_FALSE(card->currentMark->ActiveSelf());
        EXPECT_TRUE(card->buttonScript->Enabled());
    }
}

TEST_F(LevelSelectorTest, AVideoOnALockedCardMakesItTheCurrentLevelSavesAndPlaysIt) {
    Launch();
    Data().Data.LevelIndex = 4;
    Data().Data.Levels = {1, 2, 3};
    Open();
    // The call only asks for a rewarded video. The fake mediation keeps the callback with its
    // placement name, and invoking that callback further down stands for a video watched to the
    // end.
    Card(7).WatchAdsPlayNow();
    ASSERT_EQ(mediation.rewarded.size(), 1u);
    EXPECT_EQ(mediation.rewarded[0].second, "UnlockNewLevel");
    mediation.rewarded[0].first->Invoke();
    EXPECT_EQ(Data().Data.LevelIndex, 7);
    // Looks into the stored text as well as the live data, so an unlock that changed memory but
    // was not saved would fail here.
    EXPECT_NE(engine::Prefs().GetString("com.quiv.game.gamedata").find("\"LevelIndex\":7"), std::string::npos);
    EXPECT_TRUE(game::StageController::IsStart);
    Seconds(1);
    EXPECT_EQ(GlobalController::CurrentStage, game::StageScreen::InGame) << "level 7 plays";
    EXPECT_EQ(beats->CurrentThemeIndex(), 0) << "level 7's template names theme 0";
    EXPECT_EQ(GlobalController::CurrentLevelIndex, 7);
    EXPECT_FALSE(Panel().GetObject().ActiveSelf());
    // Level 7 is now the current one. Level 4 has lost that place and is not in {1, 2, 3}, so on
    // the next showing its card falls back to locked.
    screens->levelSelectorUI->Show();
    Step();
    EXPECT_TRUE(Card(7).currentMark->ActiveSelf());
    EXPECT_TRUE(Card(4).lockMark->ActiveSelf()) << "4 was never finished";
}

TEST_F(LevelSelectorTest, APressOnAnOpenCardPlaysItsLevelWithItsTheme) {
    Launch();
    Data().Data.LevelIndex = 3;
    Data().Data.Levels = {1, 2};
    Open();
    Press("LevelSelector/Box/List/Viewport/Content/Level_5");  // locked: the press goes nowhere
    Step(2);
    EXPECT_FALSE(game::StageController::IsStart);
    Press("LevelSelector/Box/List/Viewport/Content/Level_2");
    Seconds(1);
    EXPECT_TRUE(game::StageController::IsStart);
    EXPECT_EQ(GlobalController::CurrentLevelIndex, 2);
    // Level 2 brings theme 1, while level 7 in the test above brings theme 0, so the theme follows
    // the level and is not a fixed value.
    EXPECT_EQ(beats->CurrentThemeIndex(), 1);
    EXPECT_EQ(GlobalController::CurrentStage, game::StageScreen::InGame);
}

TEST_F(LevelSelectorTest, OpeningScrollsTheCurrentLevelsCardIntoView) {
    Launch();
    // The level index may run past the ten cards and then wraps: 12 gives (12 - 1) % 10 + 1 = card
    // 2. Index 10 must stay card 10 and not become 0.
    struct Case { int index, card; } cases[] = {{12, 2}, {10, 10}, {1, 1}};
    for (const auto& c : cases) {
        GlobalController::CurrentLevelIndex = c.index;
        Open();
        const engine::Vec3 content = Panel().scroll->Content->LocalPosition();
        const engine::Vec3 card = Card(c.card).GetObject().LocalPosition();
        // The content tweens to -(card) but stops at its end; a card that far down shows in the last screenful.
        const auto view = e->ScreenRectOf(Panel().scroll->GetObject());
        const auto shown = e->ScreenRectOf(Card(c.card).GetObject());
        ASSERT_TRUE(view && shown);
        // The whole card has to lie inside the list's screen area, top and bottom, with one pixel
        // of slack for rounding.
        EXPECT_GE(shown->y, view->y - 1) << c.index;
        EXPECT_LE(shown->y + shown->h, view->y + view->h + 1) << c.index;
        // Card 2 is far enough from the end of the list for the content to reach its full target,
        // so here the exact offset can be checked too.
        if (c.card == 2) {
            EXPECT_NEAR(content.y, -card.y, 1) << "card 2 at the top";
        }
        // Closing makes the next round a fresh opening, which is what starts the scroll again.
        Press("LevelSelector/Box/Close");
    }
}

TEST_F(LevelSelectorTest, TheDevelopersPickerStepsTypesAndLoadsALevel) {
    Launch(menutest::Items(), true);
    Open();
    auto& picker = Get<game::LevelSelectorWidget>("LevelSelector/Box/LevelWidget");
    picker.selectedLevel = 3;
    // 3 - 5 would be -2; stepping stops at level 1, and the field's text follows the number.
    picker.OnLevelAlter(-5);
    EXPECT_EQ(picker.selectedLevel, 1);
    EXPECT_EQ(picker.inpLevel->Text(), "1");
    picker.inpLevel->SetTextWithoutNotify("-");  // an integer field holds no letters; a lone minus is no number either
    // The argument is not used: the picker reads the field itself. Text that is no number gives 0,
    // which stays until a level is loaded.
    picker.OnLevelInput("ignored");
    EXPECT_EQ(picker.selectedLevel, 0);
    // Loading lifts the 0 to level 1, then writes it both to the save and to the running game's
    // level.
    picker.LoadSelectedLevel();
    EXPECT_EQ(picker.selectedLevel, 1);
    EXPECT_EQ(Data().Data.LevelIndex, 1);
    EXPECT_EQ(GlobalController::CurrentLevelIndex, 1);
    // SetText notifies, unlike the call used above, so the 6 reaches the picker with no call to
    // OnLevelInput.
    picker.inpLevel->SetText("6");
    picker.LoadSelectedLevel();
    EXPECT_EQ(GlobalController::CurrentLevelIndex, 6);
}

TEST_F(LevelSelectorTest, AWonLevelMovesOnByTheLevelRulesAndNextPlaysThatLevel) {
    Launch();
    // There is a gap at 3. The level being won is 2, so the next one is the first unfinished level
    // after it, 3, rather than the one after the highest finished.
    Data().Data.Levels = {1, 2, 4};
    GlobalController::CurrentLevelIndex = 2;
    flow->StartGame(1);
    Seconds(1);
    flow->End(true);
    // The win is followed by a delay before the result screen and its Next button are up; three
    // seconds cover it.
    Seconds(3);
    EXPECT_EQ(GlobalController::CurrentLevelIndex, 3) << "after 1, 2 comes 3, not the next after 4";
    EXPECT_EQ(Data().Data.LevelIndex, 3);
    EXPECT_TRUE(Find("ResultWin/Next").ActiveInHierarchy());
    Press("ResultWin/Next");
    EXPECT_EQ(game::MenuFlow::PendingLevel, 3) << "a fresh main screen set plays it";
}

}  // namespace
