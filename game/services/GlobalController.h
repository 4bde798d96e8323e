// GlobalController: the game's process-wide state (settings flags, login-day
// and rating counters, the screen shown, the current level, the screen set that
// started the run, the portrait screen constants), the developer switch
// ForTesting, the start-up work, and the ad policy facade: every other part of
// the game asks for ads only through it.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "game/Types.h"

namespace game {

using MissionSuccessEvent = engine::Event<int>;

class GlobalController : public engine::Component {
    QUIV_COMPONENT(GlobalController)
public:
    static GlobalController* Instance() { return instance.Get(); }
    static void SetInstance(GlobalController* value) { instance = value; }

    // ----- static state of the run -----
    static inline engine::Vec2 ScreenResolution{1080, 1920};
    static inline float StageCameraSize = 5;
    static inline engine::Vec2 FixedStageResolution{1080, 1920};
    static inline std::string StartSceneName = "Game";
    static inline StageScreen CurrentStage = StageScreen::None;
    static inline int CurrentLevelIndex = 0;
    static inline LevelType CurrentLevelType = LevelType::Main;
    static inline int CurrentLevelSpecialIndex = 0;
    static inline int ReplayingLevel = 0;
    static inline int ReplayCount = 0;
    static inline bool IsSoundOn = false;
    static inline bool IsBgmOn = false;
    static inline bool IsHapticOn = false;
    static inline bool IsRated = false;
    static inline bool IsDailyShown = false;
    static inline int LoginDay = 0;
    static inline int RewardDay = 0;
    static inline bool IsTutDone = false;
    // Declared for the layout; no part of the game reads them.
    static inline bool IsMusicOn = false;
    static inline int PlayTimes = 0, TotalLoseTimes = 0, TotalDistance = 0, CurrentLevelInGame = 0,
                      NumLevelsTillSpecial = 0, SpecialLevelGap = 8;

    static float ScreenRatio();              // screen width / height in pixels
    static engine::Vec2 ScreenSize();        // world size the stage camera shows
    static bool IsRu();                      // the device's region is "RU"
    // Back to the values a fresh process starts with (tests run many "processes" in one).
    static void ResetStatics();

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
    void ShowMREC(bool isShowUI);
    void HideMREC();
    void ShowRewardedVideo(std::function<void()> callback, const std::string& placement);
    bool ShowAOA(std::function<void()> onClose = {});
    // The screens controller's frame around the MREC; set by it when it exists.
    static inline std::function<void()> OnShowUIMREC;

    void Describe(engine::Fields& f) const override;

protected:
    void OnCreated() override;
    void OnStarted() override;
    void OnApplicationPause(bool paused) override;

private:
    static inline engine::Ref<GlobalController> instance;
    int appOpen = 0;
};

// Signs the player in to the social leaderboard service at start.
class LeaderboardController : public engine::Component {
    QUIV_COMPONENT(LeaderboardController)
public:
    static LeaderboardController* Instance() { return instance.Get(); }
    std::function<void()> OnDataLoaded;  // no part of the game raises it
    void SignIn(std::function<void()> callback);

protected:
    void OnCreated() override { instance = this; }
    void OnStarted() override { SignIn(nullptr); }

private:
    static inline engine::Ref<LeaderboardController> instance;
};

}  // namespace game
