// GlobalController: the game's process-wide state (settings flags, login-day
// and rating counters, the screen shown, the current level, the screen set that
// started the run, the portrait screen constants), the developer switch
// ForTesting, the start-up work, and the ad policy facade: every other part of
// the game asks for ads only through it.
//
// The run's values are static members, read and written by name
// (GlobalController::IsSoundOn = true); they live in one record, which
// engine::Services' resets put back to the values a fresh process starts with.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "game/Types.h"
#include "game/services/Singleton.h"

namespace game {

using MissionSuccessEvent = engine::Event<int>;

// The run's global values as a fresh process starts with them; GlobalController
// holds the one live set and names each of them.
struct GlobalRunValues {
    std::string StartSceneName = "Game";
    StageScreen CurrentStage = StageScreen::None;
    int CurrentLevelIndex = 0;
    LevelType CurrentLevelType = LevelType::Main;
    int CurrentLevelSpecialIndex = 0;
    int ReplayingLevel = 0;
    int ReplayCount = 0;
    bool IsSoundOn = false;
    bool IsBgmOn = false;
    bool IsHapticOn = false;
    bool IsRated = false;
    bool IsDailyShown = false;
    int LoginDay = 0;
    int RewardDay = 0;
    bool IsTutDone = false;
};

class GlobalController : public Singleton<GlobalController> {
    QUIV_COMPONENT(GlobalController)
public:
    // ----- screen constants of the portrait layout -----
    static constexpr engine::Vec2 ScreenResolution{1080, 1920};
    static constexpr float StageCameraSize = 5;
    static constexpr engine::Vec2 FixedStageResolution{1080, 1920};

    // ----- the run's values (GlobalRunValues above holds their start values) -----
    static inline GlobalRunValues Run;
    static inline std::string& StartSceneName = Run.StartSceneName;
    static inline StageScreen& CurrentStage = Run.CurrentStage;
    static inline int& CurrentLevelIndex = Run.CurrentLevelIndex;
    static inline LevelType& CurrentLevelType = Run.CurrentLevelType;
    static inline int& CurrentLevelSpecialIndex = Run.CurrentLevelSpecialIndex;
    static inline int& ReplayingLevel = Run.ReplayingLevel;
    static inline int& ReplayCount = Run.ReplayCount;
    static inline bool& IsSoundOn = Run.IsSoundOn;
    static inline bool& IsBgmOn = Run.IsBgmOn;
    static inline bool& IsHapticOn = Run.IsHapticOn;
    static inline bool& IsRated = Run.IsRated;
    static inline bool& IsDailyShown = Run.IsDailyShown;
    static inline int& LoginDay = Run.LoginDay;
    static inline int& RewardDay = Run.RewardDay;
    static inline bool& IsTutDone = Run.IsTutDone;

    static float ScreenRatio();        // screen width / height in pixels
    static engine::Vec2 ScreenSize();  // world size the stage camera shows
    static bool IsRu();                // the device's region is "RU"

    // ----- the instance -----
    bool ForTesting = false;

    void RateGame();
    void ShowLeaderboard();
    void ShareScore(const engine::Event<>* e) { (void)e; }
    void MoreGames() {}
    static void LikePageInstagram(MissionSuccessEvent* e) { if (e) e->Invoke(0); }
    static void FollowTwitter(MissionSuccessEvent* e) { if (e) e->Invoke(1); }
    static void SubscribeYoutube(MissionSuccessEvent* e) { if (e) e->Invoke(2); }
    static void LikePageFacebook(MissionSuccessEvent* e) { if (e) e->Invoke(3); }

    // ----- ad policy facade -----
    void ShowAdsDelay();   // "ShowAds" 20 s from now, then every 23.5 s
    void ShowAds();
    void StopShowAds();
    void ShowInterstitial();
    void ShowBanner();
    void HideBanner();
    // With isShowUI, the screens controller also shows its frame around the MREC.
    void ShowMREC(bool isShowUI);
    void HideMREC();
    // False when no video could go on screen (none loaded, no ad service): the caller may say so.
    bool ShowRewardedVideo(std::function<void()> callback, const std::string& placement);
    bool ShowAOA(std::function<void()> onClose = {});

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override;
    void OnStarted() override;
    void OnApplicationPause(bool paused) override;

private:
    int appOpen = 0;
};

}  // namespace game
