#include "engine/core/Services.h"
#include "engine/core/Catalogue.h"
#include "game/ui/MenuFlow.h"

#include <functional>

#include "game/ads/MAXAdsController.h"
#include "game/services/DataController.h"
#include "game/services/GlobalController.h"
#include "game/stage/BeatController.h"
#include "game/stage/KeyboardPlay.h"
#include "game/stage/LevelController.h"
#include "game/stage/StageController.h"
#include "game/ui/GameUIController.h"
#include "game/ui/LevelSelectorUI.h"
#include "game/ui/PopUp.h"
#include "game/ui/Shop.h"
#include "game/ui/UIDailyBonus.h"
#include "game/ui/UIRateUs.h"
#include "game/ui/UISettings.h"
#include "game/widgets/KeyController.h"

namespace game {
namespace {
[[maybe_unused]] const bool pendingResets = engine::Services::AtReset([] {
    MenuFlow::PendingLevel = 0;
    MenuFlow::PendingRating = false;
});

// The keys every screen knows.
const struct {
    const char* key;
    void (*action)();
} kScreenKeys[] = {
    {"escape", [] { if (auto* menu = MenuFlow::Instance()) menu->Back(); }},
    // The developer's switch for clean captures, as the stage's "UI" button; asked at each press, so it
    // follows the global state whenever that was made.
    {"s", [] {
         const auto* global = GlobalController::Instance();
         if (global && global->ForTesting)
             if (auto* ui = GameUIController::Instance()) ui->ToggleUI();
     }},
};

}  // namespace

void MenuFlow::OnCreated() {
    if (!Register()) return;
    if (auto* keys = KeyController::Instance())
        for (const auto& k : kScreenKeys) keys->Bind(k.key, k.action);
}

void MenuFlow::OnStarted() {
    if (auto* ui = GameUIController::Instance()) ui->UpdateShopNoti();
    if (dailyBonus) dailyBonus->CheckAndShow();
    // Copied and cleared before playing, because PlayLevel may set PendingLevel again to ask for
    // another reopening; clearing it afterwards would lose that request.
    const int pending = PendingLevel;
    PendingLevel = 0;
    if (pending > 0) PlayLevel(pending);
    if (PendingRating) {
        PendingRating = false;
        if (auto* ui = GameUIController::Instance()) ui->ShowRateUs({}, {});
    }
}

void MenuFlow::OnLateFrame() {
    auto* ui = GameUIController::Instance();
    const auto* data = DataController::Instance();
    engine::Label* label = ui ? ui->txtCoin.Get() : nullptr;
    // A tween on the label means a coin count is running, and writing the balance now would
    // overwrite its in-between numbers.
    if (!label || !data || GetEngine().Tweens().IsTweening(label->GetObject())) return;
    label->Text = std::to_string(data->Data.Coin);
}

void MenuFlow::PlayLevel(int level) {
    const auto* flow = StageController::Instance();
    if (!flow) return;
    if (flow->IsOver()) {  // this stage flow has ended its level: a fresh one plays the next
        PendingLevel = level;
        Reopen();
        return;
    }
    StartRoutine(CoPlay(level));
}

// Loads the level, waits a frame, then sets it up and starts the stage. The controllers are looked
// up again after the wait because pointers taken before it may no longer be valid.
engine::Routine MenuFlow::CoPlay(int level) {
    GlobalController::CurrentLevelIndex = level;
    auto* levels = LevelController::Instance();
    auto* flow = StageController::Instance();
    if (levels && flow) levels->LoadLevel(level, flow->LevelLimit, true);
    co_await engine::NextFrame();  // the level placed before is gone at the end of that frame
    // Theme 0 is the fallback, both for a placed level that is not a StageLevel and for a theme
    // outside the beat list. With 4 themes, valid values are 0 to 3, so 6 becomes 0.
    int theme = 0;
    if ((levels = LevelController::Instance())) {
        levels->SetUpLevel();
        if (auto* placed = dynamic_cast<StageLevel*>(levels->Level.Get())) theme = placed->Theme;
    }
    if (auto* ui = GameUIController::Instance()) ui->HideLevelSelector();
    const auto* beats = BeatController::Instance();
    if (beats && (theme < 0 || size_t(theme) >= beats->listThemeBeats.size())) theme = 0;
    if (auto* f = StageController::Instance()) f->StartGame(theme);
}

void MenuFlow::Reopen() {
    auto* ui = GameUIController::Instance();
    engine::Engine& e = GetEngine();
    // Captures the engine and not this, so the callback does not depend on this component still
    // existing when it runs.
    auto open = [&e] { e.OpenScreenSet("Game"); };
    if (ui) ui->ShowLevelBreak(open, 0.3f, 0, false);
    else open();
}

void MenuFlow::Next() {
    PendingLevel = GlobalController::CurrentLevelIndex;
    Reopen();
}

void MenuFlow::Home() {
    // Assigned in either case, so an offer left from earlier is withdrawn when the conditions no
    // longer hold.
    const auto* flow = StageController::Instance();
    // Offered after a win, where the screens controller shows the dialog on the way home.
    PendingRating = flow && flow->IsOver() && !GlobalController::IsRated;
    Reopen();
}

void MenuFlow::AskBackHome() {
    auto* flow = StageController::Instance();
    if (!flow) return;
    const auto* beats = BeatController::Instance();
    if (!popUp || !beats || beats->ListBeatActive().empty()) {
        flow->GetBackHome();
        return;
    }
    engine::Ref<StageController> flowRef = flow;
    popUp->SetContent(engine::Tr("Leave the stage?\nThe mix stops."));
    popUp->SetCallback([flowRef] { if (flowRef) flowRef->GetBackHome(); });
    popUp->Show();
}

namespace {

bool Takes(const engine::Ref<engine::Group>& g) { return g && g->GetObject().ActiveInHierarchy() && g->TakesInput(); }

// How a panel stands to the back key: hidden, on its way in or out, or open.
enum class Panel { Closed, Busy, Open };

// The order of the tests matters. A panel just starting to fade in still has alpha 0, so the tween
// is checked first and gives Busy, not Closed. A visible panel that takes no input or may not be
// closed yet is Busy too, which makes Back wait and not reach past it.
Panel StateOf(const engine::Group* g, bool closable = true) {
    if (!g || !g->GetObject().ActiveInHierarchy()) return Panel::Closed;
    if (g->GetEngine().Tweens().IsTweening(g->GetObject())) return Panel::Busy;  // fading in or out
    if (!(g->Alpha > 0)) return Panel::Closed;
    return g->TakesInput() && closable ? Panel::Open : Panel::Busy;
}

struct PanelEntry {
    std::function<Panel()> state;
    std::function<void()> close;
};

// Topmost first: the order the panels are drawn in, reversed. Each closes as its own control does.
std::vector<PanelEntry> PanelsOf(MenuFlow& m, GameUIController* ui) {
    return {
        {[&m] { return m.popUp && m.popUp->IsOpen() ? StateOf(m.popUp->content.Get()) : Panel::Closed; }, [&m] { m.popUp->Hide(); }},
        {[&m] { return m.rateUs ? StateOf(m.rateUs->canvas.Get()) : Panel::Closed; }, [&m] { m.rateUs->Close(false); }},
        {[&m] { return m.settings ? StateOf(m.settings->canvas.Get()) : Panel::Closed; }, [&m] { m.settings->Hide(); }},
        {[&m] { return m.levelSelector ? StateOf(m.levelSelector->canvasGroup.Get()) : Panel::Closed; },
         [ui] { if (ui) ui->HideLevelSelector(); }},
        // Its skip control closes it, once that is offered: the day's claim comes first.
        {[&m] { return m.dailyBonus ? StateOf(m.dailyBonus->canvas.Get(), Takes(m.dailyBonus->btnSkip)) : Panel::Closed; },
         [&m] { m.dailyBonus->Hide(); }},
        {[&m] { return m.shop ? StateOf(m.shop->canvasGroup.Get()) : Panel::Closed; }, [&m] { m.shop->Hide(); }},
    };
}

}  // namespace

void MenuFlow::CloseAll() {
    for (const PanelEntry& panel : PanelsOf(*this, GameUIController::Instance()))
        if (panel.state() != Panel::Closed) panel.close();
}

void MenuFlow::Back() {
    auto* ui = GameUIController::Instance();
    if (ui) {
        if (ui->cover && ui->cover->GetObject().ActiveInHierarchy() && ui->cover->RaycastTarget) return;  // a screen change
        if (ui->PopUpAds && ui->PopUpAds->GetObject().ActiveInHierarchy()) return;                          // the ad countdown
    }
    if (const auto* ads = MAXAdsController::Instance(); ads && ads->IsShowingFullscreenAds()) return;

    const std::vector<PanelEntry> panels = PanelsOf(*this, ui);
    for (const auto& panel : panels) {
        const Panel state = panel.state();
        if (state == Panel::Busy) return;
        if (state == Panel::Open) {
            panel.close();
            return;
        }
    }

    // The stage's key list (F1) is the topmost thing on the stage.
    if (auto* keys = GetEngine().FindByType<KeyboardPlay>(); keys && keys->HelpShown()) {
        keys->ShowHelp(false);
        return;
    }
    auto* flow = StageController::Instance();
    if (GlobalController::CurrentStage == StageScreen::InGame && flow) {
        if (!flow->IsOver()) AskBackHome();
        else if (ui && (Takes(ui->resultWin) || Takes(ui->resultFail))) Home();  // what the panels' "Home" does
        return;
    }
    if (GlobalController::CurrentStage == StageScreen::Home) AskQuit();
}

void MenuFlow::AskQuit() {
    if (!popUp) return;
    popUp->SetContent(engine::Tr("Quit Quiv?"));
    popUp->SetCallback([] {
        if (auto* e = engine::Engine::CurrentOrNull()) e->RequestQuit();
    });
    popUp->Show();
}

void MenuFlow::ListFields(engine::FieldVisitor& f) {
    f.Ref("dailyBonus", dailyBonus);
    f.Ref("popUp", popUp);
    f.Ref("levelSelector", levelSelector);
    f.Ref("shop", shop);
    f.Ref("settings", settings);
    f.Ref("rateUs", rateUs);
    f.Value("PendingLevel", PendingLevel);
    f.Value("PendingRating", PendingRating);
}

}  // namespace game
