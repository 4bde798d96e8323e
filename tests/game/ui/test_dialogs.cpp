// The pop-up, the rating dialog and the settings dialog in the menu layout.
#include <gtest/gtest.h>

#include "engine/ui/Toggle.h"
#include "game/services/SoundController.h"
#include "game/ui/PopUp.h"
#include "game/ui/UIRateUs.h"
#include "game/ui/UISettings.h"
#include "tests/game/ui/MenuFixture.h"

namespace {
using game::GlobalController;

// Drives the pop-up, the rating and the settings of the built menu layout, mostly by pressing
// their controls, and checks the effect on the screen, the preference store and the global state.
// Each test calls Launch before it touches a dialog. Launch builds a new engine and layout but
// keeps the preference store, so a second Launch within a test stands for a restart of the game.
// Fades and delayed callbacks advance only as the test lets time pass, which is why checks on them
// follow a wait.
class DialogsTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // Must be stored before Launch: without this key the daily bonus opens over the home
        // screen and takes input, so presses meant for the dialogs would not reach them.
        engine::Prefs().SetInt("RewardDay", 0);
    }
    // Looked up again on each call, because Launch replaces the whole layout and a reference kept
    // from an earlier launch would dangle.
    game::PopUp& Pop() { return Get<game::PopUp>("PopUp"); }
    game::UIRateUs& Rate() { return Get<game::UIRateUs>("RateUs"); }
    game::UISettings& Settings() { return Get<game::UISettings>("Settings"); }
};

TEST_F(DialogsTest, LeavingAStageWithLoopsPlayingAsksFirstAndYesRunsTheWayHomeOnce) {
    Launch();
    flow->StartGame(0);
    Seconds(1);
    DropNow(Tile(0), Human(0));
    Press("Stage/TopBar/Back");
    EXPECT_TRUE(Pop().IsOpen());
    EXPECT_EQ(Pop().txtContent->Text, "Leave the stage?\nThe mix stops.");
    // The counter counts how often a banner was shown, not whether one is visible: it stays at 1
    // while the pop-up hides the banner and becomes 2 when closing shows it again.
    EXPECT_EQ(mediation.banners, 1) << "only the start's banner: the pop-up hides it";
    Seconds(0.2);
    EXPECT_FLOAT_EQ(Pop().content->Alpha, 1);
    int runs = 0;
    // Replaces the pop-up's own action with a counter, so a double confirmation can be counted
    // without leaving the stage. The way home has to be set again before Yes is pressed.
    Pop().SetCallback([&runs] { ++runs; });
    Pop().OnCallback();
    Pop().OnCallback();
    EXPECT_EQ(runs, 1) << "the confirmation runs once";
    Pop().SetCallback([this] { flow->GetBackHome(); });
    Press("PopUp/Box/Yes");
    Seconds(0.2);
    EXPECT_FALSE(Pop().IsOpen());
    EXPECT_EQ(mediation.banners, 2) << "closed: the banner is back";
    Seconds(0.6);
    EXPECT_EQ(GlobalController::CurrentStage, game::StageScreen::Home);

    flow->StartGame(0);  // an empty stage leaves without asking
    Seconds(1);
    Press("Stage/TopBar/Back");
    EXPECT_FALSE(Pop().IsOpen());
    Seconds(1);
    EXPECT_EQ(GlobalController::CurrentStage, game::StageScreen::Home);
}

TEST_F(DialogsTest, ThePopUpAnimatesWhileTheGameIsPausedAndKeepsItsCallerDisabledWhileOpen) {
    Launch();
    auto& caller = Get<game::UIButton>("Home/Settings");
    Pop().callButton = &caller;
    // With the time scale at 0 only unscaled time advances, so a fade tied to game time would stay
    // stuck at its start.
    e->GetClock().SetTimeScale(0);
    Pop().Show();
    EXPECT_FALSE(caller.Enabled());
    Seconds(0.15);
    EXPECT_FLOAT_EQ(Pop().content->Alpha, 1);
    EXPECT_NEAR(Pop().content->GetObject().LocalScale().x, 1, 1e-4);
    Pop().Hide();
    Seconds(0.15);
    EXPECT_FALSE(Pop().IsOpen());
    EXPECT_TRUE(caller.Enabled());
    e->GetClock().SetTimeScale(1);
}

