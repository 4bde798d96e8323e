/*
 * Keeps attribution events and ad revenue records on this machine by turning each into a JSON
 * object and handing it to one shared sink. Reset supplies the expected settings and the output
 * path, and Start compares the caller's key and app id with them. The started flags are only
 * reported: neither sending method checks them, so records made before Start are counted and
 * passed on too.
 */
#include "engine/sdk/Attribution.h"

#include "engine/core/Log.h"

namespace engine::sdk {

// The names stand in the order of the Mediator enumerators, because the value is used directly as
// the index; an enumerator added or moved needs the same change here.
const char* Name(Mediator n) {
    static const char* const names[] = {"googleadmob", "ironsource", "applovinmax", "fyber", "appodeal",
                                        "admost", "topon", "tradplus", "yandex", "custom"};
    return names[int(n)];
}

Attribution& Attribution::Get() {
    static Attribution instance;
    return instance;
}

void Attribution::Reset(const AttributionSettings& s, std::optional<std::string> sinkPath) {
    std::lock_guard lock(mutex);
    settings = s;
    started = adRevenue = false;
    events = revenues = 0;
    sink.SetPath(std::move(sinkPath));
}

void Attribution::Start(const std::string& devKey, const std::string& appId) {
    std::lock_guard lock(mutex);
    // Later calls do nothing until Reset, so the first key and app id decide whether an error is
    // logged.
    if (started) return;
    // Never quotes the key.
    if (devKey.empty() || devKey != settings.devKey || appId != settings.appId) {
        Log::Error("attribution: the key or app id is not the one set up for this app; events are still kept locally");
    }
    started = true;
}

bool Attribution::Started() const {
    std::lock_guard lock(mutex);
    return started;
}

void Attribution::StartAdRevenue() {
    std::lock_guard lock(mutex);
    adRevenue = true;
}

bool Attribution::AdRevenueStarted() const {
    std::lock_guard lock(mutex);
    return adRevenue;
}

void Attribution::SendEvent(const std::string& name, const TextPairs& values) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // A key given twice keeps its first position and takes the last value.
    for (auto& [k, v] : values) params[k] = v;
    {
        // The lock covers only the counter; the sink has its own mutex, so file writing doesn't
        // hold up Started or Report.
        std::lock_guard lock(mutex);
        ++events;
    }
    sink.Append(name, params);
}

void Attribution::LogAdRevenue(const AdRevenueData& data, const TextPairs& additional) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    params["monetizationNetwork"] = data.MonetizationNetwork;
    params["mediationNetwork"] = Name(data.MediationNetwork);
    params["currency"] = data.CurrencyIso4217Code;
    params["revenue"] = data.EventRevenue;
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();
    for (auto& [k, v] : additional) extra[k] = v;
    params["additional"] = extra;
    {
        std::lock_guard lock(mutex);
        ++revenues;
    }
    sink.Append("ad_revenue", params);
}

nlohmann::ordered_json Attribution::Report() const {
    std::lock_guard lock(mutex);
    return {{"started", started}, {"adRevenue", adRevenue}, {"events", events}, {"revenueRecords", revenues}};
}

}  // namespace engine::sdk
