/*
 * Loads ads from the direct network ahead of time, keeps them until a screen wants them, and
 * replaces them after use. Start-up settles the region and test settings, then initializes the
 * SDK, whose answer sets off the first round of loads. Load callbacks store their ads under the
 * mutex; the showing and hand-over methods copy or take a pointer under the same mutex and release
 * it before they call the ad or the view. Two atomic flags carry work over to OnFrame: a closed
 * app-open ad and a newly arrived general native ad.
 */
#include "game/ads/GoogleAdsController.h"

#include "engine/core/Log.h"
#include "game/ads/MAXAdsController.h"
#include "game/services/GlobalController.h"

namespace game {
namespace sdk = engine::sdk;

void GoogleAdsController::OnStarted() {
    if (Instance() != this) return;  // a second splash's copy, on its way out
    // Both settings must be in place before Init, because its callback may run OnInit on a worker
    // thread, which reads them. With no GlobalController the test setting is false.
    AOAEnable = !GlobalController::IsRu();
    const auto* global = GlobalController::Instance();
    forTesting = global && global->ForTesting;
    Init();
}

void GoogleAdsController::Init() {
    engine::Log::Info("Google Ads initializing...");
    sdk::AdNetwork::Get().Initialize(Guarded([this] { OnInit(); }));
}

// In test mode the four native requests return at once, while the interstitial load still goes
// out.
void GoogleAdsController::OnInit() {
    engine::Log::Info(std::string("Google Ads init. AOA is ") + (AOAEnable ? "enabled" : "disabled") + " on RemoteConfig.");
    IsInitialized = true;
    if (AOAEnable) LoadAOA();
    LoadInterstitialAd();
    RequestNativeAd();
    RequestNativeAdForLevelSelector();
    RequestNativeAdForSpecialLevelPopup();
    RequestNativeAdForSpecialLevelSelector();
}

bool GoogleAdsController::IsAOAAdAvailable() const {
    std::lock_guard lock(mutex);
    return bool(aoaAd);
}

// ---------------------------------------------------------------- app-open

void GoogleAdsController::LoadAOA() {
    engine::Log::Info("Google Ads: Loading AOA...");
    sdk::AdNetwork::Get().LoadAppOpenAd(aoa_unit_id, {}, Guarded([this](std::shared_ptr<sdk::FullScreenAd> ad, std::optional<sdk::AdError> error) {
        // Either sign of failure ends the load and leaves the stored ad as it was. The ad can be
        // null without an error object, hence the check before reading the message.
        if (error || !ad) {
            engine::Log::Error("Failed to load the AOA. (reason: " + (error ? error->Message : std::string()) + ")");
            return;
        }
        std::lock_guard lock(mutex);
        aoaAd = ad;
        loadTime = engine::DateTime::FromSecondsSinceEpoch(engine::Calendar::Now().SecondsSinceEpoch());
    }));
}

// Returns true once the ad has been told to show, with onClose stored for later. On false, onClose
// is neither stored nor called, so the caller must carry on by itself.
bool GoogleAdsController::ShowAOAAdIfAvailable(std::function<void()> onClose) {
    std::shared_ptr<sdk::FullScreenAd> ad;
    {
        // The lock covers only the copy. The handlers below take the same non-recursive mutex, so
        // holding it across Show would deadlock if one ran inside that call.
        std::lock_guard lock(mutex);
        ad = aoaAd;
    }
    if (forTesting || !ad || isShowingAOAAd || !AOAEnable) return false;
    if (auto* max = MAXAdsController::Instance(); max && max->IsShowingFullscreenAds()) return false;
    onAOADismissed = std::move(onClose);
    ad->OnAdFullScreenContentClosed = Guarded([this] {
        engine::Log::Info("Closed app open ad");
        {
            std::lock_guard lock(mutex);
            // A shown ad is spent: it leaves the slot before LoadAOA asks for the next one, so
            // IsAOAAdAvailable reports false in between.
            aoaAd.reset();
        }
        isShowingAOAAd = false;
        LoadAOA();
        // The close action belongs to the game's components: it runs on the main thread's next frame.
        aoaClosedPending = true;
    });
    ad->OnAdFullScreenContentFailed = Guarded([this](const sdk::AdError& error) {
        engine::Log::Info("Failed to present the ad (reason: " + error.Message + ")");
        {
            std::lock_guard lock(mutex);
            aoaAd.reset();
        }
        isShowingAOAAd = false;
        LoadAOA();
    });
    ad->OnAdFullScreenContentOpened = Guarded([this] {
        engine::Log::Info("Displayed app open ad");
        isShowingAOAAd = true;
    });
    ad->OnAdImpressionRecorded = [] { engine::Log::Info("Recorded ad impression"); };
    ad->OnAdPaid = [](const sdk::AdValue& v) {
        engine::Log::Info("Received paid event. (currency: " + v.CurrencyCode + ", value: " + std::to_string(v.Value));
    };
    // Set before Show, so that a failure reported at once can clear it. Set afterwards, it would
    // overwrite that and keep refusing later app-open ads.
    isShowingAOAAd = true;
    ad->Show();
    return true;
}

void GoogleAdsController::OnAOAClosed() {
    // Calls a copy, so the action may itself show another app-open ad and replace onAOADismissed
    // without destroying the function that is running.
    if (auto close = onAOADismissed) close();
}

// ---------------------------------------------------------------- fallback interstitial

void GoogleAdsController::LoadInterstitialAd() {
    {
        // The previous ad is destroyed before a new one is requested. The closed and failed
        // handlers come back through here, so this is also where a used ad is disposed of.
        std::lock_guard lock(mutex);
        if (_interstitialAd) {
            _interstitialAd->Destroy();
            _interstitialAd.reset();
        }
    }
    engine::Log::Info("Loading the interstitial ad.");
    sdk::AdNetwork::Get().LoadInterstitialAd(inter_unit_id, {}, Guarded([this](std::shared_ptr<sdk::FullScreenAd> ad, std::optional<sdk::AdError> error) {
        if (error || !ad) {
            engine::Log::Error("interstitial ad failed to load an ad with error : " + (error ? error->ToString() : std::string()));
            return;
        }
        engine::Log::Info("Interstitial ad loaded with response : " + ad->GetResponseInfo());
        ad->OnAdPaid = [](const sdk::AdValue& v) {
            engine::Log::Info("Interstitial ad paid " + std::to_string(v.Value) + " " + v.CurrencyCode + ".");
        };
        ad->OnAdImpressionRecorded = [] { engine::Log::Info("Interstitial ad recorded an impression."); };
        ad->OnAdClicked = [] { engine::Log::Info("Interstitial ad was clicked."); };
        ad->OnAdFullScreenContentOpened = [] { engine::Log::Info("Interstitial ad full screen content opened."); };
        ad->OnAdFullScreenContentClosed = Guarded([this] {
            engine::Log::Info("Interstitial ad full screen content closed.");
            LoadInterstitialAd();
        });
        ad->OnAdFullScreenContentFailed = Guarded([this](const sdk::AdError& e) {
            engine::Log::Error("Interstitial ad failed to open full screen content with error : " + e.ToString());
            LoadInterstitialAd();
        });
        // The ad is published last, with its handlers attached; stored earlier, it could be shown
        // by the main thread before the closed handler that reloads it was in place.
        std::lock_guard lock(mutex);
        _interstitialAd = ad;
    }));
}

void GoogleAdsController::ShowInterstitialAd() {
    std::shared_ptr<sdk::FullScreenAd> ad;
    {
        std::lock_guard lock(mutex);
        // The local copy keeps the ad alive through Show even if a load on the worker thread
        // empties the slot meanwhile.
        ad = _interstitialAd;
    }
    if (ad && ad->CanShowAd()) {
        engine::Log::Info("Showing interstitial ad.");
        ad->Show();
    } else {
        engine::Log::Error("Interstitial ad is not ready yet.");
    }
}

// ---------------------------------------------------------------- banner

void GoogleAdsController::LoadBannerAd(bool isCollapsible) {
    sdk::AdRequest request;
    // This extra is what asks the network for a collapsible banner; without it the same ad unit is
    // requested as an ordinary one.
    if (isCollapsible) request.Extras["collapsible"] = "bottom";
    sdk::AdNetwork::Get().LoadBanner(collap_ad_unit_id, request);
}

// ---------------------------------------------------------------- native

std::shared_ptr<sdk::NativeAd>& GoogleAdsController::SlotAd(Slot slot) {
    // Returns a reference so that callers can test, replace or empty the slot in place; they must
    // hold the mutex for as long as they use it.
    switch (slot) {
        case General: return nativeAd;
        case LevelSelector: return nativeAdForLevelSelector;
        case SpecialPopup: return nativeAdForSpecialLevelPopup;
        default: return nativeAdForSpecialLevelSelector;
    }
}

void GoogleAdsController::Request(Slot slot) {
    // Both tables are indexed by Slot, so their order must follow the enum: General,
    // LevelSelector, SpecialPopup, SpecialSelector.
    static const char* const requests[] = {"Request native ad", "Request native ad for level selector",
                                           "Request native ad for special level",
                                           "Request native ad for special level selector"};
    static const char* const loaded[] = {"Native ad loaded.", "Native ad loaded for level selector.",
                                         "Native ad loaded for special level.",
                                         "Native ad loaded for special level selector."};
    if (forTesting) return;
    {
        std::lock_guard lock(mutex);
        // The general ad stays in its slot after being shown, so a filled slot does not mean an
        // unused ad; its flag decides instead. HandTo empties the other slots, so for them the
        // pointer is enough.
        if (slot == General ? nativeAdLoaded.load() : bool(SlotAd(slot))) return;
    }
    engine::Log::Info(requests[slot]);
    sdk::AdNetwork::Get().LoadNativeAd(
        native_unit_id, {},
        Guarded([this, slot](std::shared_ptr<sdk::NativeAd> ad) {
            engine::Log::Info(loaded[slot]);
            std::lock_guard lock(mutex);
            SlotAd(slot) = ad;
            if (slot == General) nativeAdLoaded = true;  // after the ad is stored
        }),
        [](const sdk::AdError& error) { engine::Log::Info("Native ad failed to load: " + error.Message); });
}

void GoogleAdsController::RequestNativeAd() { Request(General); }
void GoogleAdsController::RequestNativeAdForLevelSelector() { Request(LevelSelector); }
void GoogleAdsController::RequestNativeAdForSpecialLevelPopup() { Request(SpecialPopup); }
void GoogleAdsController::RequestNativeAdForSpecialLevelSelector() { Request(SpecialSelector); }

void GoogleAdsController::HandTo(Slot slot, NativeAdsObject* view) {
    std::shared_ptr<sdk::NativeAd> ad;
    {
        std::lock_guard lock(mutex);
        // Taking the ad out under the lock means it is handed over once. It also leaves the slot
        // empty, which the new Request below needs to get past its own check.
        ad = std::exchange(SlotAd(slot), nullptr);
    }
    if (view) view->Parse(ad);
    if (ad) Request(slot);
}

void GoogleAdsController::ParseNativeAdToLevelSelector(NativeAdsObject* v) { HandTo(LevelSelector, v); }
void GoogleAdsController::ParseNativeAdToSpecialLevelPopup(NativeAdsObject* v) { HandTo(SpecialPopup, v); }
void GoogleAdsController::ParseNativeAdToSpecialLevelSelector(NativeAdsObject* v) { HandTo(SpecialSelector, v); }
void GoogleAdsController::ParseNativeAdsObject(NativeAdsObject* view) { nao = view; }

// Lends the general ad without emptying the slot or lowering nativeAdLoaded, so several views can
// be filled from it. With no ad stored the view is left as it is.
void GoogleAdsController::ParseNativeAdTo(NativeAdsObject* view) {
    std::shared_ptr<sdk::NativeAd> ad;
    {
        std::lock_guard lock(mutex);
        ad = nativeAd;
    }
    if (ad && view) view->Parse(ad);
}

void GoogleAdsController::OnFrame() {
    // Reading and clearing in one step runs the close action once for each time the flag is found
    // raised.
    if (aoaClosedPending.exchange(false)) OnAOAClosed();
    // The flag stays up until a view is registered through ParseNativeAdsObject, so an ad that
    // arrives before its view waits here.
    if (nativeAdLoaded && nao) {
        // Lowered before the ad is read: one stored after this point raises the flag again and is
        // handed over on a later frame. Lowering it also lets RequestNativeAd load again.
        nativeAdLoaded = false;
        std::shared_ptr<sdk::NativeAd> ad;
        {
            std::lock_guard lock(mutex);
            ad = nativeAd;
        }
        nao->Parse(ad);
    }
}

// ---------------------------------------------------------------- consent

void GoogleAdsController::OnConsentInfoUpdated(const std::optional<std::string>& consentError) {
    if (consentError) {
        engine::Log::Error(*consentError);
        return;
    }
    // The form is opt-in: with ShowConsentForm off, a successful consent update ends here.
    if (!ShowConsentForm) return;
    sdk::AdNetwork::Get().LoadAndShowConsentFormIfRequired([](std::optional<std::string> formError) {
        if (formError) engine::Log::Error(*formError);
    });
}

void GoogleAdsController::ListFields(engine::FieldVisitor& f) {
    std::lock_guard lock(mutex);
    f.Value("app_id", app_id.empty() ? "" : "(set)");
    f.Value("aoa_unit_id", aoa_unit_id);
    f.Value("collap_ad_unit_id", collap_ad_unit_id);
    f.Value("inter_unit_id", inter_unit_id);
    f.Value("native_unit_id", native_unit_id);
    f.Value("OverrideAOARemoteSetting", OverrideAOARemoteSetting);
    f.Value("AOAEnable", AOAEnable);
    f.Value("aoaAd", bool(aoaAd));
    f.Value("IsInitialized", IsInitialized.load());
    f.Value("isShowingAOAAd", isShowingAOAAd.load());
    f.Value("ShowConsentForm", ShowConsentForm);
    f.Value("CollapAdsLevels", CollapAdsLevels);
    f.Value("nativeAd", bool(nativeAd));
    f.Value("nativeAdForLevelSelector", bool(nativeAdForLevelSelector));
    f.Value("nativeAdForSpecialLevelPopup", bool(nativeAdForSpecialLevelPopup));
    f.Value("nativeAdForSpecialLevelSelector", bool(nativeAdForSpecialLevelSelector));
    f.Ref("icon", icon);
    f.Value("nativeAdLoaded", nativeAdLoaded.load());
    f.Ref("nao", nao);
    f.Value("_interstitialAd", bool(_interstitialAd));
    f.Value("onAOADismissed", bool(onAOADismissed));
    // Tests the pointer directly, because IsAOAAdAvailable() would lock the mutex this method
    // already holds and deadlock.
    f.Value("IsAOAAdAvailable", bool(aoaAd));
}

}  // namespace game
