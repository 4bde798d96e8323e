/*
 * Starts the analytics SDK, brings a remotely configured ad interval into the game, and turns
 * gameplay moments into analytics and attribution events. Init checks the SDK's dependencies, then
 * starts a fetch; FetchComplete judges the result and raises fetchDone, which OnFrame picks up to
 * run GetData. That flag is the handover from SDK callbacks to the frame loop. The Log methods
 * keep no state: they build names and parameters and pass them straight to the SDK, with
 * AppsflyerController doing the same for attribution.
 */
#include "game/ads/AnalyticsController.h"

#include <cstdio>

#include "engine/core/Calendar.h"
#include "engine/core/Log.h"
#include "engine/sdk/Attribution.h"
#include "game/ads/MAXAdsController.h"

namespace game {
namespace sdk = engine::sdk;

// Pads to at least three digits without cutting longer numbers: 7 gives "007" and 1234 gives
// "1234". Event names are built from this text, so changing the width would split a level's data
// over two names. The buffer holds any 32-bit int with its sign and terminator.
std::string AnalyticsController::LevelText(int level) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", level);
    return text;
}

void AnalyticsController::Init() {
    // The continuation may run on a worker thread: it touches nothing but the SDK, the log and this component's flags.
    sdk::Analytics::Get().CheckAndFixDependenciesAsync([this, alive = alive](sdk::DependencyStatus status) {
        // The lambda holds its own copy of alive and tests it before using any member through
        // this; when it reads false, nothing of the component is touched.
        if (!*alive) return;
        dependencyStatus = status;
        if (status == sdk::DependencyStatus::Available) {
            sdk::Analytics::Get().LogEvent(sdk::Analytics::EventAppOpen);
            FetchDataAsync();
        } else {
            // No fetch is started on this path, so fetchDone stays unset and the ads controller
            // keeps the interval it has.
            engine::Log::Error(std::string("Could not resolve all Firebase dependencies: ") + sdk::Name(status));
        }
    });
}

void AnalyticsController::FetchDataAsync() {
    engine::Log::Info("Fetching data...");
    sdk::Analytics::Get().FetchAsync(0, [this, alive = alive](const sdk::TaskResult& task) {
        if (*alive) FetchComplete(task);
    });
}

void AnalyticsController::FetchComplete(const sdk::TaskResult& fetchTask) {
    // These branches only log. What happens next depends on the status in the config info below,
    // not on the task.
    if (fetchTask.IsCanceled) engine::Log::Info("Fetch canceled.");
    else if (fetchTask.IsFaulted) engine::Log::Info("Fetch encountered an error.");
    auto& config = sdk::Analytics::Get();
    const sdk::ConfigInfo info = config.Info();
    // A task that completed says only that the service answered; the status says what it answered.
    switch (info.LastFetchStatus) {
        case sdk::FetchStatus::Pending: engine::Log::Info("Latest Fetch call still pending."); break;
        case sdk::FetchStatus::Failure:
            if (info.LastFetchFailureReason == sdk::FetchFailureReason::Throttled)
                engine::Log::Info("Fetch throttled until " + engine::Calendar::FormatDateTime(info.ThrottledEndTime));
            else if (info.LastFetchFailureReason == sdk::FetchFailureReason::Error)
                engine::Log::Info("Fetch failed for unknown reason");
            else
                engine::Log::Info("Fetch failed: the request was invalid");
            break;
        case sdk::FetchStatus::Success:
            // The condition guards only the message; activation and the flag follow for any
            // Success status.
            if (fetchTask.IsCompleted && !fetchTask.IsCanceled && !fetchTask.IsFaulted)
                engine::Log::Info("Fetch completed successfully!");
            config.FetchAndActivateAsync();
            // Hands the rest to OnFrame, because GetData changes the ads controller, which a
            // callback on a worker thread must not do.
            fetchDone = true;
            engine::Log::Info("Call fetch done");
            break;
    }
}

// Polls the flag each frame, so GetData runs in the frame loop and once per raised flag rather
// than every frame.
void AnalyticsController::OnFrame() {
    if (fetchDone) {
        GetData();
        fetchDone = false;
    }
}

void AnalyticsController::GetData() {
    auto& config = sdk::Analytics::Get();
    // The defaults are registered before the read, so that 30 can stand in for an interval the
    // service does not supply.
    config.SetDefaultsAsync({{"inter_ads_interval", 30}, {"collap_ads_levels", 3}});
    const long long interval = config.GetLongValue("inter_ads_interval");
    // Without an ads controller the value is dropped, and since OnFrame then clears the flag, it
    // is not applied until another fetch succeeds.
    if (auto* ads = MAXAdsController::Instance()) ads->TimeShowAds = float(interval);
}

