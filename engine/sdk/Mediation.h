// Mediation: the local stand-in for the ad mediation SDK — interstitial,
// rewarded, banner, medium rectangle (MREC) and app-open formats, revenue
// callbacks and a consent flow, behaving from the game's side like the real
// one: the SDK starts after a delay and reports the user's consent geography,
// every load answers after the format's latency (filled, not filled, failed,
// or never, as ServiceSettings say), full-screen ads are drawn as test
// creatives with a close control, and each impression pays its revenue.
//
// Callbacks are plain functions the game sets (one slot each), delivered on
// the main thread from the host's pump, never from inside the call that
// caused them. Every call is keyed by the ad unit text; a unit other than the
// one set for its format fails to load, as with a real SDK whose dashboard
// does not know it.
//
//   auto& max = engine::sdk::Mediation::Get();
//   max.OnSdkInitialized = [](const engine::sdk::SdkConfiguration& c) { ... };
//   max.SetSdkKey(key);
//   max.InitializeSdk();
//   max.Interstitial.OnAdLoaded = [](const std::string& unit, const engine::sdk::AdInfo& info) { ... };
//   max.LoadInterstitial(unit);
//
// Main thread only (the game's mediation controller runs there).
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/sdk/DueQueue.h"
#include "engine/sdk/LoadPlan.h"
#include "engine/sdk/ServiceSettings.h"

namespace engine {
class Object;
}

namespace engine::sdk {

struct AdInfo {
    std::string AdUnitIdentifier;
    std::string AdFormat;      // "INTER", "REWARDED", "BANNER", "MREC", "APPOPEN"
    std::string NetworkName;
    std::string Placement;
    double Revenue = 0;        // US dollars
};

struct ErrorInfo {
    int Code = 0;
    std::string Message;
};

enum class Geography { Unknown, Gdpr, Other };

struct SdkConfiguration {
    Geography ConsentFlowUserGeography = Geography::Unknown;
    std::string CountryCode;
};

enum class AdViewPosition { BottomCenter, TopCenter };

class Mediation {
public:
    using AdCallback = std::function<void(const std::string& unit, const AdInfo& info)>;
    struct Callbacks {
        AdCallback OnAdLoaded, OnAdDisplayed, OnAdClicked, OnAdHidden, OnAdRevenuePaid, OnAdReceivedReward,
            OnAdExpanded, OnAdCollapsed;
        std::function<void(const std::string& unit, const ErrorInfo& error)> OnAdLoadFailed;
        std::function<void(const std::string& unit, const ErrorInfo& error, const AdInfo& info)> OnAdDisplayFailed;
    };
    enum Format { Inter, Reward, Banner, Mrec, AppOpen, kFormats };

    static Mediation& Get();

    // ----- start -----
    void SetSdkKey(const std::string& key);
    void InitializeSdk();
    std::function<void(const SdkConfiguration&)> OnSdkInitialized;
    bool IsInitialized() const { return initialized; }
    SdkConfiguration GetSdkConfiguration() const;
    bool HasUserConsent() const;
    // Shows the consent flow again; `done` runs when the user has answered (the answer is the configured one).
    void ShowCmpForExistingUser(std::function<void()> done);

    Callbacks Interstitial, Rewarded, BannerCallbacks, MRec, AppOpenCallbacks;

    // ----- full-screen formats -----
    void LoadInterstitial(const std::string& unit) { Load(Inter, unit); }
    bool IsInterstitialReady(const std::string& unit) const { return IsReady(Inter, unit); }
    void ShowInterstitial(const std::string& unit, const std::string& placement = "") { Show(Inter, unit, placement); }
    void LoadRewardedAd(const std::string& unit) { Load(Reward, unit); }
    bool IsRewardedAdReady(const std::string& unit) const { return IsReady(Reward, unit); }
    void ShowRewardedAd(const std::string& unit, const std::string& placement) { Show(Reward, unit, placement); }
    void LoadAppOpenAd(const std::string& unit) { Load(AppOpen, unit); }
    bool IsAppOpenAdReady(const std::string& unit) const { return IsReady(AppOpen, unit); }
    void ShowAppOpenAd(const std::string& unit) { Show(AppOpen, unit, ""); }

    // ----- banner and MREC (created hidden; they load at creation) -----
    void CreateBanner(const std::string& unit, AdViewPosition position) { CreateView(Banner, unit, position); }
    void SetBannerWidth(const std::string& unit, float width);
    void SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value);
    void SetBannerBackgroundColor(const std::string& unit, Color color);
    void ShowBanner(const std::string& unit) { SetViewShown(Banner, unit, true); }
    void HideBanner(const std::string& unit) { SetViewShown(Banner, unit, false); }
    void CreateMRec(const std::string& unit, AdViewPosition position) { CreateView(Mrec, unit, position); }
    void ShowMRec(const std::string& unit) { SetViewShown(Mrec, unit, true); }
    void HideMRec(const std::string& unit) { SetViewShown(Mrec, unit, false); }

    // ----- the stand-in's own -----
    void Reset(const MediationSettings& settings, uint64_t seed);
    void Pump(double now);                  // the host, every frame
    nlohmann::ordered_json Report() const;  // what `ads` shows
    static const char* FormatName(Format f);
    // Counters of one format, for tests.
    struct Counts {
        int requests = 0, fills = 0, failures = 0, impressions = 0, rewards = 0, displayFailures = 0, clicks = 0;
    };
    Counts CountsOf(Format f) const { return slots[f].counts; }
    bool OnScreen(Format f) const;
    float BannerWidth() const { return bannerWidth; }

private:
    enum class State { Empty, Loading, Ready, Showing };
    struct Slot {
        std::string unit;
        State state = State::Empty;
        LoadPlan plan;
        int loads = 0;
        Counts counts;
        Ref<Object> creative;
        std::string placement;
        bool created = false;   // banner, MREC
        bool shown = false;     // banner, MREC: asked to show
        AdViewPosition position = AdViewPosition::BottomCenter;
    };
    Mediation();
    void Load(Format f, const std::string& unit);
    bool IsReady(Format f, const std::string& unit) const;
    void Show(Format f, const std::string& unit, const std::string& placement);
    void CreateView(Format f, const std::string& unit, AdViewPosition position);
    void SetViewShown(Format f, const std::string& unit, bool shown);
    void Finish(Format f);               // a load answered
    void Closed(Format f);
    void DrawView(Format f);
    AdInfo InfoOf(Format f) const;
    const FormatSettings& Settings(Format f) const;
    bool UnitKnown(Format f, const std::string& unit) const;
    Callbacks& CallbacksOf(Format f);
    void Later(double due, std::function<void()> fn);  // delivered by the pump, in due order

    MediationSettings settings;
    Random rng;
    std::string sdkKey;
    bool initStarted = false, initialized = false;
    Slot slots[kFormats];
    float bannerWidth = 0;
    std::map<std::string, std::string> bannerExtras;
    Color bannerBackground{1, 1, 1, 1};
    DueQueue pending;
    bool pumping = false;
};

}  // namespace engine::sdk
