// The keys of the menu layout: Escape steps back once (the topmost panel, the stage, the
// question to quit), does nothing while a screen change or a panel's fade runs; S is the
// developer's switch for clean captures; and the key table takes bindings of other components.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/widgets/KeyController.h"
#include "game/ui/PopUp.h"
#include "game/ui/Shop.h"
#include "game/ui/UIDailyBonus.h"
#include "game/ui/UIRateUs.h"
#include "game/ui/UISettings.h"
#include "tests/game/ui/MenuFixture.h"

namespace {
using game::GlobalController;
using game::StageScreen;

// Launches the whole menu layout, pushes keys into the engine's input and checks which panel
// closed, whether the question opened and which screen the game is on. Each test calls Launch
// itself, after any change to the preferences the launch should see. Launch replaces the engine
// and its objects, so references taken before it must not be used after. Waits between keys matter
// as much as the keys, because Escape is ignored while a panel or the cover is fading.
class KeyControllerTest : public menutest::MenuFixture {
public:  // the case table's steps reach them
    using MenuFixture::DropNow;
    using MenuFixture::Get;
    using MenuFixture::Human;
    using MenuFixture::Press;
    using MenuFixture::Seconds;
    using MenuFixture::Shown;
    using MenuFixture::Tile;
    using MenuFixture::flow;

