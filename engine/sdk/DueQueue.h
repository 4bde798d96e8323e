// DueQueue: the stand-in services' answers waiting for their moment. Each
// entry runs once its due time has come, earliest first, and entries due at
// the same time in the order they were queued, so a run is the same every
// time for one seed. Not thread-safe: the owner holds its own lock around it.
#pragma once
#include <algorithm>
#include <functional>
#include <vector>

namespace engine::sdk {

class DueQueue {
public:
    void Add(double due, std::function<void()> fn) { entries.push_back({due, nextSeq++, std::move(fn)}); }

    // Takes out the earliest entry due by `now`; empty when none is.
    std::function<void()> PopDue(double now) {
        auto it = std::min_element(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        if (it == entries.end() || it->due > now) return {};
        std::function<void()> fn = std::move(it->fn);
        entries.erase(it);
        return fn ? fn : [] {};
    }

    void Clear() { entries.clear(); }

private:
    struct Entry {
        double due;
        long long seq;
        std::function<void()> fn;
    };
    std::vector<Entry> entries;
    long long nextSeq = 0;
};

}  // namespace engine::sdk
