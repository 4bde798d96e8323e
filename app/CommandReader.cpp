/*
 * Moves lines from a blocking stream to a host that polls for them. The thread started in the
 * constructor reads through LineReader and pushes into a bounded queue, and Wait takes from its
 * front, in order. Both sides hold the State by shared pointer, so it lives until the later of
 * them lets go.
 */
#include "app/CommandReader.h"

#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/Automation.h"

namespace app {
namespace {
// Stands for a line that was too long: no real line holds a line end.
constexpr std::string_view kTooLongMarker = "\n";
// Lines read ahead at most: a flood of input waits in the pipe, not in memory.
constexpr size_t kMostQueued = 16;
}  // namespace

// The mutex guards lines and ended. "arrived" wakes the host for a new line or the end, "taken"
// wakes the reader when the queue has room.
struct CommandReader::State {
    std::mutex mutex;
    std::condition_variable arrived, taken;
    std::deque<std::string> lines;
    bool ended = false;
    std::shared_ptr<std::istream> script;
};

CommandReader::CommandReader(std::shared_ptr<std::istream> script) : state(std::make_shared<State>()) {
    state->script = std::move(script);
    std::thread([s = state] {
        std::istream& in = s->script ? *s->script : std::cin;
        LineReader reader;
        bool tooLong = false;
        for (std::string line; reader.Next(in, line, tooLong);) {
            std::unique_lock lock(s->mutex);
            // With 16 lines queued the reader holds the next one and stops reading until Wait
            // takes one.
            s->taken.wait(lock, [&] { return s->lines.size() < kMostQueued; });
            s->lines.push_back(tooLong ? std::string(kTooLongMarker) : std::move(line));
            s->arrived.notify_one();
        }
        std::lock_guard lock(s->mutex);
        s->ended = true;
        s->arrived.notify_one();
    }).detach();
}

bool CommandReader::Wait(std::string& line, bool& tooLong, std::chrono::milliseconds timeout) {
    std::unique_lock lock(state->mutex);
    if (!state->arrived.wait_for(lock, timeout, [this] { return !state->lines.empty() || state->ended; })) return false;
    if (state->lines.empty()) return false;
    line = std::move(state->lines.front());
    state->lines.pop_front();
    state->taken.notify_one();
    tooLong = line == kTooLongMarker;
    if (tooLong) line.clear();
    return true;
}

bool CommandReader::Next(std::string& line, bool& tooLong) { return Wait(line, tooLong, std::chrono::milliseconds(0)); }

bool CommandReader::Ended() {
    std::lock_guard lock(state->mutex);
    // Lines may still be queued when reading ends, so both conditions are needed; otherwise a host
    // would drop the last commands.
    return state->ended && state->lines.empty();
}

}  // namespace app
