// MAXAdsController: drives the ad mediation SDK. It starts the SDK, decides
// from the consent answer whether ad formats are set up, keeps one
// interstitial, one rewarded video, a banner, a medium rectangle and (in the
// "RU" region) an app-open ad loaded, paces interstitials (a minimum interval
// from the moment one went on screen, and the second-request rule), runs the
// countdown before each, retries failed loads after 2, 4, 8, 16, 32, then 64 s,
// raises the full-screen flags that keep app-open ads away, and reports ad
// events and revenue to analytics and attribution. It starts those two
// controllers once the SDK is ready. The ad facade of GlobalController is the
// only caller of its show operations; it is what AdMediation::Current() gives.
//
// Main thread: the mediation SDK delivers its callbacks there.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/sdk/Mediation.h"
#include "game/services/AdMediation.h"
#include "game/services/Singleton.h"

namespace game {

class MAXAdsController : public Singleton<MAXAdsController>, public AdMediation {
    QUIV_COMPONENT(MAXAdsController)
public:
    std::string sdkKey;
    std::string adUnitIdBanner;
    std::string adUnitIdInter;
    std::string adUnitIdReward;
    std::string adUnitIdMREC;
    bool UseAOA = false;
    std::string adUnitIdAOA;
    float TimeShowAds = 20;
    int interShowTime = 0;
    int retryAttemptInter = 0;
    int retryAttemptReward = 0;
    std::shared_ptr<engine::Event<>> onRewarded;
    float lastTimeShowAd = 0;
    std::function<void()> onAOADismissed;
    bool isShowingAOA = false;
    bool isMRECAdReady = false;
    float adHiddenDelay = 3;
    bool isInterShowing = false;
    bool isRewardShowing = false;

    // ----- what the facade forwards -----
    void ShowInter() override;
    void ShowRewarded(std::shared_ptr<engine::Event<>> callback, const std::string& placement) override;
    bool ShowAOA(std::function<void()> onClose) override;
    void ShowBanner() override;
    void HideBanner() override;
    void ShowMREC() override;
    void HideMREC() override;

    bool IsRewardReady() const;
    bool IsRewardedReady() const override { return IsRewardReady(); }
    bool IsShowingFullscreenAds() const { return isRewardShowing || isInterShowing; }
    void LoadAndShowCmpFlow();
    void LoadInterstitial();
    void LoadRewardedAd();

    // 2^min(6, n) seconds for the n-th consecutive failure.
    static double RetryDelay(int failures);

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override;
    void OnStarted() override;
    void OnDestroyed() override;

private:
    void OnSdkInitialized(const engine::sdk::SdkConfiguration& configuration);
    void LoadAdFormats();
    void RegisterInterstitialCallbacks();
    void RegisterRewardedCallbacks();
    void RegisterMrecCallbacks();
    void OnAdRevenuePaid(const std::string& unit, const engine::sdk::AdInfo& info);
    engine::Routine HideFlagAfterDelay(bool MAXAdsController::*flag);
    // Each full-screen format owns one pending lowering of its flag: the next ad of the format cancels it.
    void RaiseFlag(bool MAXAdsController::*flag);
    void LowerFlagLater(bool MAXAdsController::*flag);  // adHiddenDelay after its ad closed
    int& PendingLowering(bool MAXAdsController::*flag);
    int interLowering = -1, rewardLowering = -1;  // routine ids, -1 when none waits
    static float GameClock();
    bool ForTestingOn() const;
    std::string countryCode;  // of the SDK's configuration
};

}  // namespace game
