/*
 * Imitates an ad network: loads are planned from settings and a seeded random source, answered
 * later and tallied per format. A load counts its request under the mutex and queues a closure in
 * pending; Pump takes out the due ones and has them run on a worker, where they update the tallies
 * and call the game with the mutex free. Scene objects belong to the main thread, so a banner's
 * answer only leaves a mark that Pump later draws. The mutex is not recursive: Later and the
 * public queries lock it themselves and must be called without it.
 */
#include "engine/sdk/AdNetwork.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/sdk/StandInHost.h"
#include "engine/sdk/TestCreative.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Group.h"
#include "engine/ui/UILayout.h"

namespace engine::sdk {
namespace {
// Both tables are indexed by Format, so their order must follow the enum; they differ only in the
// banner's key.
const char* const kFormatKeys[] = {"appOpen", "interstitial", "banner", "native"};
const char* const kUnitKeys[] = {"appOpen", "interstitial", "collapsibleBanner", "native"};

// The content picture whose aspect is nearest the ad's.
std::string PictureFor(int w, int h) {
    // For example 1200 x 628 gives 1.91 and the wide picture, 600 x 900 gives 0.67 and the tall
    // one; exactly 1.4 or 0.75 is still square.
    const double r = double(w) / double(h);
    if (r > 1.4) return "sprites/ads/native_wide.svg";
    if (r < 0.75) return "sprites/ads/native_tall.svg";
    return "sprites/ads/native_square.svg";
}

// Drawn this frame: live and active, its canvas on, no group above it faded out, and inside the screen.
bool DrawnOnScreen(const Object& o) {
    if (!o.IsAlive() || !o.ActiveInHierarchy() || o.IsPendingDestroy()) return false;
    const Canvas* canvas = RootCanvasOf(o);
    if (!canvas || !canvas->Enabled()) return false;
    for (const Object* at = &o; at; at = at->Parent())
        for (const Group* g : at->GetComponents<Group>())
            if (g->IsActiveAndEnabled() && !(g->Alpha > 0)) return false;
    const std::optional<Rect> r = o.GetEngine().ScreenRectOf(o);
    const Vec2 screen = o.GetEngine().ScreenSize();
    // Partial overlap is enough, but touching an edge is not: with x = -100, a width of 100 fails
    // and 101 passes.
    return r && r->w > 0 && r->h > 0 && r->x < screen.x && r->y < screen.y && r->x + r->w > 0 && r->y + r->h > 0;
}
}  // namespace

AdNetwork& AdNetwork::Get() {
    static AdNetwork instance;
    return instance;
}

AdNetwork::AdNetwork() { Reset({}, 1); }

// Queued answers are dropped, so their callbacks never run, and Initialize is needed again before
// loads can fill. Creatives are swapped out under the lock and removed after it, so that removal
// runs with the mutex free. nextId carries on, which keeps ads from before and after a reset from
// sharing an id.
void AdNetwork::Reset(const DirectSettings& s, uint64_t seed) {
    std::map<long long, Ref<Object>> shown;
    {
        std::lock_guard lock(mutex);
        settings = s;
        rng.Reseed(seed, 0x474144);
        initStarted = initialized = false;
        for (auto& c : counts) c = Counts{};
        for (int& l : loads) l = 0;
        ads.clear();
        unseenNative.clear();
        shown.swap(onScreen);
        lastBannerExtras.clear();
        pending.Clear();
    }
    for (auto& [id, o] : shown) Remove(o);
    Remove(bannerCreative);
}

// Callers hold the mutex, since the returned reference can point into settings, which Reset
// replaces. A format without an entry gets default settings.
const FormatSettings& AdNetwork::Settings(Format f) const {
    static const FormatSettings fallback;
    auto it = settings.formats.find(kFormatKeys[f]);
    return it == settings.formats.end() ? fallback : it->second;
}

bool AdNetwork::UnitKnown(Format f, const std::string& unit) const {
    auto it = settings.adUnits.find(kUnitKeys[f]);
    return !unit.empty() && it != settings.adUnits.end() && it->second == unit;
}

void AdNetwork::Later(double due, std::function<void()> fn) {
    StandInHost::Ensure();
    std::lock_guard lock(mutex);
    pending.Add(due, std::move(fn));
}

// Each closure is popped under the lock but handed over outside it, because closures may lock the
// mutex themselves.
void AdNetwork::Pump(double now) {
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex);
            fn = pending.PopDue(now);
            if (!fn) break;
        }
        RunOnWorker(fn);
    }
    int banner;
    {
        std::lock_guard lock(mutex);
        // Taking the mark and clearing it in one step draws an answer once; of several answers
        // between two pumps only the last counts.
        banner = std::exchange(bannerPending, 0);
    }
    CountSeenNativeAds();
    if (banner) {
        Remove(bannerCreative);
        const std::string text = std::string(banner == 2 ? "Collapsible banner" : "Banner") + " 320 x 50 · direct network";
        if (Object* strip = ShowStrip("DirectBanner", {320 * 2.25f, 50 * 2.25f}, text)) bannerCreative = strip;
    }
}

