#include "game/ui/MenuFlow.h"

#include "game/services/DataController.h"
#include "game/services/GlobalController.h"
#include "game/stage/BeatController.h"
#include "game/stage/LevelController.h"
#include "game/stage/StageController.h"
#include "game/ui/GameUIController.h"
#include "game/ui/LevelSelectorUI.h"
#include "game/ui/PopUp.h"
#include "game/ui/UIDailyBonus.h"

namespace game {

void MenuFlow::OnStarted() {
    if (auto* ui = GameUIController::Instance()) ui->UpdateShopNoti();
    if (dailyBonus) dailyBonus->CheckAndShow();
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

engine::Routine MenuFlow::CoPlay(int level) {
    GlobalController::CurrentLevelIndex = level;
    auto* levels = LevelController::Instance();
    auto* flow = StageController::Instance();
    if (levels && flow) levels->LoadLevel(level, flow->LevelLimit, true);
    co_await engine::NextFrame();  // the level placed before is gone at the end of that frame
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
    auto open = [&e] { e.OpenScreenSet("Game"); };
    if (ui) ui->ShowLevelBreak(open, 0.3f, 0, false);
    else open();
}

void MenuFlow::Next() {
    PendingLevel = GlobalController::CurrentLevelIndex;
    Reopen();
}

void MenuFlow::Home() {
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
    popUp->SetContent("Leave the stage?\nThe mix stops.");
    popUp->SetCallback([flowRef] { if (flowRef) flowRef->GetBackHome(); });
    popUp->Show();
}

void MenuFlow::ListFields(engine::FieldVisitor& f) {
    f.Ref("dailyBonus", dailyBonus);
    f.Ref("popUp", popUp);
    f.Ref("levelSelector", levelSelector);
    f.Value("PendingLevel", PendingLevel);
    f.Value("PendingRating", PendingRating);
}

}  // namespace game
