// GameUIController: the screen-level UI of the main screen set — which screen
// group (home, stage) is shown and takes input, the full-screen level-break
// cover that hides screen changes, the animated coin label, the results panel
// and confetti, the shop badge, the 4 s countdown before an interstitial, and
// the frame around the medium-rectangle ad. It is what the rooms below report
// to (ScreenEvents): the one that holds the place listens while it lives.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Group.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/ParticleEffect.h"
#include "game/services/ScreenEvents.h"
#include "game/services/Singleton.h"

namespace game {

class UIRateUs;
class UIDailyBonus;
class LevelSelectorUI;

class GameUIController : public Singleton<GameUIController>, public ScreenEvents {
    QUIV_COMPONENT(GameUIController)
public:
    std::vector<engine::Ref<engine::Canvas>> canvasScalers;
    engine::Ref<engine::Image> cover;
    engine::Ref<UIRateUs> rateUI;
    engine::Ref<engine::Object> btnToggleUI;
    std::vector<engine::Ref<engine::Object>> uiToToggles;
    engine::Ref<engine::Object> shopNoti;
    engine::Ref<engine::Group> startUI;
    std::vector<engine::Ref<engine::Label>> txtProgress;
    engine::Ref<engine::Label> txtCoin;
    engine::Ref<engine::Group> inGameUI;
    engine::Ref<UIDailyBonus> uiDailyBonus;
    engine::Ref<engine::Image> resultCover;
    engine::Ref<engine::Group> resultWin, resultFail;
    engine::Ref<engine::ParticleEffect> eVictory;  // the win's confetti: the last one thrown
    std::string victoryPrefab;                      // a template with a ParticleRecycler: one fresh effect per win
    engine::Ref<engine::Object> victoryParent;      // where those effects are thrown
    engine::Ref<engine::Group> settingUI;
    engine::Ref<engine::Image> PopUpAds;
    engine::Ref<engine::Label> PopUpAdsTxt;
    bool isUION = true;
    engine::Ref<LevelSelectorUI> levelSelectorUI;
    engine::Ref<engine::Image> UIMREC;

    // The screen is narrower than 9:16.
    static bool IsUIMatchWidth();

    void SwitchStageUI();
    void ShowInGameUI(int level) { (void)level; SwitchStageUI(); }
    void ShowLevelBreak(std::function<void()> callback, float duration, float delay, bool hideCover);
    void ShowPopUpAds(std::function<void()> callback);
    engine::Routine CoShowPopUpAds(std::function<void()> callback);
    void UpdateCoin(engine::Label* label, int previousValue, int value, float duration, std::function<void()> callback = {});
    void UpdateShopNoti();
    void UpdateLevelProgress(float progress) { (void)progress; }
    void ShowConfetti();
    void ShowGameEnd(bool win);
    void SetEndResultLabelActive(bool win, bool isActive);
    void ShowRateUs(std::function<void()> onClose, std::function<void()> onRatePositive);
    void ToggleSound(bool isOn);
    void ShowLevelSelector();
    void HideLevelSelector();
    void ShowUIMREC();
    void HideUIMREC();
    void ToggleUI();

    // ----- what the rooms below report (ScreenEvents) -----
    void StageScreenChanged() override { SwitchStageUI(); }
    void ScreenChangeComing(std::function<void()> change) override { ShowLevelBreak(std::move(change), 0.3f, 0, false); }
    void ThemeFailed(const std::string& file) override;
    void LevelWon() override { ShowConfetti(); }
    void LevelEnded(bool win) override { ShowGameEnd(win); }
    void InterstitialComing(std::function<void()> show) override { ShowPopUpAds(std::move(show)); }
    void MrecShown() override { ShowUIMREC(); }
    void ReplayStarting() override;

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override;
    void OnDestroyed() override;
    void OnFrame() override;

public:
    // Each canvas matches the width when the screen is narrower than its reference, else the height.
    void MatchCanvases();

private:
    engine::Vec2 matchedScreen;  // the screen size the canvases were matched for
};

}  // namespace game
