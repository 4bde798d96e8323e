// AdNetwork: the local stand-in for the direct ad-network SDK — app-open,
// interstitial, banner (optionally collapsible) and native formats, and a
// user-consent form. Like the real one it answers on a worker thread: every
// completion and every ad event below runs off the main thread (see
// StandInHost), so the game must only store what arrives there and pick it
// up on the main thread.
//
// Loads answer after the format's latency as ServiceSettings say; a unit
// other than the one set for its format fails. Full-screen ads are drawn as
// test creatives; native ads carry picture textures of the configured sizes
// (content sprites of the nearest aspect) and count one impression, the first
// frame one of their registered picture objects is drawn on screen (a view
// registered inside a hidden panel counts when the panel shows).
//
//   auto& net = engine::sdk::AdNetwork::Get();
//   net.Initialize([] { ... });                        // on a worker thread
//   net.LoadInterstitialAd(unit, {}, [](auto ad, auto error) { ... });
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/sdk/DueQueue.h"
#include "engine/sdk/LoadPlan.h"
#include "engine/sdk/ServiceSettings.h"

namespace engine {
class Object;
}

namespace engine::sdk {

struct AdError {
    std::string Message;
    std::string ToString() const { return "Error: " + Message; }
};

struct AdValue {
    long long Value = 0;  // micros of the currency
    std::string CurrencyCode = "USD";
};

struct AdRequest {
    std::map<std::string, std::string> Extras;
};

class AdNetwork;

// A loaded app-open or interstitial ad. Set the handlers before Show; they run on a worker thread.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    std::function<void()> OnAdFullScreenContentClosed, OnAdFullScreenContentOpened, OnAdImpressionRecorded, OnAdClicked;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;
    std::function<void(const AdValue&)> OnAdPaid;

    bool CanShowAd() const;
    void Show();       // main thread
    void Destroy();
    std::string GetResponseInfo() const { return responseInfo; }
    bool IsAppOpen() const { return appOpen; }

private:
    friend class AdNetwork;
    bool appOpen = false;
    bool shown = false, destroyed = false;
    std::string responseInfo;
    long long id = 0;
};

struct NativeImage {
    std::string Texture;   // a content path
    int Width = 0, Height = 0;
};

class NativeAd : public std::enable_shared_from_this<NativeAd> {
public:
    std::vector<NativeImage> GetImageTextures() const { return images; }
    std::string GetHeadlineText() const { return headline; }
    // The SDK tracks views and clicks on these; false when the list holds no live object.
    bool RegisterImageGameObjects(const std::vector<Object*>& objects);
    bool RegisterAdChoicesLogoGameObject(Object* object);
    long long Id() const { return id; }

private:
    friend class AdNetwork;
    std::vector<NativeImage> images;
    std::string headline;
    long long id = 0;
    std::vector<Ref<Object>> views;  // registered picture objects; main thread
    bool seen = false;               // its impression is counted
};

class AdNetwork {
public:
    using FullScreenCompletion = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<AdError>)>;

    static AdNetwork& Get();

    void Initialize(std::function<void()> onInit);
    void LoadAppOpenAd(const std::string& unit, const AdRequest& request, FullScreenCompletion done);
    void LoadInterstitialAd(const std::string& unit, const AdRequest& request, FullScreenCompletion done);
    // A standard 320 x 50 banner at the bottom; shown once loaded and kept on screen.
    void LoadBanner(const std::string& unit, const AdRequest& request);
    void LoadNativeAd(const std::string& unit, const AdRequest& request, std::function<void(std::shared_ptr<NativeAd>)> onLoaded,
                      std::function<void(const AdError&)> onFailed);
    // Shows the consent form when one is required; `done` gets the form's error, if any.
    void LoadAndShowConsentFormIfRequired(std::function<void(std::optional<std::string> formError)> done);

    // ----- the stand-in's own -----
    void Reset(const DirectSettings& settings, uint64_t seed);
    void Pump(double now);
    nlohmann::ordered_json Report() const;
    enum Format { AppOpen, Inter, Banner, Native, kFormats };
    struct Counts {
        int requests = 0, fills = 0, failures = 0, impressions = 0, displayFailures = 0, clicks = 0;
    };
    Counts CountsOf(Format f) const;
    bool OnScreen(Format f) const;
    // The last banner request's extras (what the collapsible banner asked for).
    std::map<std::string, std::string> LastBannerExtras() const;

private:
    friend class FullScreenAd;
    friend class NativeAd;
    AdNetwork();
    const FormatSettings& Settings(Format f) const;
    bool UnitKnown(Format f, const std::string& unit) const;
    void Later(double due, std::function<void()> fn);  // delivered on a worker thread
    void LoadFullScreen(Format f, const std::string& unit, FullScreenCompletion done);
    void ShowAd(const std::shared_ptr<FullScreenAd>& ad);
    std::shared_ptr<FullScreenAd> Find(long long id) const;
    void CountSeenNativeAds();  // main thread

    mutable std::mutex mutex;  // the state below; never held while a callback runs
    DirectSettings settings;
    Random rng;
    bool initStarted = false, initialized = false;
    Counts counts[kFormats];
    int loads[kFormats] = {};
    std::vector<std::weak_ptr<FullScreenAd>> ads;
    std::vector<std::weak_ptr<NativeAd>> unseenNative;  // registered, impression not counted yet
    std::map<long long, Ref<Object>> onScreen;  // full-screen creatives by ad id; main thread
    Ref<Object> bannerCreative;  // main thread
    int bannerPending = 0;       // a banner answered: 1 plain, 2 collapsible; drawn by the pump
    std::map<std::string, std::string> lastBannerExtras;
    long long nextId = 1;
    DueQueue pending;
};

}  // namespace engine::sdk
