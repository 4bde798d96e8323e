/*
 * Moves one slot per ad format through empty, loading, ready and showing, and reports each change
 * to the game through queued callbacks. Load decides the outcome at once but queues Finish for the
 * due time; a full-screen ad then goes through Show and Closed, while banner and MREC are drawn by
 * DrawView and stay ready. Everything delayed passes through Later into one queue, which Pump
 * empties as time advances. Reset must supply the settings and SDK key before InitializeSdk can
 * succeed.
 */
#include "engine/sdk/Mediation.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/sdk/StandInHost.h"
#include "engine/sdk/TestCreative.h"

namespace engine::sdk {
namespace {
const char* const kFormatKeys[] = {"interstitial", "rewarded", "banner", "mrec", "appOpen"};
const char* const kAdFormats[] = {"INTER", "REWARDED", "BANNER", "MREC", "APPOPEN"};
const char* const kObjects[] = {"Interstitial", "Rewarded", "Banner", "MREC", "AppOpen"};
// Banner 320 x 50 and MREC 300 x 250 points, at 2.25 canvas units a point (1080 units = 480 points).
constexpr float kUnitsPerPoint = 2.25f;
}  // namespace

Mediation& Mediation::Get() {
    static Mediation instance;
    return instance;
}

Mediation::Mediation() { Reset({}, 1); }

const char* Mediation::FormatName(Format f) { return kFormatKeys[f]; }

void Mediation::Reset(const MediationSettings& s, uint64_t seed) {
    // Creatives go first, because replacing the slots below drops the references to them.
    for (Slot& slot : slots) Remove(slot.creative);
    settings = s;
    rng.Reseed(seed, 0x4d4158);
    sdkKey.clear();
    initStarted = initialized = false;
    for (Slot& slot : slots) slot = Slot{};
    bannerWidth = 0;
    bannerExtras.clear();
    bannerBackground = {1, 1, 1, 1};
    // Queued entries act on whatever the slots hold when they run, so those of the previous run
    // must not survive into this one.
    pending.Clear();
    OnSdkInitialized = nullptr;
    Interstitial = Rewarded = BannerCallbacks = MRec = AppOpenCallbacks = Callbacks{};
}

const FormatSettings& Mediation::Settings(Format f) const {
    // Static, so the returned reference stays valid for a format that has no settings of its own.
    static const FormatSettings fallback;
    auto it = settings.formats.find(kFormatKeys[f]);
    return it == settings.formats.end() ? fallback : it->second;
}

bool Mediation::UnitKnown(Format f, const std::string& unit) const {
    auto it = settings.adUnits.find(kFormatKeys[f]);
    // An empty unit is refused even if the settings hold an empty one for the format.
    return !unit.empty() && it != settings.adUnits.end() && it->second == unit;
}

Mediation::Callbacks& Mediation::CallbacksOf(Format f) {
    switch (f) {
        case Inter: return Interstitial;
        case Reward: return Rewarded;
        case Banner: return BannerCallbacks;
        case Mrec: return MRec;
        default: return AppOpenCallbacks;
    }
}

void Mediation::Later(double due, std::function<void()> fn) {
    StandInHost::Ensure();
    pending.Add(due, std::move(fn));
}

// ---------------------------------------------------------------- start

void Mediation::SetSdkKey(const std::string& key) { sdkKey = key; }

void Mediation::InitializeSdk() {
    // Set before the key check, so a failed start also uses up the only attempt until Reset.
    if (initStarted) return;
    initStarted = true;
    // Never quotes the key: it is the app's secret.
    if (sdkKey.empty() || sdkKey != settings.sdkKey) {
        Log::Error(sdkKey.empty() ? "ad mediation: no SDK key is set; the SDK does not start"
                                  : "ad mediation: the SDK key is not the one set up for this app; the SDK does not start");
        return;
    }
    Later(Now() + settings.initLatency, [this] {
        initialized = true;
        if (OnSdkInitialized) OnSdkInitialized(GetSdkConfiguration());
    });
}

SdkConfiguration Mediation::GetSdkConfiguration() const {
    SdkConfiguration c;
    c.CountryCode = initialized ? settings.country : "";
    // Before initialization the geography is Unknown whatever the settings say; afterwards only
    // "gdpr" and "other" are recognized.
    c.ConsentFlowUserGeography = !initialized                     ? Geography::Unknown
                                 : settings.geography == "gdpr"  ? Geography::Gdpr
                                 : settings.geography == "other" ? Geography::Other
                                                                 : Geography::Unknown;
    return c;
}

bool Mediation::HasUserConsent() const { return initialized && settings.consent; }

void Mediation::ShowCmpForExistingUser(std::function<void()> done) {
    Later(Now() + 0.5, [done = std::move(done)] {
        if (done) done();
    });
}

// ---------------------------------------------------------------- loading

void Mediation::Load(Format f, const std::string& unit) {
    Slot& s = slots[f];
    ++s.counts.requests;
    // The request is counted before this check: two calls in a row give requests = 2 but start one
    // load. The unit of the second call is ignored.
    if (s.state == State::Loading || s.state == State::Ready || s.state == State::Showing) return;  // one at a time
    s.unit = unit;
    s.state = State::Loading;
    if (!initialized || !UnitKnown(f, unit)) {
        // This failure is answered after 0.1 seconds and bypasses PlanLoad, so it neither advances
        // the format's load count nor takes a random draw. Later loads therefore get the same
        // results as if it had not happened.
        s.plan = LoadPlan{};
        s.plan.due = Now() + 0.1;
        s.plan.error = initialized ? "Invalid ad unit" : "SDK not initialized";
        s.plan.code = initialized ? -5603 : -5601;
    } else {
        s.plan = PlanLoad(Settings(f), s.loads, rng, Now());
    }
    // With the state left at Loading, further Load calls return early, and only Reset frees the
    // slot.
    if (!s.plan.answers) return;  // stays loading for good
    Later(s.plan.due, [this, f] { Finish(f); });
}

void Mediation::Finish(Format f) {
    Slot& s = slots[f];
    if (s.state != State::Loading) return;
    if (s.plan.filled) {
        // The state changes before the callback runs, so the game can show the ad from inside
        // OnAdLoaded, or start a new load from inside OnAdLoadFailed.
        s.state = State::Ready;
        ++s.counts.fills;
        if (auto& cb = CallbacksOf(f).OnAdLoaded) cb(s.unit, InfoOf(f));
        // Covers a view that was asked to show while its load was still running; SetViewShown
        // draws nothing in that case.
        if ((f == Banner || f == Mrec) && s.shown) DrawView(f);
    } else {
        s.state = State::Empty;
        ++s.counts.failures;
        if (auto& cb = CallbacksOf(f).OnAdLoadFailed) cb(s.unit, ErrorInfo{s.plan.code, s.plan.error});
    }
}

bool Mediation::IsReady(Format f, const std::string& unit) const {
    return slots[f].state == State::Ready && slots[f].unit == unit;
}

AdInfo Mediation::InfoOf(Format f) const {
    const Slot& s = slots[f];
    return AdInfo{s.unit, kAdFormats[f], Settings(f).network, s.placement, Settings(f).revenue};
}

// ---------------------------------------------------------------- full-screen

void Mediation::Show(Format f, const std::string& unit, const std::string& placement) {
    Slot& s = slots[f];
    // A refused show leaves the slot untouched, so a running load or an ad on screen carries on.
    // The error names the unit that was asked for, not the slot's.
    if (s.state != State::Ready || s.unit != unit) {
        Later(Now(), [this, f, unit] {
            if (auto& cb = CallbacksOf(f).OnAdDisplayFailed) cb(unit, ErrorInfo{-24, "Ad not ready"}, AdInfo{unit, kAdFormats[f], "", "", 0});
        });
        return;
    }
    s.placement = placement;
    if (Settings(f).displayFailure) {
        // A display failure uses up the loaded ad, so the game has to load again before the next
        // show.
        s.state = State::Empty;
        ++s.counts.displayFailures;
        // Copied now, because the slot may hold another unit or placement by the time the callback
        // is delivered.
        const AdInfo info = InfoOf(f);
        Later(Now(), [this, f, info] {
            if (auto& cb = CallbacksOf(f).OnAdDisplayFailed) cb(info.AdUnitIdentifier, ErrorInfo{-23, "Display failed"}, info);
        });
        return;
    }
    s.state = State::Showing;
    ++s.counts.impressions;
    FullScreenLook look;
    look.name = kObjects[f];
    look.format = f == Inter ? "Interstitial" : f == Reward ? "Rewarded video" : "App-open ad";
    look.network = Settings(f).network + " via mediation";
    look.closeAfter = Settings(f).closeAfter;
    if (f == Reward) {
        look.rewardAfter = Settings(f).duration;
        // Only rewarded ads get a reward time and handler. The reward is counted as soon as the
        // creative reports it, while the game hears of it from the queue.
        look.onReward = [this] {
            ++slots[Reward].counts.rewards;
            const AdInfo info = InfoOf(Reward);
            Later(Now(), [this, info] {
                if (auto& cb = Rewarded.OnAdReceivedReward) cb(info.AdUnitIdentifier, info);
            });
        };
    }
    look.onClick = [this, f] {
        ++slots[f].counts.clicks;
        const AdInfo info = InfoOf(f);
        Later(Now(), [this, f, info] {
            if (auto& cb = CallbacksOf(f).OnAdClicked) cb(info.AdUnitIdentifier, info);
        });
    };
    look.onClose = [this, f] { Closed(f); };
    if (TestCreative* c = ShowFullScreen(std::move(look))) s.creative = &c->GetObject();
    const AdInfo info = InfoOf(f);
    // One entry delivers both callbacks, so OnAdDisplayed comes directly before OnAdRevenuePaid
    // with nothing in between.
    Later(Now(), [this, f, info] {
        if (auto& cb = CallbacksOf(f).OnAdDisplayed) cb(info.AdUnitIdentifier, info);
        if (auto& cb = CallbacksOf(f).OnAdRevenuePaid) cb(info.AdUnitIdentifier, info);
    });
}

void Mediation::Closed(Format f) {
    Slot& s = slots[f];
    s.creative.Reset();
    // Emptied before OnAdHidden is queued, so a handler that loads the next ad isn't turned away
    // as still showing.
    s.state = State::Empty;
    const AdInfo info = InfoOf(f);
    Later(Now(), [this, f, info] {
        if (auto& cb = CallbacksOf(f).OnAdHidden) cb(info.AdUnitIdentifier, info);
    });
}

bool Mediation::OnScreen(Format f) const {
    const Slot& s = slots[f];
    // Banner and MREC never enter Showing, so their creative is the evidence; full-screen formats
    // go by the state.
    return f == Banner || f == Mrec ? bool(s.creative) : s.state == State::Showing;
}

// ---------------------------------------------------------------- banner and MREC

void Mediation::CreateView(Format f, const std::string& unit, AdViewPosition position) {
    Slot& s = slots[f];
    // Creating the same unit again changes nothing, not even the position. Another unit goes on to
    // Load, which ignores it while the slot is loading or ready.
    if (s.created && s.unit == unit) return;
    s.created = true;
    s.position = position;
    Load(f, unit);
}

void Mediation::SetBannerWidth(const std::string& unit, float width) {
    // Takes effect only after CreateBanner has given the slot this unit, and is read when the
    // banner is next drawn; a strip already on screen keeps its size.
    if (slots[Banner].unit == unit) bannerWidth = width;
}
void Mediation::SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value) {
    if (slots[Banner].unit == unit) bannerExtras[key] = value;
}
void Mediation::SetBannerBackgroundColor(const std::string& unit, Color color) {
    if (slots[Banner].unit == unit) bannerBackground = color;
}

