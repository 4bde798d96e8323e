/*
 * Answers asynchronous calls by queueing continuations for their due time. FetchAsync and
 * CheckAndFixDependenciesAsync read the settings under the mutex and hand a closure to Later; Pump
 * takes out the due ones and passes each to RunOnWorker, where the closure updates the shared
 * state and then calls the caller's function. Remote values move from the settings to fetched when
 * a fetch succeeds, and from there to active in FetchAndActivateAsync.
 */
#include "engine/sdk/Analytics.h"

#include <algorithm>
#include <cmath>

#include "engine/sdk/StandInHost.h"

namespace engine::sdk {

// The dependency check matches the settings' text against these names, so their spelling must stay
// equal to the list ReadServiceSettings accepts.
const char* Name(DependencyStatus s) {
    static const char* const names[] = {"Available", "UnavailableDisabled", "UnavailableInvalid", "UnavilableMissing",
                                        "UnavailablePermission", "UnavailableUpdaterequired", "UnavailableUpdating",
                                        "UnavailableOther"};
    const int i = int(s);
    return i >= 0 && i < 8 ? names[i] : "UnavailableOther";
}

Analytics& Analytics::Get() {
    static Analytics instance;
    return instance;
}

Analytics::Analytics() { Reset({}, std::nullopt); }

void Analytics::Reset(const AnalyticsSettings& s, std::optional<std::string> sinkPath) {
    std::lock_guard lock(mutex);
    settings = s;
    usable = false;
    fetches = 0;
    dropped = 0;
    defaults.clear();
    fetched.clear();
    active.clear();
    info = ConfigInfo{};
    // Continuations still queued are dropped here, so their callbacks never run.
    pending.Clear();
    sink.SetPath(std::move(sinkPath));
}

// Takes the mutex itself, and the mutex is not recursive: callers must have released it first.
void Analytics::Later(double due, std::function<void()> fn) {
    StandInHost::Ensure();
    std::lock_guard lock(mutex);
    pending.Add(due, std::move(fn));
}

void Analytics::Pump(double now) {
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex);
            // Empty only when nothing is due, since PopDue returns a no-op for an entry with an
            // empty function; the loop cannot stop early on one.
            fn = pending.PopDue(now);
            if (!fn) return;
        }
        RunOnWorker(fn);
    }
}

void Analytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    DependencyStatus status = DependencyStatus::UnavailableOther;
    double due;
    {
        std::lock_guard lock(mutex);
        for (int i = 0; i < 8; ++i)
            if (settings.dependency == Name(DependencyStatus(i))) status = DependencyStatus(i);
        // With a latency of 0.5, a check made at 10 is due at 10.5; until its continuation has
        // run, usable keeps its old value.
        due = Now() + settings.dependencyLatency;
    }
    Later(due, [this, status, done = std::move(done)] {
        {
            std::lock_guard lock(mutex);
            usable = status == DependencyStatus::Available;
        }
        // Called with the mutex released, so the callback can log events or start a fetch without
        // deadlocking.
        if (done) done(status);
    });
}

void Analytics::LogEvent(const std::string& name) { LogEvent(name, {}); }

void Analytics::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    {
        std::lock_guard lock(mutex);
        if (!usable) {
            ++dropped;
            return;
        }
    }
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // The variant's own type decides the JSON type: the text "005" stays a text. A repeated name
    // keeps its first place and takes the last value.
    for (const Parameter& p : parameters)
        std::visit([&](const auto& v) { params[p.Name] = v; }, p.Value);
    sink.Append(name, params);
}

void Analytics::SetDefaultsAsync(const std::map<std::string, long long>& values) {
    std::lock_guard lock(mutex);
    for (auto& [k, v] : values) defaults[k] = v;
}

// The cache expiry is ignored: each call counts as a fetch. Outcome and due time are fixed now,
// but the remote values are read when the answer falls due.
void Analytics::FetchAsync(double, std::function<void(TaskResult)> done) {
    std::string outcome;
    double due;
    {
        std::lock_guard lock(mutex);
        ++fetches;
        outcome = settings.fetchOutcome;
        due = Now() + settings.fetchLatency;
    }
    if (outcome == "none") return;  // the task never ends
    Later(due, [this, outcome, done = std::move(done)] {
        TaskResult result;
        {
            std::lock_guard lock(mutex);
            // Clears the reason an earlier failed fetch left, for the outcomes that set none.
            info.LastFetchFailureReason = FetchFailureReason::Invalid;
            if (outcome == "success") {
                result.IsCompleted = true;
                info.LastFetchStatus = FetchStatus::Success;
                // Replaces the whole map, yet GetLongValue sees none of it until
                // FetchAndActivateAsync.
                fetched = settings.remote;
            } else if (outcome == "pending") {
                result.IsCompleted = true;
                info.LastFetchStatus = FetchStatus::Pending;
            } else {
                // "failure" completes with a failed status; the others end the task itself badly.
                result.IsCompleted = outcome == "failure" || outcome == "throttled" || outcome == "invalid";
                result.IsCanceled = outcome == "cancelled";
                result.IsFaulted = outcome == "faulted";
                info.LastFetchStatus = FetchStatus::Failure;
                info.LastFetchFailureReason = outcome == "throttled" ? FetchFailureReason::Throttled
                                              : outcome == "invalid" ? FetchFailureReason::Invalid
                                                                     : FetchFailureReason::Error;
                if (outcome == "throttled")
                    info.ThrottledEndTime = DateTime::FromSecondsSinceEpoch(
                        Calendar::Now().SecondsSinceEpoch() + (long long)std::llround(settings.throttleSeconds));
            }
        }
        if (done) done(result);
    });
}

void Analytics::FetchAndActivateAsync() {
    // The local service answers at once: what the last fetch brought becomes active.
    std::lock_guard lock(mutex);
    // Merges, so a key absent from the last fetch keeps its active value. After a failed or
    // pending fetch nothing changes.
    if (info.LastFetchStatus == FetchStatus::Success)
        for (auto& [k, v] : fetched) active[k] = v;
}

ConfigInfo Analytics::Info() const {
    std::lock_guard lock(mutex);
    return info;
}

long long Analytics::GetLongValue(const std::string& key) const {
    std::lock_guard lock(mutex);
    // Presence decides, not the value: an active 0 wins over a default of 5.
    if (auto it = active.find(key); it != active.end()) return it->second;
    if (auto it = defaults.find(key); it != defaults.end()) return it->second;
    return 0;
}

nlohmann::ordered_json Analytics::Report() const {
    std::lock_guard lock(mutex);
    nlohmann::ordered_json j;
    j["usable"] = usable;
    j["events"] = sink.Count();
    j["dropped"] = dropped;
    j["fetches"] = fetches;
    static const char* const statuses[] = {"Success", "Failure", "Pending"};
    j["lastFetchStatus"] = statuses[int(info.LastFetchStatus)];
    // The keys are unique and sorted already: appended as they are, not looked up one by one
    // (an ordered object finds a key by walking its members).
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    // get_ref throws unless the value already is an object, hence the explicit object() above.
    auto& members = values.get_ref<nlohmann::ordered_json::object_t&>();
    members.reserve(active.size());
    for (auto& [k, v] : active) members.Container::emplace_back(k, v);
    j["active"] = values;
    return j;
}

}  // namespace engine::sdk
