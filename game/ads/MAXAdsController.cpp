/*
 * Runs the life of the game's mediated ads from SDK start to revenue report. OnStarted hooks up
 * the callbacks and starts the SDK, whose answer reaches OnSdkInitialized, which decides whether
 * LoadAdFormats registers the format callbacks and requests the first ads. From then on the
 * callbacks keep things going: a closed or failed full-screen ad requests the next one, and a
 * failed load schedules a retry. The show methods and the callbacks share the showing flags, the
 * pacing counters and the stored close and reward actions. Callbacks capture a Ref to the
 * controller and test it before using it, because the SDK object that holds them is not owned by
 * the controller.
 */
#include "game/ads/MAXAdsController.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/sdk/Analytics.h"
#include "engine/sdk/Attribution.h"
#include "game/ads/AnalyticsController.h"
#include "game/ads/GoogleAdsController.h"
#include "game/services/GlobalController.h"
#include "game/services/ScreenEvents.h"
#include "game/takes/MixRecorder.h"

namespace game {
namespace sdk = engine::sdk;
namespace {
sdk::Mediation& Max() { return sdk::Mediation::Get(); }

// Events go through the controller instance, so one sent while no such controller exists is
// dropped without notice. The same holds for Analytics below.
void Attribution(const std::string& event) {
    if (auto* af = AppsflyerController::Instance()) af->LogEvent(event);
}

void Analytics(const std::string& name, const std::string& param, const std::string& value) {
    if (auto* a = AnalyticsController::Instance()) a->LogCustomEvent(name, param, value);
}

// A take of the stage's Record control is the player's: no full-screen ad mutes it.
bool TakeRunning() {
    const auto* take = MixRecorder::Instance();
    return take && take->IsRecording();
}
}  // namespace

float MAXAdsController::GameClock() { return float(engine::Engine::Current().GetClock().Time()); }

// With no GlobalController present this answers false, so ads behave as in a normal run.
bool MAXAdsController::ForTestingOn() const {
    const auto* global = GlobalController::Instance();
    return global && global->ForTesting;
}

// Callers increment their counter before passing it, so the first failure arrives as 1 and waits 2
// s. The cap stops the growth at the sixth: without it a tenth failure in a row would wait 1024 s.
// A negative count is treated as 0 and gives 1 s.
double MAXAdsController::RetryDelay(int failures) { return std::pow(2.0, std::min(6, std::max(0, failures))); }

// Becomes the current mediation only after Register succeeds, so a rejected copy never replaces
// the controller in use.
void MAXAdsController::OnCreated() {
    if (!Register()) return;  // a second splash's copy gives way to the live controller
    AdMediation::SetCurrent(this);
}

void MAXAdsController::OnDestroyed() {
    // A rejected copy is destroyed too, so the current mediation is cleared only if it is this
    // object. Without the test, the copy's end would leave the game without its live controller.
    if (AdMediation::Current() == this) AdMediation::SetCurrent(nullptr);
    Singleton::OnDestroyed();
}

void MAXAdsController::OnStarted() {
    // A rejected copy must not go on: it would overwrite the live controller's callbacks in the
    // shared SDK object and start the SDK a second time.
    if (Instance() != this) return;
    // The region decides here, so whatever value the field held before the start is replaced.
    UseAOA = GlobalController::IsRu();
    auto& max = Max();
    engine::Ref<MAXAdsController> self = this;
    auto revenue = [self](const std::string& unit, const sdk::AdInfo& info) {
        if (self) self->OnAdRevenuePaid(unit, info);
    };
    max.Interstitial.OnAdRevenuePaid = revenue;
    max.Rewarded.OnAdRevenuePaid = revenue;
    max.BannerCallbacks.OnAdRevenuePaid = revenue;
    max.MRec.OnAdRevenuePaid = revenue;
    // Set before InitializeSdk is called, so the answer cannot arrive while nobody listens.
    max.OnSdkInitialized = [self](const sdk::SdkConfiguration& c) {
        if (self) self->OnSdkInitialized(c);
    };
    max.SetSdkKey(sdkKey);
    max.InitializeSdk();
}

// Formats are set up outside testing when the user has consented or the consent flow places them
// outside the GDPR area. A GDPR user without consent gets no ad formats from this call, but
// analytics and attribution are still started.
void MAXAdsController::OnSdkInitialized(const sdk::SdkConfiguration& configuration) {
    countryCode = configuration.CountryCode;
    const bool gdpr = configuration.ConsentFlowUserGeography == sdk::Geography::Gdpr;
    if (!ForTestingOn() && (Max().HasUserConsent() || !gdpr)) LoadAdFormats();
    if (auto* a = AnalyticsController::Instance()) a->Init();
    if (auto* af = AppsflyerController::Instance()) af->Init();
    engine::Ref<MAXAdsController> self = this;
    // Handles the close of an app-open ad: requests the next one, runs the close action given to
    // ShowAOA, then lowers the flag.
    Max().AppOpenCallbacks.OnAdHidden = [self](const std::string&, const sdk::AdInfo&) {
        if (!self) return;
        Max().LoadAppOpenAd(self->adUnitIdAOA);
        // The action is copied first, so it stays valid while it runs even if it leads to
        // onAOADismissed being replaced. isShowingAOA is still true at this point, so a ShowInter
        // or ShowAOA called from within the action is refused.
        if (auto close = self->onAOADismissed) close();
        // Tested again because the close action is outside code and may have destroyed the
        // controller.
        if (self) self->isShowingAOA = false;
    };
}

// Interstitial and rewarded callbacks are registered before their first load, so the result of
// that load is not missed. The banner and the medium rectangle are only created here; ShowBanner
// and ShowMREC put them on screen.
void MAXAdsController::LoadAdFormats() {
    RegisterInterstitialCallbacks();
    LoadInterstitial();
    RegisterRewardedCallbacks();
    LoadRewardedAd();
    auto& max = Max();
    max.CreateBanner(adUnitIdBanner, sdk::AdViewPosition::BottomCenter);
    max.SetBannerWidth(adUnitIdBanner, 320);
    // Keeps the banner at a fixed size instead of one adapted to the screen, in line with the
    // width of 320 set above.
    max.SetBannerExtraParameter(adUnitIdBanner, "adaptive_banner", "false");
    max.SetBannerBackgroundColor(adUnitIdBanner, engine::Color{1, 1, 1, 1});
    max.CreateMRec(adUnitIdMREC, sdk::AdViewPosition::BottomCenter);
    RegisterMrecCallbacks();
    if (UseAOA) max.LoadAppOpenAd(adUnitIdAOA);
}

void MAXAdsController::RegisterInterstitialCallbacks() {
    engine::Ref<MAXAdsController> self = this;
    auto& cb = Max().Interstitial;
    cb.OnAdLoaded = [self](const std::string&, const sdk::AdInfo& info) {
        if (!self) return;
        Attribution("af_inters_successfullyloaded");
        Analytics("ad_inter_load", "placement", info.Placement);
        // A success ends the run of failures, so the next failure waits 2 s again.
        self->retryAttemptInter = 0;
    };
    cb.OnAdLoadFailed = [self](const std::string&, const sdk::ErrorInfo& error) {
        if (!self) return;
        const double delay = RetryDelay(++self->retryAttemptInter);
        Analytics("ad_inter_fail", "placement", error.Message);
        // The retry runs later, when the controller may be gone, so the inner lambda tests its own
        // copy of the Ref.
        self->Invoke("LoadInterstitial", [self] { if (self) self->LoadInterstitial(); }, delay);
    };
    cb.OnAdDisplayed = [self](const std::string&, const sdk::AdInfo& info) {
        if (!self) return;
        Attribution("af_inters_displayed");
        Analytics("ad_inter_show", "placement", info.Placement);
        // ShowInter raises the flag as well; raising it twice is harmless, since it just sets true
        // and cancels a waiting lowering.
        self->RaiseFlag(&MAXAdsController::isInterShowing);
    };
    cb.OnAdClicked = [](const std::string&, const sdk::AdInfo& info) { Analytics("ad_inter_click", "placement", info.Placement); };
    // The next ad is requested at once, but the flag stays up for adHiddenDelay more seconds. With
    // the default of 3, ShowAOA keeps refusing for 3 s after the interstitial closes.
    cb.OnAdHidden = [self](const std::string&, const sdk::AdInfo&) {
        if (!self) return;
        self->LoadInterstitial();
        self->LowerFlagLater(&MAXAdsController::isInterShowing);
    };
    // Nothing of this format went on screen, so the flag drops at once, without the delay used
    // after a close. The direct network's interstitial is tried in its place, if that controller
    // exists.
    cb.OnAdDisplayFailed = [self](const std::string&, const sdk::ErrorInfo&, const sdk::AdInfo&) {
        if (!self) return;
        self->LoadInterstitial();
        if (auto* direct = GoogleAdsController::Instance()) direct->ShowInterstitialAd();
        self->isInterShowing = false;
    };
}

void MAXAdsController::RegisterRewardedCallbacks() {
    engine::Ref<MAXAdsController> self = this;
    auto& cb = Max().Rewarded;
    cb.OnAdLoaded = [self](const std::string&, const sdk::AdInfo&) {
        if (!self) return;
        Attribution("af_rewarded_successfullyloaded");
        self->retryAttemptReward = 0;
    };
    cb.OnAdLoadFailed = [self](const std::string&, const sdk::ErrorInfo& error) {
        if (!self) return;
        const double delay = RetryDelay(++self->retryAttemptReward);
        Analytics("ad_reward_failed", "errormsg", error.Message);
        self->Invoke("LoadRewardedAd", [self] { if (self) self->LoadRewardedAd(); }, delay);
    };
    cb.OnAdDisplayed = [self](const std::string&, const sdk::AdInfo& info) {
        if (!self) return;
        Attribution("af_rewarded_displayed");
        Analytics("ad_reward_show", "placement", info.Placement);
        self->RaiseFlag(&MAXAdsController::isRewardShowing);
    };
    cb.OnAdClicked = [](const std::string&, const sdk::AdInfo& info) { Analytics("ad_reward_click", "placement", info.Placement); };
    // The reward is granted here and not on close, so closing a video that reported no reward
    // gives nothing. The local shared_ptr keeps the event alive while its listeners run, even if
    // one of them starts another ShowRewarded and replaces onRewarded.
    cb.OnAdReceivedReward = [self](const std::string&, const sdk::AdInfo& info) {
        if (!self) return;
        // Kept after use, as it always was; the SDK reports one reward per video, so it runs once.
        if (auto reward = self->onRewarded) reward->Invoke();
        Analytics("ad_reward_complete", "placement", info.Placement);
    };
    cb.OnAdHidden = [self](const std::string&, const sdk::AdInfo&) {
        if (!self) return;
        self->LoadRewardedAd();
        self->LowerFlagLater(&MAXAdsController::isRewardShowing);
    };
    // onRewarded is not invoked on this path: a video that could not be displayed grants nothing.
    cb.OnAdDisplayFailed = [self](const std::string&, const sdk::ErrorInfo&, const sdk::AdInfo&) {
        if (!self) return;
        self->LoadRewardedAd();
        self->isRewardShowing = false;
    };
}

void MAXAdsController::RegisterMrecCallbacks() {
    engine::Ref<MAXAdsController> self = this;
    auto& cb = Max().MRec;
    cb.OnAdLoaded = [self](const std::string&, const sdk::AdInfo& info) {
        if (!self) return;
        Attribution("af_mrec_successfullyloaded");
        Analytics("ad_mrec_load", "placement", info.Placement);
        self->isMRECAdReady = true;
    };
    // Unlike the full-screen formats, no retry is scheduled from here; the flag is just lowered
    // until a load succeeds.
    cb.OnAdLoadFailed = [self](const std::string&, const sdk::ErrorInfo&) {
        if (self) self->isMRECAdReady = false;
    };
    cb.OnAdExpanded = [](const std::string&, const sdk::AdInfo& info) {
        Attribution("af_mrec_displayed");
        Analytics("ad_mrec_show", "placement", info.Placement);
    };
    cb.OnAdClicked = cb.OnAdCollapsed = [](const std::string&, const sdk::AdInfo&) {};
    // The MREC's own revenue callback does nothing; its impressions are reported through the one registered at start.
}

// Started by LowerFlagLater. Resetting the id to -1 at the end matters: RaiseFlag would otherwise
// stop a routine that has already finished.
engine::Routine MAXAdsController::HideFlagAfterDelay(bool MAXAdsController::*flag) {
    co_await engine::WaitSeconds(adHiddenDelay);
    this->*flag = false;
    PendingLowering(flag) = -1;
}

// Returns a reference, so callers change the stored id itself. A flag other than isInterShowing is
// taken as the rewarded one, so a third format would need its own id and its own case here.
int& MAXAdsController::PendingLowering(bool MAXAdsController::*flag) {
    return flag == &MAXAdsController::isInterShowing ? interLowering : rewardLowering;
}

// Example with a delay of 3: an ad closes at 10 s, so its flag is due to drop at 13 s. If the next
// ad of that format goes up at 12 s, the wait is stopped here; otherwise the flag would drop at 13
// s with the new ad on screen.
void MAXAdsController::RaiseFlag(bool MAXAdsController::*flag) {
    // The wait left by the format's previous ad must not lower the flag of this one.
    if (int& pending = PendingLowering(flag); pending >= 0) StopRoutine(std::exchange(pending, -1));
    this->*flag = true;
}

// A wait already running is replaced, so the delay counts from the latest close and one routine
// per format is pending.
void MAXAdsController::LowerFlagLater(bool MAXAdsController::*flag) {
    int& pending = PendingLowering(flag);
    if (pending >= 0) StopRoutine(pending);
    pending = StartRoutine(HideFlagAfterDelay(flag));
}

void MAXAdsController::LoadInterstitial() { Max().LoadInterstitial(adUnitIdInter); }
void MAXAdsController::LoadRewardedAd() { Max().LoadRewardedAd(adUnitIdReward); }
bool MAXAdsController::IsRewardReady() const { return Max().IsRewardedAdReady(adUnitIdReward); }

// Shows an interstitial if pacing allows it. With TimeShowAds at 20 and no ad shown yet, a first
// request at 5 s is refused, a second at 8 s passes because the count is 2, and later ones need 20
// s since the last ad went up.
void MAXAdsController::ShowInter() {
    auto* direct = GoogleAdsController::Instance();
    // Nothing is counted while a take runs: the next offer after it stops is paced as usual.
    if ((direct && direct->isShowingAOAAd) || isShowingAOA || TakeRunning()) return;
    ++interShowTime;
    if (!(GameClock() - lastTimeShowAd >= TimeShowAds || interShowTime == 2)) return;
    // Setting 3 uses up the second-request rule: the next request counts 4, so from now on the
    // interval alone decides. This also applies when the very first request passes by the
    // interval, for example at 25 s.
    interShowTime = 3;
    Attribution("af_inters_logicgame");
    // With no ad ready a load is requested and this offer is given up. lastTimeShowAd is
    // untouched, so the interval is not restarted by an ad nobody saw.
    if (!Max().IsInterstitialReady(adUnitIdInter)) {
        LoadInterstitial();
        return;
    }
    engine::Ref<MAXAdsController> self = this;
    // Runs after the countdown, possibly seconds after the request, so the controller and the
    // recorder are checked again. The interval starts here, when the ad goes up, not when it was
    // asked for.
    auto show = [self] {
        if (!self || TakeRunning()) return;  // a take started during the countdown
        self->lastTimeShowAd = GameClock();
        Max().ShowInterstitial(self->adUnitIdInter);
        self->RaiseFlag(&MAXAdsController::isInterShowing);
    };
    // Without the screens (no main screen set) the ad goes up without its countdown.
    if (auto* screens = ScreenEvents::Current()) screens->InterstitialComing(show);
    else show();
}

// The event above the readiness check counts requests, not videos shown. When no video is ready
// the callback is dropped and an earlier onRewarded stays in place. The new one is stored before
// the show call, so the reward handler finds it.
void MAXAdsController::ShowRewarded(std::shared_ptr<engine::Event<>> callback, const std::string& placement) {
    Attribution("af_rewarded_logicgame");
    if (!Max().IsRewardedAdReady(adUnitIdReward)) return;
    onRewarded = std::move(callback);
    Max().ShowRewardedAd(adUnitIdReward, placement);
    RaiseFlag(&MAXAdsController::isRewardShowing);
}

// True means the ad was started and onClose will run from the hidden handler. False means onClose
// was neither kept nor called, so the caller has to carry on by itself.
bool MAXAdsController::ShowAOA(std::function<void()> onClose) {
    // App-open ads are shown in the "RU" region only; the direct network's stays loaded for the layout to use.
    if (ForTestingOn() || !UseAOA || isShowingAOA || isRewardShowing || isInterShowing || TakeRunning()) return false;
    if (!Max().IsAppOpenAdReady(adUnitIdAOA)) return false;
    Max().ShowAppOpenAd(adUnitIdAOA);
    onAOADismissed = std::move(onClose);
    isShowingAOA = true;
    return true;
}

void MAXAdsController::ShowBanner() { Max().ShowBanner(adUnitIdBanner); }
void MAXAdsController::HideBanner() { Max().HideBanner(adUnitIdBanner); }

// The banner is hidden first because both sit at the bottom centre. HideMREC does not bring it
// back; that takes a ShowBanner call.
void MAXAdsController::ShowMREC() {
    HideBanner();
    Attribution("af_mrec_logicgame");
    Max().ShowMRec(adUnitIdMREC);
}

void MAXAdsController::HideMREC() { Max().HideMRec(adUnitIdMREC); }

void MAXAdsController::LoadAndShowCmpFlow() {
    Max().ShowCmpForExistingUser([] {});
}

// Reports one paid impression twice, to analytics with the revenue as a number and to attribution
// with it as text as well. The stream keeps six significant digits, so 0.0123456789 is sent as
// 0.0123457, while EventRevenue carries the value unrounded. The country was stored by
// OnSdkInitialized before it requested any ads. The two services receive different platform names,
// "max" and "applovin", so reports that match on them depend on both spellings.
void MAXAdsController::OnAdRevenuePaid(const std::string&, const sdk::AdInfo& info) {
    std::ostringstream value;
    value << info.Revenue;
    sdk::Analytics::Get().LogEvent("ad_impression", {{"ad_platform", std::string("max")},
                                                     {"ad_source", info.NetworkName},
                                                     {"ad_unit_name", info.AdUnitIdentifier},
                                                     {"ad_format", info.AdFormat},
                                                     {"currency", std::string("USD")},
                                                     {"country", countryCode},
                                                     {"value", info.Revenue}});
    sdk::AdRevenueData data;
    data.MonetizationNetwork = info.NetworkName;
    data.MediationNetwork = sdk::Mediator::ApplovinMax;
    data.EventRevenue = info.Revenue;
    data.CurrencyIso4217Code = "USD";
    sdk::Attribution::Get().LogAdRevenue(data, {{"ad_platform", "applovin"},
                                                {"ad_source", info.NetworkName},
                                                {"ad_unit_name", info.AdUnitIdentifier},
                                                {"ad_format", info.AdFormat},
                                                {"placement", info.Placement},
                                                {"value", value.str()},
                                                {"currency", "USD"}});
}

// The stored actions cannot be shown as values, so onRewarded and onAOADismissed are listed as set
// or not set.
void MAXAdsController::ListFields(engine::FieldVisitor& f) {
    // The key is the app's secret: shown only as set or not.
    f.Value("sdkKey", sdkKey.empty() ? "" : "(set)");
    f.Value("adUnitIdBanner", adUnitIdBanner);
    f.Value("adUnitIdInter", adUnitIdInter);
    f.Value("adUnitIdReward", adUnitIdReward);
    f.Value("adUnitIdMREC", adUnitIdMREC);
    f.Value("UseAOA", UseAOA);
    f.Value("adUnitIdAOA", adUnitIdAOA);
    f.Value("TimeShowAds", TimeShowAds);
    f.Value("interShowTime", interShowTime);
    f.Value("retryAttemptInter", retryAttemptInter);
    f.Value("retryAttemptReward", retryAttemptReward);
    f.Value("onRewarded", bool(onRewarded));
    f.Value("lastTimeShowAd", lastTimeShowAd);
    f.Value("onAOADismissed", bool(onAOADismissed));
    f.Value("isShowingAOA", isShowingAOA);
    f.Value("isMRECAdReady", isMRECAdReady);
    f.Value("adHiddenDelay", adHiddenDelay);
    f.Value("isInterShowing", isInterShowing);
    f.Value("isRewardShowing", isRewardShowing);
}

}  // namespace game