void Mediation::SetViewShown(Format f, const std::string& unit, bool shown) {
    Slot& s = slots[f];
    if (!s.created || s.unit != unit) return;  // a view that was never created shows nothing
    s.shown = shown;
    // Hiding leaves the loaded ad Ready, so the next show draws it again without a new load.
    if (!shown) {
        Remove(s.creative);
        return;
    }
    // While loading, neither branch applies: the shown flag set above makes Finish draw the view.
    if (s.state == State::Ready) DrawView(f);
    else if (s.state == State::Empty) Load(f, unit);  // the SDK tries again on its own when asked to show
}

void Mediation::DrawView(Format f) {
    Slot& s = slots[f];
    // A repeated show of a visible view stops here, so it counts no second impression and pays no
    // revenue.
    if (s.creative) return;
    const float width = f == Banner ? (bannerWidth > 0 ? bannerWidth : 320) : 300;
    // Sizes are in canvas units: the default banner is 320 x 2.25 = 720 wide and 50 x 2.25 = 112.5
    // high, the MREC 675 by 562.5.
    const Vec2 size = f == Banner ? Vec2{width * kUnitsPerPoint, 50 * kUnitsPerPoint}
                                  : Vec2{300 * kUnitsPerPoint, 250 * kUnitsPerPoint};
    const std::string text = f == Banner ? "Banner " + std::to_string(int(width)) + " x 50 · " + Settings(f).network
                                         : "Medium rectangle 300 x 250 · " + Settings(f).network;
    if (Object* strip = ShowStrip(kObjects[f], size, text)) s.creative = strip;
    ++s.counts.impressions;
    const AdInfo info = InfoOf(f);
    Later(Now(), [this, f, info] {
        if (f == Mrec)
            if (auto& cb = MRec.OnAdExpanded) cb(info.AdUnitIdentifier, info);
        if (auto& cb = CallbacksOf(f).OnAdRevenuePaid) cb(info.AdUnitIdentifier, info);
    });
}

