#include "game/services/GlobalController.h"

#include "engine/core/Calendar.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/sdk/Social.h"
#include "game/ads/AdMediation.h"
#include "game/services/DataController.h"

namespace game {

float GlobalController::ScreenRatio() {
    const engine::Vec2 s = engine::Engine::Current().ScreenSize();
    return float(double(s.x) / double(s.y));
}

engine::Vec2 GlobalController::ScreenSize() {
    const engine::Vec2 s = engine::Engine::Current().ScreenSize();
    return {2 * StageCameraSize * s.x / s.y, 2 * StageCameraSize};
}

bool GlobalController::IsRu() { return engine::Calendar::Region() == "RU"; }

void GlobalController::ResetStatics() {
    instance.Reset();
    ScreenResolution = {1080, 1920};
    StageCameraSize = 5;
    FixedStageResolution = {1080, 1920};
    StartSceneName = "Game";
    CurrentStage = StageScreen::None;
    CurrentLevelIndex = 0;
    CurrentLevelType = LevelType::Main;
    CurrentLevelSpecialIndex = ReplayingLevel = ReplayCount = 0;
    IsSoundOn = IsBgmOn = IsHapticOn = IsRated = IsDailyShown = IsTutDone = IsMusicOn = false;
    LoginDay = RewardDay = 0;
    PlayTimes = TotalLoseTimes = TotalDistance = CurrentLevelInGame = NumLevelsTillSpecial = 0;
    SpecialLevelGap = 8;
}

void GlobalController::OnCreated() {
    instance = this;
    GetEngine().Tweens().SetCapacity(2000);
    GetEngine().GetClock().SetTargetFrameRate(60);
    StartSceneName = "Game";
    CurrentStage = StageScreen::Home;
}

void GlobalController::OnStarted() {
    engine::Log::Info("Country Code: " + engine::Calendar::Region());
    if (auto* data = DataController::Instance()) {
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
        m->HideBanner();
    }
    if (isShowUI && OnShowUIMREC) OnShowUIMREC();
}

void GlobalController::HideMREC() {
    if (ForTesting) return;
    if (auto* m = AdMediation::Current()) {
        m->HideMREC();
        m->ShowBanner();
    }
}

void GlobalController::ShowRewardedVideo(std::function<void()> callback, const std::string& placement) {
    auto reward = std::make_shared<engine::Event<>>();
    reward->AddListener(std::move(callback));
    if (ForTesting) {
        reward->Invoke();
        return;
    }
    if (auto* m = AdMediation::Current()) m->ShowRewarded(reward, placement);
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

void GlobalController::Describe(engine::Fields& f) const {
    f.Add("ForTesting", ForTesting);
    f.Add("appOpen", appOpen);
    f.Add("StartSceneName", StartSceneName);
    f.AddEnum("CurrentStage", Name(CurrentStage));
    f.Add("CurrentLevelIndex", CurrentLevelIndex);
    f.AddEnum("CurrentLevelType", Name(CurrentLevelType));
    f.Add("CurrentLevelSpecialIndex", CurrentLevelSpecialIndex);
    f.Add("ReplayingLevel", ReplayingLevel);
    f.Add("ReplayCount", ReplayCount);
    f.Add("IsSoundOn", IsSoundOn);
    f.Add("IsBgmOn", IsBgmOn);
    f.Add("IsHapticOn", IsHapticOn);
    f.Add("IsRated", IsRated);
    f.Add("IsDailyShown", IsDailyShown);
    f.Add("LoginDay", LoginDay);
    f.Add("RewardDay", RewardDay);
    f.Add("IsTutDone", IsTutDone);
    f.Add("StageCameraSize", StageCameraSize);
    f.Add("ScreenRatio", ScreenRatio());
    const engine::Vec2 size = ScreenSize();
    f.Add("ScreenSize", std::vector<float>{size.x, size.y});
}

void LeaderboardController::SignIn(std::function<void()> callback) {
    engine::sdk::Social::Get().Authenticate([callback](bool ok) {
        if (!ok) return;
        if (callback) callback();
        engine::Prefs().SetInt("Logged", 1);
    });
}

}  // namespace game