    void SetUp() override {
        MenuFixture::SetUp();
        engine::Prefs().SetInt("RewardDay", 0);  // no daily bonus over the home screen
    }
    // Looked up on each call, since a relaunch inside a test would leave a stored reference
    // dangling.
    game::PopUp& Pop() { return Get<game::PopUp>("PopUp"); }
    // The key is only queued until the step, so each call also lets one frame pass; two calls in a
    // row are two presses one frame apart.
    void Key(const std::string& name) {
        e->GetInput().PushKey(name);
        e->Step();
    }
    // A panel that is fading out can still be active, so this asks whether it accepts input, which
    // ends sooner than its visibility.
    bool Takes(const std::string& path) { return Get<engine::Group>(path).TakesInput(); }
};

// Each case opens something, presses Escape once and checks what closed, what opened and where the game is.
TEST_F(KeyControllerTest, EscapeClosesTheTopmostPanelElseLeavesTheStageElseAsksToQuit) {
    struct Case {
        const char* name;
        std::function<void(KeyControllerTest&)> open;
        std::function<bool(KeyControllerTest&)> closed;  // what Escape must have closed
        const char* popUpText;                           // the pop-up asks this after Escape; null: no pop-up
        StageScreen screen;                              // where the game is a second later
    };
    const Case cases[] = {
        {"home: asks to quit", [](auto&) {}, [](auto&) { return true; }, "Quit Quiv?", StageScreen::Home},
        {"shop", [](auto& t) { t.Press("Home/Shop"); }, [](auto& t) { return !t.Shown("Shop"); }, nullptr, StageScreen::Home},
        {"settings", [](auto& t) { t.Press("Home/Settings"); }, [](auto& t) { return !t.Takes("Settings"); }, nullptr,
         StageScreen::Home},
        {"level list", [](auto& t) { t.Press("Home/Levels"); }, [](auto& t) { return !t.Shown("LevelSelector"); }, nullptr,
         StageScreen::Home},
        {"settings over the shop: only the settings",
         [](auto& t) {
             t.Press("Home/Shop");
             // Opened by a direct call so that it lies over the shop. The word template is
             // required because t has a deduced type in a generic lambda.
             t.template Get<game::UISettings>("Settings").Show();
         },
         [](auto& t) { return !t.Takes("Settings") && t.Shown("Shop"); }, nullptr, StageScreen::Home},
        {"an empty stage is left at once",
         [](auto& t) {
             t.flow->StartGame(0);
             // Lets the cover finish the screen change, during which Escape would be ignored.
             t.Seconds(1);
         },
         [](auto&) { return true; }, nullptr, StageScreen::Home},
        {"a stage with loops playing asks first",
         [](auto& t) {
             t.flow->StartGame(0);
             t.Seconds(1);
             // This one loop is the whole difference from the row above: with nothing playing
             // Escape goes home, with a loop it asks first.
             t.DropNow(t.Tile(0), t.Human(0));
         },
         [](auto&) { return true; }, "Leave the stage?\nThe mix stops.", StageScreen::InGame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh launch for each row, so that a panel or question left open by the last one
        // cannot answer the key.
        Launch();
        c.open(*this);
        // The opened panel must have finished fading in, or the key would do nothing.
        Seconds(0.5);
        Key("escape");
        // Only the frame of the key itself has passed, so closing and asking must both begin at
        // once; the screen is checked a second later because going home takes time.
        EXPECT_TRUE(c.closed(*this));
        EXPECT_EQ(Pop().IsOpen(), c.popUpText != nullptr);
        if (c.popUpText) {
            EXPECT_EQ(Pop().txtContent->Text, c.popUpText);
        }
        Seconds(1);
        EXPECT_EQ(GlobalController::CurrentStage, c.screen);
        // Escape may ask to quit but must not quit without an answer.
        EXPECT_FALSE(e->QuitRequested());
    }
}

TEST_F(KeyControllerTest, EscapeOnTheQuestionClosesItAndYesQuits) {
    Launch();
    Key("escape");
    ASSERT_TRUE(Pop().IsOpen());
    // Gives the question time to come in, so that the next Escape counts as an answer to it.
    Seconds(0.2);
    Key("escape");
    Seconds(0.2);
    EXPECT_FALSE(Pop().IsOpen()) << "a second Escape takes the question back";
    EXPECT_FALSE(e->QuitRequested());
    // Asks a third time, which also shows that taking the question back leaves the key working.
    Key("escape");
    Seconds(0.2);
    Press("PopUp/Box/Yes");
    EXPECT_TRUE(e->QuitRequested());
}

TEST_F(KeyControllerTest, EscapeOnTheLeaveQuestionKeepsTheStageAndYesGoesHome) {
    Launch();
    flow->StartGame(0);
    Seconds(1);
    DropNow(Tile(0), Human(0));
    Key("escape");
    Seconds(0.2);
    Key("escape");
    // Long enough for a return home to have finished, had the second Escape started one by
    // mistake.
    Seconds(1);
    EXPECT_FALSE(Pop().IsOpen());
    EXPECT_EQ(GlobalController::CurrentStage, StageScreen::InGame);
    EXPECT_EQ(beats->ListBeatActive().size(), 1u) << "the mix plays on";
    Key("escape");
    Seconds(0.2);
    Press("PopUp/Box/Yes");
    Seconds(1);
    EXPECT_EQ(GlobalController::CurrentStage, StageScreen::Home);
}

TEST_F(KeyControllerTest, EscapeDoesNothingWhileTheCoverOrAPanelIsOnItsWayInOrOut) {
    Launch();
    auto& rate = Get<game::UIRateUs>("RateUs");
    // Counts the closes, because a hidden panel looks the same whether it was closed once or
    // twice.
    int closes = 0;
    rate.OnClose = [&closes] { ++closes; };
    rate.Show();
    Key("escape");  // still fading in
    Seconds(0.5);
    // Full alpha shows that the early Escape neither stopped nor reversed the fade.
    EXPECT_EQ(rate.canvas->Alpha, 1);
    EXPECT_FALSE(Pop().IsOpen()) << "nothing beneath answered the key";
    Key("escape");  // "Not now"
    Key("escape");  // fading out: no second close
    Seconds(1);
    EXPECT_FALSE(Shown("RateUs"));
    EXPECT_EQ(closes, 1);

    // The same rule for the cover: an Escape 0.1 s into the change must neither call it off nor
    // open a question over the new stage.
    flow->StartGame(0);  // the cover fades in for the screen change
    Seconds(0.1);
    Key("escape");
    Seconds(1);
    EXPECT_EQ(GlobalController::CurrentStage, StageScreen::InGame) << "the screen change went on";
    EXPECT_FALSE(Pop().IsOpen());
}

TEST_F(KeyControllerTest, TheDailyBonusClosesOnlyOnceItsSkipControlIsOffered) {
    // Undoes what SetUp stored, and does so before the launch, so that the bonus greets the
    // player.
    engine::Prefs().DeleteKey("RewardDay");
    Launch();
    auto& bonus = Get<game::UIDailyBonus>("DailyBonus");
    ASSERT_TRUE(bonus.canvas->TakesInput());
    Key("escape");
    Seconds(0.5);
    EXPECT_TRUE(bonus.canvas->TakesInput()) << "the day's claim comes first";
    // A panel that refuses Escape still keeps the key: it must not fall through to the question to
    // quit.
    EXPECT_FALSE(Pop().IsOpen());
    Press("DailyBonus/Box/Claim");
    Seconds(4);  // the skip control fades in
    Key("escape");
    Seconds(0.5);
    EXPECT_FALSE(Shown("DailyBonus"));
}

TEST_F(KeyControllerTest, OtherComponentsBindTheirOwnKeysAndAnEmptyActionUnbinds) {
    Launch();
    auto* keys = game::KeyController::Instance();
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys->IsBound("escape"));
    std::string pressed;
    keys->Bind("m", [&pressed] { pressed += "m"; });
    keys->Bind("tab", [&pressed] { pressed += "t"; });
    // Pushed without a step between them, so that one frame handles all three and their order can
    // be checked.
    e->GetInput().PushKey("tab");
    e->GetInput().PushKey("x");
    e->GetInput().PushKey("m");
    e->Step();
    EXPECT_EQ(pressed, "tm") << "in the order pressed; an unbound key does nothing";
    // Binding a bound key replaces its action: the next press adds only M, not mM.
    keys->Bind("m", [&pressed] { pressed += "M"; });
    keys->Bind("tab", {});
    Key("m");
    Key("tab");
    EXPECT_EQ(pressed, "tmM");
    EXPECT_FALSE(keys->IsBound("tab"));
}

TEST_F(KeyControllerTest, AKeyBoundOverAnotherGoesOnToItWhenNotTaken) {
    Launch();
    auto* keys = game::KeyController::Instance();
    std::string pressed;
    // Captured by reference, so the same binding can change its answer between the two presses.
    bool take = true;
    keys->Bind("tab", [&pressed] { pressed += "below "; });
    // The returned value decides who else hears the key: true ends it here, false hands it to the
    // binding beneath. The second press therefore adds both words, the upper one first.
    keys->BindOver("tab", [&] {
        pressed += "over ";
        return take;
    });
    Key("tab");
    EXPECT_EQ(pressed, "over ");
    take = false;
    Key("tab");
    EXPECT_EQ(pressed, "over over below ");
}

TEST_F(KeyControllerTest, TheSKeyTogglesTheStageControlsOnlyForTesting) {
    for (bool forTesting : {true, false}) {
        SCOPED_TRACE(forTesting ? "for testing" : "as played");
        Launch(menutest::Items(), forTesting);
        engine::Object& bar = e->CreateObject("TopBar");
        // The list is replaced by this single bar, which starts active, so its state alone shows
        // what the key did.
        screens->uiToToggles = {&bar};
        // For testing the switch starts off while the controls still show: the first press shows them.
        Key("s");
        EXPECT_TRUE(bar.ActiveSelf());
        EXPECT_EQ(screens->isUION, true);
        Key("s");
        // For testing the switch goes from off to on to off, so the bar ends hidden. As played it
        // is on from the start and both presses leave it so.
        EXPECT_EQ(bar.ActiveSelf(), !forTesting) << "the second press hides them, for testing only";
        EXPECT_EQ(screens->isUION, !forTesting);
    }
}

}  // namespace
