// Attribution: the local stand-in for the attribution SDK. Named events with
// text values, and ad revenue records, go to <data dir>/attribution.jsonl as
// one JSON line each. Started with the app's key (never written anywhere);
// the ad-revenue module is started on its own. Safe from any thread.
//
//   auto& af = engine::sdk::Attribution::Get();
//   af.Start(devKey, appId);
//   af.SendEvent("af_inters_displayed", {{"af_currency", "USD"}});
#pragma once
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/sdk/EventSink.h"
#include "engine/sdk/ServiceSettings.h"

namespace engine::sdk {

using TextPairs = std::vector<std::pair<std::string, std::string>>;

enum class Mediator { GoogleAdMob, IronSource, ApplovinMax, Fyber, Appodeal, Admost, Topon, Tradplus, Yandex, Custom };
const char* Name(Mediator network);

struct AdRevenueData {
    std::string MonetizationNetwork;
    Mediator MediationNetwork = Mediator::Custom;
    std::string CurrencyIso4217Code = "USD";
    double EventRevenue = 0;
};

class Attribution {
public:
    static Attribution& Get();

    void Start(const std::string& devKey, const std::string& appId);
    bool Started() const;
    void StartAdRevenue();
    bool AdRevenueStarted() const;
    void SendEvent(const std::string& name, const TextPairs& values);
    void LogAdRevenue(const AdRevenueData& data, const TextPairs& additional);

    void Reset(const AttributionSettings& settings, std::optional<std::string> sinkPath);
    nlohmann::ordered_json Report() const;
    long long EventsLogged() const { return sink.Count(); }

private:
    Attribution() = default;
    mutable std::mutex mutex;
    AttributionSettings settings;
    bool started = false, adRevenue = false;
    long long events = 0, revenues = 0;
    EventSink sink;
};

// The attribution SDK's own component of the screen layout: starts the SDK with its key and app.
class AttributionObject : public Component {
    QUIV_COMPONENT(AttributionObject)
public:
    std::string devKey;
    std::string appId;
    // Both identify the publisher's account: shown only as set or not, like the other SDKs' keys and app ids.
    void ListFields(FieldVisitor& f) override {
        f.Value("devKey", devKey.empty() ? "" : "(set)");
        f.Value("appId", appId.empty() ? "" : "(set)");
    }

protected:
    void OnCreated() override { Attribution::Get().Start(devKey, appId); }
};

}  // namespace engine::sdk
