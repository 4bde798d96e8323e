// The game by keys alone, off the stage as on it: a player who never touches the
// mouse goes from the splash through the daily bonus, the settings, the shop,
// the level list and the quit question (from a game controller) into a stage,
// drops a beat, records a take, wins and answers the rating dialog; and over
// every panel, Enter on the focused control does what a click on it does.
#include "game/ui/MenuFocus.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/PadKeys.h"
#include "engine/sdk/TestCreative.h"
#include "engine/ui/Toggle.h"
#include "game/services/DataController.h"
#include "game/stage/BeatController.h"
#include "game/takes/MixRecorder.h"
#include "game/ui/PopUp.h"
#include "game/ui/UIRateUs.h"
#include "game/ui/UISettings.h"
#include "tests/game/ui/MenuFixture.h"
#include "tests/kit/GameFixture.h"
#include "tests/kit/TempDir.h"
#include "tests/kit/Until.h"

namespace {
using engine::Object;
using game::GlobalController;
using game::StageScreen;

// Whether the focus frame stands on `o`.
bool Framed(const Object& o) {
    const Object* frame = o.Find("KeyFocus");
    return frame && frame->ActiveInHierarchy();
}

// Every focus frame shown anywhere.
int FramesShown(const engine::Engine& e) {
    int n = 0;
    e.VisitAll([&](Object& o) {
        if (o.Name() == "KeyFocus" && o.ActiveInHierarchy()) ++n;
        return true;
    });
    return n;
}

// ---------------------------------------------------------------- the whole game

class KeyboardOnlyPlayerTest : public kit::GameFixture {
protected:
    void Key(const char* name) {
        e->GetInput().PushKey(name);
        e->Step();
    }
    // What the window host sends for a controller's button.
    void Pad(engine::PadButton button) { Key(std::string(*engine::PadButtonKey(button)).c_str()); }
    game::MenuFocus* Focus() const { return e->FindByType<game::MenuFocus>(); }
    Object* Focused() const { return Focus() ? Focus()->Focused() : nullptr; }
    Object& At(const std::string& path) const {
        Object* o = e->FindByPath("Canvas/" + path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Tab (Shift+Tab when `back`) until the focus is on the control at `path`.
    void TabTo(const std::string& path, bool back = false) {
        Object& target = At(path);
        for (int i = 0; i < 40 && Focused() != &target; ++i) Key(back ? "shift+tab" : "tab");
        ASSERT_EQ(Focused(), &target) << "Tab never reached " << path;
    }
    // Waits until the focus stands, framed, on the control at `path` (a panel's fade, a screen change).
    void FocusComesTo(const std::string& path, double seconds = 2) {
        Object& target = At(path);
        ASSERT_TRUE(kit::StepUntil([&] { return Focused() == &target && Framed(target); }, [&] { e->Step(); },
                                   kit::FramesFor(seconds)))
            << "the focus is on " << (Focused() ? Focused()->Path() : std::string("nothing")) << ", not " << path;
        EXPECT_EQ(FramesShown(*e), 1);
    }
    int Coins() const { return game::DataController::Instance()->Data.Coin; }
};

TEST_F(KeyboardOnlyPlayerTest, FromTheSplashThroughEveryPanelIntoAStageAndBackByKeysAlone) {
    engine::Prefs().DeleteKey("RewardDay");  // a fresh player: the daily bonus comes first
    e->OpenScreenSetNow(game::kFirstScreenSet);
    e->StepFrames(10);
    Key("tab");  // the splash has no control: nothing happens
    WaitForHome();

    // The daily bonus: the first key shows the focus on its claim; Enter claims; later "No, thanks" closes it.
    Key("return");
    FocusComesTo("DailyBonus/Box/Claim");
    const int coins = Coins();
    Key("return");
    EXPECT_GT(Coins(), coins) << "claimed";
    e->AdvanceSeconds(4);  // its skip control fades in
    TabTo("DailyBonus/Box/Skip");
    Key("return");
    FocusComesTo("Home/Theme_0");  // the bonus came by itself: the focus starts on the screen's first control

    // The settings, by arrows: Enter opens them, the focus goes in, Enter flips the music switch.
    for (int i = 0; i < 3; ++i) Key("down");
    ASSERT_EQ(Focused(), &At("Home/Levels"));
    Key("right");
    ASSERT_EQ(Focused(), &At("Home/Settings"));
    Key("return");
    FocusComesTo("Settings/Box/Music");
    auto& music = *At("Settings/Box/Music").GetComponent<engine::Toggle>();
    const bool musicWas = music.IsOn();
    Key("return");
    EXPECT_NE(music.IsOn(), musicWas) << "Enter flips a switch";
    TabTo("Settings/Box/Close");
    Key("return");
    FocusComesTo("Home/Settings");  // back where it came from

    // The shop: buy an outfit with coins, then wear it.
    game::DataController::Instance()->Data.Coin = 1000;
    Key("left");
    Key("left");
    ASSERT_EQ(Focused(), &At("Home/Shop"));
    Key("return");
    FocusComesTo("Shop/Box/Close");
    std::string card;  // the first card a coin price buys
    for (int i = 0; i < 40 && card.empty(); ++i) {
        Key("tab");
        if (Object* f = Focused(); f && f->Name() == "Purchase") card = f->Parent()->Path().substr(std::string("Canvas/").size());
    }
    ASSERT_FALSE(card.empty()) << "no price to pay by keys";
    Key("return");
    EXPECT_LT(Coins(), 1000) << "bought";
    e->AdvanceSeconds(0.5);
    EXPECT_TRUE(At(card + "/Selected").ActiveInHierarchy()) << "and worn";
    ASSERT_NE(Focused(), nullptr);
    EXPECT_TRUE(Focused() == &At(card) || Focused()->IsChildOf(At(card))) << "the focus stays by the price paid";
    // Then back into what was worn before, by its "Use".
    const std::string before = card.substr(0, card.rfind('/')) + "/Card_0";
    TabTo(before + "/Use", true);
    Key("return");
    e->AdvanceSeconds(0.5);
    EXPECT_TRUE(At(before + "/Selected").ActiveInHierarchy()) << "worn again";
    EXPECT_FALSE(At(card + "/Selected").ActiveInHierarchy());
    Key("escape");  // Escape as ever: the shop closes
    FocusComesTo("Home/Shop");

    // The level list opens and closes by keys; the focus reaches a card out of the list's view.
    Key("right");
    Key("return");
    FocusComesTo("LevelSelector/Box/Close");
    for (int i = 0; i < 3; ++i) Key("down");
    ASSERT_NE(Focused(), nullptr);
    EXPECT_TRUE(Focused()->IsChildOf(At("LevelSelector/Box/List")));
    TabTo("LevelSelector/Box/Close", true);
    Key("return");
    FocusComesTo("Home/Levels");

    // The quit question, from a game controller: Start asks, the focus goes to its first answer;
    // the d-pad and A choose No, which keeps the game.
    Pad(engine::PadButton::Start);
    FocusComesTo("PopUp/Box/Yes");
    Pad(engine::PadButton::DpadRight);
    ASSERT_EQ(Focused(), &At("PopUp/Box/No"));
    Pad(engine::PadButton::A);
    FocusComesTo("Home/Levels");
    EXPECT_FALSE(e->QuitRequested());

    // Into a stage: the stage's own keys take over, and home's frame goes.
    TabTo("Home/Theme_0");
    Key("return");
    e->AdvanceSeconds(1.5);
    ASSERT_EQ(GlobalController::CurrentStage, StageScreen::InGame);
    EXPECT_EQ(Focused(), nullptr);
    EXPECT_EQ(FramesShown(*e), 0);
    Key("tab");
    Key("return");  // the first tile onto the first free performer
    auto* beats = game::BeatController::Instance();
    ASSERT_EQ(beats->ListBeatActive().size(), 1u) << "a beat dropped by keys";
    e->AdvanceSeconds(1);
    auto* stageKeys = e->FindByType<game::KeyboardPlay>();
    // Record by keys: Enter starts a take, Enter again ends it with its mix file.
    auto* take = game::MixRecorder::Instance();
    ASSERT_NE(take, nullptr);
    kit::TempDir takes{"keys"};
    take->Folder = takes.path.string();
    Object& record = *stageKeys->GetObject().Find("Record");
    for (int i = 0; i < 30 && stageKeys->Focused() != &record; ++i) Key("tab");
    ASSERT_EQ(stageKeys->Focused(), &record) << "Tab reaches the Record control";
    Key("return");
    EXPECT_TRUE(take->IsRecording());
    e->AdvanceSeconds(1);
    Key("return");
    EXPECT_FALSE(take->IsRecording());
    EXPECT_FALSE(take->LastMix().empty()) << "the take closed with its mix file";
    ASSERT_NE(stageKeys->GetObject().Find("TopBar/Win"), nullptr);
    Object& win = *stageKeys->GetObject().Find("TopBar/Win");
    for (int i = 0; i < 30 && stageKeys->Focused() != &win; ++i) Key("tab");
    ASSERT_EQ(stageKeys->Focused(), &win);
    EXPECT_EQ(FramesShown(*e), 1) << "the stage's frame only";
    Key("return");

    // The win panel: its first control has the focus; Home leads home and to the rating dialog.
    FocusComesTo("ResultWin/Next", 8);
    TabTo("ResultWin/Home");
    Key("return");
    ASSERT_TRUE(kit::StepUntil([&] { return GlobalController::CurrentStage == StageScreen::Home && Focus() &&
                                            Focus()->Controls().size() > 1 &&
                                            Focus()->Controls().front()->IsChildOf(At("RateUs")); },
                               [&] { e->Step(); }, kit::FramesFor(4)))
        << "the rating dialog over home";
    Key("tab");  // a fresh screen set: the first key shows the focus again
    ASSERT_NE(Focused(), nullptr);
    TabTo("RateUs/Box/Close");
    Key("return");
    FocusComesTo("Home/Theme_0");
}

// ---------------------------------------------------------------- Enter as a click, over every panel

// The lines of one text that the other lacks, each way.
std::string Differences(const std::string& keys, const std::string& click) {
    auto lines = [](const std::string& t) {
        std::set<std::string> out;
        std::istringstream in(t);
        for (std::string line; std::getline(in, line);) out.insert(line);
        return out;
    };
    const auto a = lines(keys), b = lines(click);
    std::string out;
    for (const auto& l : a)
        if (!b.contains(l)) out += "  keys only:  " + l + "\n";
    for (const auto& l : b)
        if (!a.contains(l)) out += "  click only: " + l + "\n";
    return out;
}

class EnterAsClickTest : public menutest::MenuFixture {
public:  // the case table's steps reach them
    using MenuFixture::DropNow;
    using MenuFixture::Get;
    using MenuFixture::Human;
    using MenuFixture::Press;
    using MenuFixture::Seconds;
    using MenuFixture::Tile;
    using MenuFixture::flow;

    struct Case {
        const char* name;
        bool bonus;                                  // launched with the day's bonus to claim
        std::function<void(EnterAsClickTest&)> open;  // by code: how it got there is not under test
        std::string control;                         // under the canvas, or under the ad overlay ("AdOverlay/...")
    };
    enum class How { Keys, Click, None };

    // One launch: opened, then the control pressed by Enter after Tab to it (`tabs`: how many keys
    // that took), or by a tap as late, or not at all; what the game holds two seconds later.
    std::string Run(const Case& c, How how, int& tabs) {
        engine::Prefs().DeleteAll();
        if (!c.bonus) engine::Prefs().SetInt("RewardDay", 0);
        Launch();
        mediation.rewarded.clear();
        Data().Data.Coin = 1000;
        c.open(*this);
        Seconds(0.5);
        const double pressedAt = e->GetClock().UnscaledTime();
        Object* control = ControlAt(c.control);
        if (!control) return "no control";
        if (how == How::Keys) {
            auto& focus = *canvas->GetComponent<game::MenuFocus>();
            for (tabs = 0; tabs < 80 && focus.Focused() != control; ++tabs) Key("tab");
            if (focus.Focused() != control) return "Tab never reached it";
            Key("return");
        } else {
            e->StepFrames(tabs);
            if (how == How::Click) Tap(*control);
        }
        while (e->GetClock().UnscaledTime() < pressedAt + 2) e->Step();
        return Outcome();
    }
    Object* ControlAt(const std::string& path) const {
        return path.starts_with("AdOverlay/") ? e->FindByPath(path) : canvas->Find(path);
    }
    void Key(const char* name) {
        e->GetInput().PushKey(name);
        e->Step();
    }
    // What is shown: active, and not in a group faded out.
    static void Visit(const Object& o, std::string& out) {
        if (!o.ActiveInHierarchy() || o.Name() == "KeyFocus") return;  // the keys' own look aside
        if (const auto* g = o.GetComponent<engine::Group>(); g && !(g->Alpha > 0)) return;
        out += o.Path() + "\n";
        for (const Object* child : o.Children()) Visit(*child, out);
    }
    // What a press can change: the screen, the coins, the saved game, what is shown, the videos asked for, a quit.
    std::string Outcome() const {
        std::string out = "screen " + std::to_string(int(GlobalController::CurrentStage)) + ", coins " +
                          std::to_string(game::DataController::Instance()->Data.Coin) + ", videos " +
                          std::to_string(mediation.rewarded.size()) + (e->QuitRequested() ? ", quit" : "") + ", next " +
                          std::to_string(game::MenuFlow::PendingLevel) + (game::MenuFlow::PendingRating ? ", rating" : "") + "\n" +
                          engine::Prefs().ToJson().dump() + "\n";
        for (const char* root : {"Canvas", "AdOverlay"})
            if (Object* r = e->FindByPath(root))
                Visit(*r, out);
        return out;
    }
};

TEST_F(EnterAsClickTest, EnterOnTheFocusedControlDoesWhatAClickDoes) {
    using T = EnterAsClickTest;
    auto shop = [](T& t) { t.Press("Home/Shop"); };
    auto levels = [](T& t) { t.Press("Home/Levels"); };
    auto settings = [](T& t) { t.Press("Home/Settings"); };
    auto rate = [](T& t) { t.template Get<game::UIRateUs>("RateUs").Show(); };
    auto quit = [](T&) { game::MenuFlow::Instance()->Back(); };
    auto won = [](T& t) {
        t.flow->StartGame(0);
        t.Seconds(1);
        t.DropNow(t.Tile(0), t.Human(0));
        t.flow->End(true);
        t.Seconds(4);
    };
    auto ad = [](T&) {
        engine::sdk::ShowFullScreen({.name = "Interstitial", .format = "Interstitial", .closeAfter = 0.2});
    };
    const std::string outfits = "Shop/Box/Page_1/List/Viewport/Content/";
    const Case cases[] = {
        {"daily bonus: claim", true, [](T&) {}, "DailyBonus/Box/Claim"},
        {"daily bonus: no, thanks", true,
         [](T& t) {
             t.Press("DailyBonus/Box/Claim");
             t.Seconds(4);  // offered once the day's claim is made
         },
         "DailyBonus/Box/Skip"},
        {"home: the shop", false, [](T&) {}, "Home/Shop"},
        {"shop: the headsets' tab", false, shop, "Shop/Box/Tab_0"},
        {"shop: buy", false, shop, outfits + "Card_1/Purchase"},
        {"shop: wear", false,
         [outfits](T& t) {
             t.Press("Home/Shop");
             t.Seconds(0.5);
             t.Press(outfits + "Card_1/Purchase");  // bought and worn: the first outfit's "Use" shows
         },
         outfits + "Card_0/Use"},
        {"shop: a video", false, shop, outfits + "Card_2/WatchAds"},
        {"shop: close", false, shop, "Shop/Box/Close"},
        {"level list: play", false, levels, "LevelSelector/Box/List/Viewport/Content/Level_1"},
        {"level list: a locked level's video", false, levels, "LevelSelector/Box/List/Viewport/Content/Level_2/Lock/WatchAds"},
        {"level list: close", false, levels, "LevelSelector/Box/Close"},
        {"settings: a switch", false, settings, "Settings/Box/Vibration"},
        {"settings: OK", false, settings, "Settings/Box/Close"},
        {"rating: five stars", false, rate, "RateUs/Box/Star_5"},
        {"rating: not now", false, rate, "RateUs/Box/Close"},
        {"the quit question: no", false, quit, "PopUp/Box/No"},
        {"the quit question: yes", false, quit, "PopUp/Box/Yes"},
        {"win panel: next", false, won, "ResultWin/Next"},
        {"win panel: home", false, won, "ResultWin/Home"},
        {"a full-screen ad: close", false, ad, "AdOverlay/Interstitial/Close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int tabs = 0;
        const std::string byKeys = Run(c, How::Keys, tabs);
        const std::string byClick = Run(c, How::Click, tabs);
        EXPECT_TRUE(byKeys == byClick) << Differences(byKeys, byClick);
        const std::string unpressed = Run(c, How::None, tabs);
        EXPECT_FALSE(byClick == unpressed) << "the press does something";
    }
}

}  // namespace
