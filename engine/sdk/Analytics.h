// Analytics: the local stand-in for the analytics and remote-configuration
// SDK. Events (by name, with typed parameters) go to <data dir>/analytics.jsonl
// as one JSON line each, once the dependency check has come back Available;
// before that, or after any other answer, the SDK is not usable and drops
// them. Remote configuration keeps defaults, fetched and active values; a
// fetch ends the way ServiceSettings say (success, a failure of any reason,
// throttling, cancelled, faulted, pending, or never).
//
// Continuations (the dependency check's and the fetch's) run on a worker
// thread, as the real SDK's may. Every call is safe from any thread.
//
//   auto& sdk = engine::sdk::Analytics::Get();
//   sdk.CheckAndFixDependenciesAsync([](engine::sdk::DependencyStatus s) { ... });
//   sdk.LogEvent("level_start", {{"level", std::string("005")}});
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Calendar.h"
#include "engine/sdk/DueQueue.h"
#include "engine/sdk/EventSink.h"
#include "engine/sdk/ServiceSettings.h"

namespace engine::sdk {

enum class DependencyStatus {
    Available = 0, UnavailableDisabled = 1, UnavailableInvalid = 2, UnavilableMissing = 3, UnavailablePermission = 4,
    UnavailableUpdaterequired = 5, UnavailableUpdating = 6, UnavailableOther = 7
};
const char* Name(DependencyStatus status);

struct Parameter {
    std::string Name;
    std::variant<std::string, long long, double> Value;
};

// How an asynchronous task ended.
struct TaskResult {
    bool IsCanceled = false;
    bool IsFaulted = false;
    bool IsCompleted = false;   // ran to its end (a faulted or cancelled task has not)
};

enum class FetchStatus { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason { Invalid = 0, Throttled = 1, Error = 2 };

struct ConfigInfo {
    FetchStatus LastFetchStatus = FetchStatus::Pending;
    FetchFailureReason LastFetchFailureReason = FetchFailureReason::Invalid;
    DateTime ThrottledEndTime;
};

class Analytics {
public:
    static constexpr const char* EventAppOpen = "app_open";

    static Analytics& Get();

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    void LogEvent(const std::string& name);
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters);

    // ----- remote configuration -----
    void SetDefaultsAsync(const std::map<std::string, long long>& defaults);
    void FetchAsync(double cacheExpirySeconds, std::function<void(TaskResult)> done);
    void FetchAndActivateAsync();
    ConfigInfo Info() const;
    // The active value, else the default, else 0.
    long long GetLongValue(const std::string& key) const;

    // ----- the stand-in's own -----
    void Reset(const AnalyticsSettings& settings, std::optional<std::string> sinkPath);
    void Pump(double now);
    nlohmann::ordered_json Report() const;
    long long EventsLogged() const { return sink.Count(); }

private:
    Analytics();
    void Later(double due, std::function<void()> fn);

    mutable std::mutex mutex;
    AnalyticsSettings settings;
    bool usable = false;
    int fetches = 0;
    long long dropped = 0;
    std::map<std::string, long long> defaults, fetched, active;
    ConfigInfo info;
    EventSink sink;
    DueQueue pending;
};

}  // namespace engine::sdk
