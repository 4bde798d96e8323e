// AnalyticsController: starts the analytics and remote-configuration SDK,
// sends analytics events, fetches the remote configuration once per run and
// hands its one tuning value, "inter_ads_interval", to the mediation
// controller as the minimum time between interstitials.
//
// Threads: the SDK's continuations (the dependency check, the fetch) may run
// on a worker thread. They only call the SDK, write dependencyStatus, log and
// raise fetchDone; the every-frame check on the main thread reads the value
// and writes it into the mediation controller.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/sdk/Analytics.h"
#include "game/services/Singleton.h"

namespace game {

class AnalyticsController : public Singleton<AnalyticsController> {
    QUIV_COMPONENT(AnalyticsController)
public:
    AnalyticsController() = default;
    AnalyticsController(const AnalyticsController&) = delete;

    std::atomic<engine::sdk::DependencyStatus> dependencyStatus{engine::sdk::DependencyStatus::UnavailableOther};
    std::atomic<bool> fetchDone{false};

    void Init();
    void LogCustomEvent(const std::string& name, const std::string& param, const std::string& value);
    void LogLevelStart(int level);
    void LogLevelSkip(int level, int playtime, int numAttempts);
    void LogLevelComplete(int level, int playtime, int numAttempts);
    void LogLevelFail(int level, int playtime, int numAttempts);
    void LogUnlock(const std::string& name, int level);
    void LogEarnCurrency(const std::string& currencyName, int64_t value, const std::string& source);
    void LogSpendCurrency(const std::string& currencyName, int64_t value, const std::string& itemName);
    void FetchDataAsync();
    void FetchComplete(const engine::sdk::TaskResult& fetchTask);
    void GetData();

    // A level number as at least three digits: 7 -> "007", 1234 -> "1234".
    static std::string LevelText(int level);

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnFrame() override;
    void OnDestroyed() override {
        *alive = false;
        Singleton::OnDestroyed();
    }

private:
    // Cleared when this component goes: a continuation the SDK still delivers afterwards finds nobody.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
};

// AppsflyerController: named events to the attribution SDK, and the start of its ad-revenue module.
class AppsflyerController : public Singleton<AppsflyerController> {
    QUIV_COMPONENT(AppsflyerController)
public:
    void Init();
    void LogEvent(const std::string& eventName);
    void LogCustomEvent(const std::string& eventName, const std::string& paramName, const std::string& value);
    void LogCustomEvent(const std::string& eventName, const std::vector<std::pair<std::string, std::string>>& eventValues);
};

}  // namespace game
