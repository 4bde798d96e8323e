// EventSink: one JSON line per event, appended to a file:
//   {"t": seconds, "event": name, "params": {...}}
// `t` is the stand-ins' clock. Safe from any thread (the analytics SDK logs
// from its workers); a file that cannot be written is reported once.
#pragma once
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine::sdk {

class EventSink {
public:
    void SetPath(std::optional<std::string> path);
    void Append(const std::string& event, const nlohmann::ordered_json& params);
    long long Count() const;

private:
    mutable std::mutex mutex;
    std::optional<std::string> path;
    bool reported = false;
    long long count = 0;
};

}  // namespace engine::sdk
