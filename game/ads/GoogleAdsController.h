// GoogleAdsController: the optional direct ad-network controller. It keeps
// one app-open ad loaded outside the "RU" region (for the layout to show: the
// game shows app-open ads in "RU" only, through mediation), one interstitial loaded as
// the fallback the mediation controller shows when its own fails to display,
// native ads for four slots (general, level selector, special-level pop-up,
// special-level selector) for NativeAdsObject views, a collapsible banner
// and a handler for the network's consent form.
//
// Threads: the SDK calls back on a worker thread. Those handlers only call
// the SDK, log, and store what arrived (under `mutex`) or raise a flag; the
// every-frame hand-off on the main thread fills the general slot's view and
// runs the app-open close action. Views are filled through the Parse*
// operations on the main thread.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Calendar.h"
#include "engine/sdk/AdNetwork.h"
#include "game/ads/NativeAdsObject.h"
#include "game/services/Singleton.h"

namespace game {

class GoogleAdsController : public Singleton<GoogleAdsController> {
    QUIV_COMPONENT(GoogleAdsController)
public:
    GoogleAdsController() = default;
    GoogleAdsController(const GoogleAdsController&) = delete;

    std::string app_id;
    std::string aoa_unit_id;
    std::string collap_ad_unit_id;
    std::string inter_unit_id;
    std::string native_unit_id;
    bool OverrideAOARemoteSetting = false;
    bool AOAEnable = false;
    std::shared_ptr<engine::sdk::FullScreenAd> aoaAd;
    std::atomic<bool> IsInitialized{false};
    std::atomic<bool> isShowingAOAAd{false};
    engine::DateTime loadTime;
    bool ShowConsentForm = false;
    int CollapAdsLevels = 3;
    std::shared_ptr<engine::sdk::NativeAd> nativeAd, nativeAdForLevelSelector, nativeAdForSpecialLevelPopup,
        nativeAdForSpecialLevelSelector;
    engine::Ref<engine::Object> icon;
    std::atomic<bool> nativeAdLoaded{false};
    engine::Ref<NativeAdsObject> nao;
    std::shared_ptr<engine::sdk::FullScreenAd> _interstitialAd;
    std::function<void()> onAOADismissed;

    bool IsAOAAdAvailable() const;

    void Init();
    void ShowInterstitialAd();
    bool ShowAOAAdIfAvailable(std::function<void()> onClose);
    void LoadAOA();
    void LoadInterstitialAd();
    void LoadBannerAd(bool isCollapsible);
    void RequestNativeAd();
    void RequestNativeAdForLevelSelector();
    void RequestNativeAdForSpecialLevelPopup();
    void RequestNativeAdForSpecialLevelSelector();
    void ParseNativeAdsObject(NativeAdsObject* view);
    void ParseNativeAdToLevelSelector(NativeAdsObject* nativeAdsObject);
    void ParseNativeAdToSpecialLevelPopup(NativeAdsObject* nativeAdsObject);
    void ParseNativeAdToSpecialLevelSelector(NativeAdsObject* nativeAdsObject);
    void ParseNativeAdTo(NativeAdsObject* nativeAdsObject);
    void OnConsentInfoUpdated(const std::optional<std::string>& consentError);

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override;
    void OnFrame() override;

private:
    enum Slot { General, LevelSelector, SpecialPopup, SpecialSelector };
    void OnInit();
    void Request(Slot slot);
    void HandTo(Slot slot, NativeAdsObject* view);
    std::shared_ptr<engine::sdk::NativeAd>& SlotAd(Slot slot);
    void OnAOAClosed();

    mutable std::mutex mutex;           // the ads above, written by the SDK's worker
    bool forTesting = false;            // read once at start: the worker must not reach other components
    std::atomic<bool> aoaClosedPending{false};  // the close action waits for the main thread
    // Cleared when this component goes: an answer the SDK still delivers afterwards finds nobody.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    template <class F>
    auto Guarded(F fn) {
        return [alive = alive, fn = std::move(fn)](auto&&... args) {
            if (*alive) fn(std::forward<decltype(args)>(args)...);
        };
    }

protected:
    void OnDestroyed() override {
        *alive = false;
        Singleton::OnDestroyed();
    }
};

}  // namespace game