void AdNetwork::Initialize(std::function<void()> onInit) {
    double due;
    {
        std::lock_guard lock(mutex);
        // A second call is ignored, its onInit included. initialized follows only after the
        // latency, and loads made before then fail.
        if (initStarted) return;
        initStarted = true;
        due = Now() + settings.initLatency;
    }
    Later(due, [this, onInit = std::move(onInit)] {
        {
            std::lock_guard lock(mutex);
            initialized = true;
        }
        if (onInit) onInit();
    });
}

// Every call counts a request, but a plan that gives no answer ends there: done is never called,
// and neither a fill nor a failure is counted. Otherwise done gets either an ad or an error. The
// closure holds the ad, as the ads list has only weak pointers.
void AdNetwork::LoadFullScreen(Format f, const std::string& unit, FullScreenCompletion done) {
    LoadPlan plan;
    std::shared_ptr<FullScreenAd> ad;
    {
        std::lock_guard lock(mutex);
        ++counts[f].requests;
        if (!initialized || !UnitKnown(f, unit)) {
            plan.due = Now() + 0.1;
            plan.error = initialized ? "Invalid ad unit" : "Mobile Ads SDK not initialized";
        } else {
            plan = PlanLoad(Settings(f), loads[f], rng, Now());
        }
        if (!plan.answers) return;
        if (plan.filled) {
            ad = std::make_shared<FullScreenAd>();
            ad->appOpen = f == AppOpen;
            ad->id = nextId++;
            ad->responseInfo = "{ \"network\": \"" + Settings(f).network + "\", \"test\": true }";
            ads.push_back(ad);
        }
    }
    Later(plan.due, [this, f, plan, ad, done = std::move(done)] {
        {
            std::lock_guard lock(mutex);
            ++(plan.filled ? counts[f].fills : counts[f].failures);
        }
        if (!done) return;
        if (plan.filled) done(ad, std::nullopt);
        else done(nullptr, AdError{plan.error});
    });
}

void AdNetwork::LoadAppOpenAd(const std::string& unit, const AdRequest&, FullScreenCompletion done) {
    LoadFullScreen(AppOpen, unit, std::move(done));
}

void AdNetwork::LoadInterstitialAd(const std::string& unit, const AdRequest&, FullScreenCompletion done) {
    LoadFullScreen(Inter, unit, std::move(done));
}

bool FullScreenAd::CanShowAd() const {
    std::lock_guard lock(AdNetwork::Get().mutex);
    return !shown && !destroyed;
}

void FullScreenAd::Show() { AdNetwork::Get().ShowAd(shared_from_this()); }

void FullScreenAd::Destroy() {
    std::lock_guard lock(AdNetwork::Get().mutex);
    destroyed = true;
}

