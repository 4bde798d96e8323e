/*
 * Turns each event into one line of JSON text and appends it to the file at the current path. Text
 * is built before the lock is taken, while counting and writing happen under it, so lines from
 * different threads don't mix.
 */
#include "engine/sdk/EventSink.h"

#include <fstream>

#include "engine/core/Log.h"
#include "engine/sdk/StandInHost.h"

namespace engine::sdk {

void EventSink::SetPath(std::optional<std::string> p) {
    std::lock_guard lock(mutex);
    path = std::move(p);
    reported = false;
    count = 0;
}

void EventSink::Append(const std::string& event, const nlohmann::ordered_json& params) {
    nlohmann::ordered_json line;
    line["t"] = Now();
    line["event"] = event;
    line["params"] = params.is_null() ? nlohmann::ordered_json::object() : params;
    // Invalid UTF-8 is replaced instead of making dump throw.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard lock(mutex);
    ++count;
    // Without a path the event is still counted, just not written.
    if (!path) return;
    std::ofstream out(*path, std::ios::app | std::ios::binary);
    out << text << '\n';
    if (!out && !reported) {
        reported = true;
        Log::Error(*path + ": cannot be written; events are not kept");
    }
}

long long EventSink::Count() const {
    std::lock_guard lock(mutex);
    return count;
}

}  // namespace engine::sdk