TEST_F(DialogsTest, ARatingIsAskedOnceForGoodAndItsStarsDecideWhichActionRuns) {
    // Four stars is the lowest rating that counts as positive: 4 stores RateGame 1 and runs the
    // second callback, 3 leaves it at 0, shows the thanks and runs the first.
    struct Case { int stars; bool positive; const char* say; } cases[] = {
        {5, true, nullptr}, {4, true, nullptr}, {3, false, "Thank you for your rating!"}, {1, false, "Thank you for your rating!"},
    };
    for (const auto& c : cases) {
        // Clears the RateUs mark of the case before, which would keep the dialog from opening.
        // RewardDay goes with it and is stored again.
        engine::Prefs().DeleteAll();
        engine::Prefs().SetInt("RewardDay", 0);
        Launch();
        SCOPED_TRACE(std::to_string(c.stars) + " stars");
        int closed = 0, positive = 0;
        screens->ShowRateUs([&] { ++closed; }, [&] { ++positive; });
        Seconds(0.25);
        EXPECT_TRUE(Rate().canvas->TakesInput());
        Press("RateUs/Box/Star_" + std::to_string(c.stars));
        EXPECT_EQ(engine::Prefs().GetInt("RateUs"), 1);
        EXPECT_EQ(engine::Prefs().GetInt("RateGame", 0), c.positive ? 1 : 0);
        if (c.say) {
            EXPECT_EQ(Rate().txtSay->Text, c.say);
        }
        int lit = 0;
        for (const auto& s : Rate().stars) lit += s->ActiveSelf();
        EXPECT_EQ(lit, c.stars);
        // The two waits bracket the delay: nothing has run 0.35 s after the press, and exactly one
        // callback has by 0.45 s.
        Seconds(0.35);
        EXPECT_EQ(closed + positive, 0) << "not before 0.4 s";
        Seconds(0.1);
        EXPECT_EQ(positive, c.positive ? 1 : 0);
        EXPECT_EQ(closed, c.positive ? 0 : 1);
        EXPECT_FALSE(Rate().GetObject().ActiveSelf());
        screens->ShowRateUs({}, {});
        EXPECT_FALSE(Rate().GetObject().ActiveSelf()) << "rated: not offered again";
        Launch();
        screens->ShowRateUs({}, {});
        EXPECT_FALSE(Rate().canvas->Alpha > 0) << "nor in a later run";
    }
}

TEST_F(DialogsTest, TheRatingIsOfferedOnTheWayHomeFromAWin) {
    Launch();
    flow->StartGame(0);
    Seconds(1);
    flow->End(true);
    Seconds(3);
    Press("ResultWin/Home");
    // The flag is static and Launch resets it, so true here comes from this way home.
    EXPECT_TRUE(game::MenuFlow::PendingRating) << "the reopened home screen asks";
}

TEST_F(DialogsTest, SettingsSwitchesTakeEffectAreStoredAndComeBackAfterARestart) {
    Launch();
    Press("Home/Settings");
    EXPECT_FLOAT_EQ(Settings().canvas->Alpha, 1);
    EXPECT_TRUE(Settings().tgBgm->IsOn());
    Press("Settings/Box/Music");
    // The default of -1 tells a stored 0 apart from a key that was not written.
    EXPECT_EQ(engine::Prefs().GetInt("IsBgmOn", -1), 0);
    EXPECT_FALSE(GlobalController::IsBgmOn);
    Press("Settings/Box/Sound");
    Press("Settings/Box/Vibration");
    EXPECT_EQ(engine::Prefs().GetInt("IsSoundOn", -1), 0);
    EXPECT_EQ(engine::Prefs().GetInt("IsHapticOn", -1), 0);
    Press("Settings/Box/Close");
    EXPECT_FLOAT_EQ(Settings().canvas->Alpha, 0);
    EXPECT_FALSE(Settings().canvas->TakesInput());
    engine::Prefs().Save();

    // Launch resets the global statics, so the switches found off below were read back from the
    // store.
    Launch();
    EXPECT_FALSE(GlobalController::IsBgmOn);
    EXPECT_FALSE(GlobalController::IsSoundOn);
    EXPECT_FALSE(GlobalController::IsHapticOn);
    engine::Prefs().DeleteKey("IsBgmOn");  // reopening shows the state; it does not store it again
    Press("Home/Settings");
    EXPECT_FALSE(Settings().tgBgm->IsOn());
    EXPECT_FALSE(Settings().tgSound->IsOn());
    EXPECT_FALSE(Settings().tgHaptic->IsOn());
    EXPECT_FALSE(engine::Prefs().HasKey("IsBgmOn"));
    Press("Settings/Box/Music");
    EXPECT_TRUE(GlobalController::IsBgmOn);
}

TEST_F(DialogsTest, SettingsDoNotOpenOnceTheLevelHasEnded) {
    Launch();
    flow->End(false);
    // Calls Show directly instead of pressing the button, so the refusal has to come from the
    // dialog itself.
    Settings().Show();
    EXPECT_FLOAT_EQ(Settings().canvas->Alpha, 0);
}

}  // namespace