// Checking and setting shown under one lock lets only one Show succeed, even if two race. A
// display failure uses the ad up as well. The settings are copied because they are needed after
// the lock is released.
void AdNetwork::ShowAd(const std::shared_ptr<FullScreenAd>& ad) {
    const Format f = ad->appOpen ? AppOpen : Inter;
    FormatSettings fs;
    bool usable;
    {
        std::lock_guard lock(mutex);
        fs = Settings(f);
        usable = !ad->shown && !ad->destroyed;
        ad->shown = true;
        if (usable && fs.displayFailure) ++counts[f].displayFailures;
        else if (usable) ++counts[f].impressions;
    }
    if (!usable || fs.displayFailure) {
        const std::string why = usable ? "Display failed" : "The ad has already been shown or destroyed";
        Later(Now(), [ad, why] {
            if (ad->OnAdFullScreenContentFailed) ad->OnAdFullScreenContentFailed(AdError{why});
        });
        return;
    }
    FullScreenLook look;
    look.name = ad->appOpen ? "DirectAppOpen" : "DirectInterstitial";
    look.format = ad->appOpen ? "App-open ad" : "Interstitial";
    look.network = fs.network + " (direct)";
    look.closeAfter = fs.closeAfter;
    const long long id = ad->id;
    // The closures hold the ad, keeping it alive for its events even if the game lets go of it.
    // The inner block ends before Later, which locks the same mutex.
    look.onClick = [this, ad, f] {
        {
            std::lock_guard lock(mutex);
            ++counts[f].clicks;
        }
        Later(Now(), [ad] {
            if (ad->OnAdClicked) ad->OnAdClicked();
        });
    };
    look.onClose = [this, ad, id] {
        {
            std::lock_guard lock(mutex);
            onScreen.erase(id);
        }
        Later(Now(), [ad] {
            if (ad->OnAdFullScreenContentClosed) ad->OnAdFullScreenContentClosed();
        });
    };
    if (TestCreative* c = ShowFullScreen(std::move(look))) {
        std::lock_guard lock(mutex);
        onScreen[id] = &c->GetObject();
    }
    // Micros are millionths: a revenue of 0.0125 becomes 12500. Rounding guards against a product
    // just under the whole number. The events below share one closure so that they are raised in
    // this order.
    const long long micros = std::llround(fs.revenue * 1e6);
    Later(Now(), [ad, micros] {
        if (ad->OnAdFullScreenContentOpened) ad->OnAdFullScreenContentOpened();
        if (ad->OnAdImpressionRecorded) ad->OnAdImpressionRecorded();
        if (ad->OnAdPaid) ad->OnAdPaid(AdValue{micros, "USD"});
    });
}

void AdNetwork::LoadBanner(const std::string& unit, const AdRequest& request) {
    LoadPlan plan;
    {
        std::lock_guard lock(mutex);
        ++counts[Banner].requests;
        lastBannerExtras = request.Extras;
        if (!initialized || !UnitKnown(Banner, unit)) {
            plan.due = Now() + 0.1;
            plan.error = "Invalid ad unit";
        } else {
            plan = PlanLoad(Settings(Banner), loads[Banner], rng, Now());
        }
    }
    if (!plan.answers) return;
    const bool collapsible = request.Extras.count("collapsible") > 0;
    // The banner is drawn by the main thread's pump; its answer needs no game callback.
    StandInHost::Ensure();
    std::lock_guard lock(mutex);
    // Pump releases the mutex before the closure runs, so it can be locked anew here. The
    // impression is counted with the answer, not when the strip is drawn.
    pending.Add(plan.due, [this, plan, collapsible] {
        std::lock_guard inner(mutex);
        ++(plan.filled ? counts[Banner].fills : counts[Banner].failures);
        if (plan.filled) ++counts[Banner].impressions;
        // An unfilled answer writes 0, which Pump reads as nothing to draw, so a banner already up
        // stays.
        bannerPending = plan.filled ? (collapsible ? 2 : 1) : 0;
    });
}

// Null and dead objects are skipped; if none is left, the views registered earlier stay, otherwise
// they are replaced. An ad already listed is not added again, since a double entry would count two
// impressions.
bool NativeAd::RegisterImageGameObjects(const std::vector<Object*>& objects) {
    std::vector<Ref<Object>> live;
    for (Object* o : objects)
        if (o && o->IsAlive()) live.emplace_back(o);
    if (live.empty()) return false;
    views = std::move(live);
    AdNetwork& net = AdNetwork::Get();
    std::lock_guard lock(net.mutex);
    const bool listed = std::any_of(net.unseenNative.begin(), net.unseenNative.end(),
                                    [this](const std::weak_ptr<NativeAd>& w) { return w.lock().get() == this; });
    if (!seen && !listed) net.unseenNative.push_back(weak_from_this());
    return true;
}

