// EventSink: one JSON line per event, appended to a file:
//   {"t": seconds, "event": name, "params": {...}}
// `t` is the stand-ins' clock. Safe from any thread (the analytics SDK logs
// from its workers); a file that cannot be written is reported once. Only a
// regular file is written: a link or a FIFO in its place is refused (never
// followed, never waited on), and a file past kMaxBytes takes no more events.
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

    static constexpr size_t kMaxBytes = size_t(64) << 20;

private:
    std::string Write(const std::string& line) const;  // "" when written, else why not

    mutable std::mutex mutex;
    std::optional<std::string> path;
    bool reported = false;
    long long count = 0;
};

}  // namespace engine::sdk