void AnalyticsController::LogCustomEvent(const std::string& name, const std::string& param, const std::string& value) {
    sdk::Analytics::Get().LogEvent(name, {{param, value}});
}

void AnalyticsController::LogLevelStart(int level) {
    // The level goes out as padded text, not as a number, so it matches the suffix used in the
    // per-level event names.
    sdk::Analytics::Get().LogEvent("level_start", {{"level", LevelText(level)}});
}

// The level is carried only by the event name: skipping level 12 sends "skip_012" with the play
// time and the attempts.
void AnalyticsController::LogLevelSkip(int level, int playtime, int numAttempts) {
    sdk::Analytics::Get().LogEvent("skip_" + LevelText(level),
                                   {{"playtime", (long long)playtime}, {"attempts", (long long)numAttempts}});
}

// Sends the same parameters twice, once under a name shared by all levels and once under a name of
// its own: level 12 gives "level_complete" and "complete_level_012".
void AnalyticsController::LogLevelComplete(int level, int playtime, int) {
    const std::string nnn = LevelText(level);
    engine::Log::Info("Firebase Log Level Complete: level_" + nnn);
    const std::vector<sdk::Parameter> params{{"level", nnn}, {"timeplayed", (long long)playtime}};
    sdk::Analytics::Get().LogEvent("level_complete", params);
    sdk::Analytics::Get().LogEvent("complete_level_" + nnn, params);
}

// Unlike completion, the two events differ: for level 5, "level_fail" carries the attempt count
// and "fail_level_005" the play time. A report that needs both has to read both events.
void AnalyticsController::LogLevelFail(int level, int playtime, int numAttempts) {
    const std::string nnn = LevelText(level);
    sdk::Analytics::Get().LogEvent("level_fail", {{"level", nnn}, {"failcount", (long long)numAttempts}});
    sdk::Analytics::Get().LogEvent("fail_level_" + nnn, {{"level", nnn}, {"timeplayed", (long long)playtime}});
}

// Nothing is put between name and number, so the caller supplies any separator: "unlock_" with
// level 4 gives "unlock_004".
void AnalyticsController::LogUnlock(const std::string& name, int level) {
    sdk::Analytics::Get().LogEvent(name + LevelText(level));
}

void AnalyticsController::LogEarnCurrency(const std::string& currencyName, int64_t value, const std::string& source) {
    // This name and "spend_virtual_currency" are predefined Firebase events, so a changed spelling
    // would be counted as a separate custom event. The cast is there because int64_t is long on
    // some platforms and long long on others.
    sdk::Analytics::Get().LogEvent("earn_virtual_currency",
                                   {{"virtual_currency_name", currencyName}, {"value", (long long)value}, {"source", source}});
}

void AnalyticsController::LogSpendCurrency(const std::string& currencyName, int64_t value, const std::string& itemName) {
    sdk::Analytics::Get().LogEvent("spend_virtual_currency", {{"virtual_currency_name", currencyName},
                                                              {"value", (long long)value},
                                                              {"item_name", itemName}});
}

void AnalyticsController::ListFields(engine::FieldVisitor& f) {
    // Both fields are read with load() because SDK callbacks may write them from another thread.
    f.Enum("dependencyStatus", sdk::Name(dependencyStatus.load()));
    f.Value("fetchDone", fetchDone.load());
}

void AppsflyerController::Init() { sdk::Attribution::Get().StartAdRevenue(); }

void AppsflyerController::LogEvent(const std::string& eventName) {
    sdk::Attribution::Get().SendEvent(eventName, {{"af_currency", "USD"}});
}

// Adds the currency to the caller's single pair, as LogEvent does for an event without values.
void AppsflyerController::LogCustomEvent(const std::string& eventName, const std::string& paramName, const std::string& value) {
    sdk::Attribution::Get().SendEvent(eventName, {{paramName, value}, {"af_currency", "USD"}});
}

// Sends the pairs exactly as given. Unlike the other two methods it adds no af_currency, so a
// caller that needs one must include it.
void AppsflyerController::LogCustomEvent(const std::string& eventName,
                                         const std::vector<std::pair<std::string, std::string>>& eventValues) {
    sdk::Attribution::Get().SendEvent(eventName, eventValues);
}

}  // namespace game