// The ads are copied out as strong pointers, checked with the mutex free, and tallied under a
// second lock. One visible view is enough: with two of three pictures drawn, seenNow still grows
// by 1. Ads seen or gone leave the list; the rest wait for a later pump.
void AdNetwork::CountSeenNativeAds() {
    std::vector<std::shared_ptr<NativeAd>> waiting;
    {
        std::lock_guard lock(mutex);
        for (auto& w : unseenNative)
            if (auto ad = w.lock()) waiting.push_back(ad);
    }
    int seenNow = 0;
    for (auto& ad : waiting)
        if (std::any_of(ad->views.begin(), ad->views.end(), [](const Ref<Object>& v) { return v && DrawnOnScreen(*v); })) {
            ad->seen = true;
            ++seenNow;
        }
    std::lock_guard lock(mutex);
    counts[Native].impressions += seenNow;
    std::erase_if(unseenNative, [](const std::weak_ptr<NativeAd>& w) {
        auto ad = w.lock();
        return !ad || ad->seen;
    });
}

bool NativeAd::RegisterAdChoicesLogoGameObject(Object* object) { return object && object->IsAlive(); }

void AdNetwork::LoadNativeAd(const std::string& unit, const AdRequest&, std::function<void(std::shared_ptr<NativeAd>)> onLoaded,
                             std::function<void(const AdError&)> onFailed) {
    LoadPlan plan;
    std::shared_ptr<NativeAd> ad;
    {
        std::lock_guard lock(mutex);
        ++counts[Native].requests;
        if (!initialized || !UnitKnown(Native, unit)) {
            plan.due = Now() + 0.1;
            plan.error = initialized ? "Invalid ad unit" : "Mobile Ads SDK not initialized";
        } else {
            plan = PlanLoad(Settings(Native), loads[Native], rng, Now());
        }
        if (!plan.answers) return;
        if (plan.filled) {
            ad = std::make_shared<NativeAd>();
            ad->id = nextId++;
            ad->headline = "Test ad · native";
            // Each configured size gives one image that keeps its own width and height; only the
            // picture is chosen by aspect.
            for (auto [w, h] : settings.nativePictures) ad->images.push_back({PictureFor(w, h), w, h});
        }
    }
    Later(plan.due, [this, plan, ad, onLoaded = std::move(onLoaded), onFailed = std::move(onFailed)] {
        {
            std::lock_guard lock(mutex);
            ++(plan.filled ? counts[Native].fills : counts[Native].failures);
        }
        if (plan.filled) {
            if (onLoaded) onLoaded(ad);
        } else if (onFailed) {
            onFailed(AdError{plan.error});
        }
    });
}

// Reports no error after a delay of 0.2, without showing a form, and does not depend on
// Initialize.
void AdNetwork::LoadAndShowConsentFormIfRequired(std::function<void(std::optional<std::string>)> done) {
    Later(Now() + 0.2, [done = std::move(done)] {
        if (done) done(std::nullopt);
    });
}

AdNetwork::Counts AdNetwork::CountsOf(Format f) const {
    std::lock_guard lock(mutex);
    return counts[f];
}

bool AdNetwork::OnScreen(Format f) const {
    if (f == Banner) return bool(bannerCreative);
    std::lock_guard lock(mutex);
    // The map mixes both full-screen formats; the creative's name, set in ShowAd, tells them
    // apart, so the two strings must match.
    for (auto& [id, o] : onScreen)
        if (o && (o->Name() == "DirectAppOpen") == (f == AppOpen)) return true;
    return false;
}

std::map<std::string, std::string> AdNetwork::LastBannerExtras() const {
    std::lock_guard lock(mutex);
    return lastBannerExtras;
}

// The lock covers just the first field, because CountsOf and OnScreen take it themselves and would
// deadlock inside it.
nlohmann::ordered_json AdNetwork::Report() const {
    nlohmann::ordered_json j;
    {
        std::lock_guard lock(mutex);
        j["initialized"] = initialized;
    }
    for (int f = 0; f < kFormats; ++f) {
        const Counts c = CountsOf(Format(f));
        nlohmann::ordered_json e;
        // Native ads have no entry in onScreen, and OnScreen would answer for interstitials if
        // asked for Native.
        e["onScreen"] = f == Native ? false : OnScreen(Format(f));
        e["requests"] = c.requests;
        e["fills"] = c.fills;
        e["failures"] = c.failures;
        e["impressions"] = c.impressions;
        e["displayFailures"] = c.displayFailures;
        e["clicks"] = c.clicks;
        j[kFormatKeys[f]] = e;
    }
    return j;
}

}  // namespace engine::sdk
