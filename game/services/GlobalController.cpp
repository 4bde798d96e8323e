/*
 * Sets up the run's global values and stands between the game and the ad service. Creation sets
 * the engine limits and the first screen, and the start step then copies the saved level into the
 * run. A request to show an ad stops when ForTesting is on, and otherwise goes to the current
 * AdMediation if there is one. Resuming the app takes the same path to ask for an app-open ad.
 */
#include "game/services/GlobalController.h"

#include "engine/core/Calendar.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Services.h"
#include "engine/sdk/Social.h"
#include "game/services/AdMediation.h"
#include "game/services/DataController.h"
#include "game/services/ScreenEvents.h"

namespace game {

float GlobalController::ScreenRatio() {
    const engine::Vec2 s = engine::Engine::Current().ScreenSize();
    return float(double(s.x) / double(s.y));
}

engine::Vec2 GlobalController::ScreenSize() {
    const engine::Vec2 s = engine::Engine::Current().ScreenSize();
    // The camera size is half the visible height, so the height is 10 world units; a 1080 by 1920
    // screen gives a width of 10 * 1080 / 1920 = 5.625.
    return {2 * StageCameraSize * s.x / s.y, 2 * StageCameraSize};
}

bool GlobalController::IsRu() { return engine::Calendar::Region() == "RU"; }

namespace {
// Assigns into Run rather than replacing it: the static references such as IsSoundOn are bound to
// its members and stay valid.
[[maybe_unused]] const bool runResets = engine::Services::AtReset([] { GlobalController::Run = GlobalRunValues{}; });
}  // namespace

void GlobalController::OnCreated() {
    // A second copy (the splash opened again) leaves the run's values to the live one.
    if (!Register()) return;
    GetEngine().Tweens().SetCapacity(2000);
    GetEngine().GetClock().SetTargetFrameRate(60);
    StartSceneName = "Game";
    CurrentStage = StageScreen::Home;
}

void GlobalController::OnStarted() {
    engine::Log::Info("Country Code: " + engine::Calendar::Region());
    if (auto* data = DataController::Instance()) {
        // Levels count from 1 here: a saved index of 0 or less is raised to 1 in the loaded data
        // too, so both sides agree.
        if (data->Data.LevelIndex <= 0) data->Data.LevelIndex = 1;
        CurrentLevelIndex = data->Data.LevelIndex;
    }
}

void GlobalController::RateGame() {
    IsRated = true;
    engine::Prefs().SetInt("RateGame", 1);
}

void GlobalController::ShowLeaderboard() {
    auto& social = engine::sdk::Social::Get();
    if (social.IsSignedIn()) social.ShowLeaderboard();
}

// ---------------------------------------------------------------- ad policy facade

void GlobalController::ShowAdsDelay() {
    if (ForTesting) return;
    // The name is the handle StopShowAds cancels by, so the two strings must stay the same.
    InvokeRepeating("ShowAds", [this] { ShowAds(); }, 20.0, 23.5);
}

void GlobalController::ShowAds() { ShowInterstitial(); }
void GlobalController::StopShowAds() { CancelInvoke("ShowAds"); }

void GlobalController::ShowInterstitial() {
    if (ForTesting) return;
    if (auto* m = AdMediation::Current()) m->ShowInter();
}

void GlobalController::ShowBanner() {
    if (ForTesting) return;
    if (auto* m = AdMediation::Current()) m->ShowBanner();
}

void GlobalController::HideBanner() {
    if (auto* m = AdMediation::Current()) m->HideBanner();
}

void GlobalController::ShowMREC(bool isShowUI) {
    if (ForTesting) return;
    if (auto* m = AdMediation::Current()) {
        m->ShowMREC();
        // The banner gives way to the MREC; HideMREC swaps them back.
        m->HideBanner();
    }
    if (isShowUI)
        if (auto* screens = ScreenEvents::Current()) screens->MrecShown();
}

void GlobalController::HideMREC() {
    if (ForTesting) return;
    if (auto* m = AdMediation::Current()) {
        m->HideMREC();
        m->ShowBanner();
    }
}

bool GlobalController::ShowRewardedVideo(std::function<void()> callback, const std::string& placement) {
    // Shared ownership lets the event, and the callback in it, outlive this call when the video
    // ends later.
    auto reward = std::make_shared<engine::Event<>>();
    reward->AddListener(std::move(callback));
    if (ForTesting) {
        reward->Invoke();
        return true;
    }
    auto* m = AdMediation::Current();
    if (!m) return false;
    // Asked before the request: a video that goes on screen is no longer "ready".
    const bool ready = m->IsRewardedReady();
    // The request goes out even when nothing was ready, so a false result does not by itself mean
    // it was skipped.
    m->ShowRewarded(reward, placement);
    return ready;
}

bool GlobalController::ShowAOA(std::function<void()> onClose) {
    if (ForTesting) return false;
    auto* m = AdMediation::Current();
    return m && m->ShowAOA(std::move(onClose));
}

void GlobalController::OnApplicationPause(bool paused) {
    appOpen = engine::Prefs().GetInt("AppOpenCount", 0);
    if (!paused) ShowAOA();
}

void GlobalController::ListFields(engine::FieldVisitor& f) {
    f.Value("ForTesting", ForTesting);
    f.Value("appOpen", appOpen);
    f.Value("StartSceneName", StartSceneName);
    f.Enum("CurrentStage", Name(CurrentStage));
    f.Value("CurrentLevelIndex", CurrentLevelIndex);
    f.Enum("CurrentLevelType", Name(CurrentLevelType));
    f.Value("CurrentLevelSpecialIndex", CurrentLevelSpecialIndex);
    f.Value("ReplayingLevel", ReplayingLevel);
    f.Value("ReplayCount", ReplayCount);
    f.Value("IsSoundOn", IsSoundOn);
    f.Value("IsBgmOn", IsBgmOn);
    f.Value("IsHapticOn", IsHapticOn);
    f.Value("IsRated", IsRated);
    f.Value("IsDailyShown", IsDailyShown);
    f.Value("LoginDay", LoginDay);
    f.Value("RewardDay", RewardDay);
    f.Value("IsTutDone", IsTutDone);
    f.Value("StageCameraSize", StageCameraSize);
    f.Value("ScreenRatio", ScreenRatio());
    f.Value("ScreenSize", ScreenSize());
}

}  // namespace game