// ---------------------------------------------------------------- pump and report

void Mediation::Pump(double now) {
    // A callback that leads back into Pump returns here, leaving the outer loop to deliver the
    // rest in order.
    if (pumping) return;
    pumping = true;
    // Deliveries may queue more; those due now go out in this same pump, in order.
    for (;;) {
        // The entry has left the queue before it runs, so it may queue more freely. An empty
        // function means nothing is due; entries with a later time wait for a later pump.
        std::function<void()> fn = pending.PopDue(now);
        if (!fn) break;
        fn();
    }
    pumping = false;
}

nlohmann::ordered_json Mediation::Report() const {
    nlohmann::ordered_json j;
    j["initialized"] = initialized;
    // Indexed by the State value, so the order must match that enum.
    static const char* const states[] = {"empty", "loading", "ready", "showing"};
    for (int f = 0; f < kFormats; ++f) {
        const Slot& s = slots[f];
        nlohmann::ordered_json e;
        e["state"] = states[int(s.state)];
        // An ad on screen still counts as loaded here, unlike in IsReady, which accepts only
        // Ready.
        e["loaded"] = s.state == State::Ready || s.state == State::Showing;
        e["onScreen"] = OnScreen(Format(f));
        e["requests"] = s.counts.requests;
        e["fills"] = s.counts.fills;
        e["failures"] = s.counts.failures;
        e["impressions"] = s.counts.impressions;
        e["displayFailures"] = s.counts.displayFailures;
        e["clicks"] = s.counts.clicks;
        if (f == Reward) e["rewards"] = s.counts.rewards;
        j[kFormatKeys[f]] = e;
    }
    return j;
}

}  // namespace engine::sdk
