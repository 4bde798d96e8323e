// TimedCalls: the scheduler behind Component::Invoke, InvokeRepeating,
// CancelInvoke and IsInvoking. The engine runs it once a frame, after the frame
// hooks.
//
// Rules:
// - Every call due by the frame's scaled time runs in that frame, in due-time
//   order; calls due at the same time run in the order they were scheduled.
// - A call's k-th due time is start + k * period, computed, never accumulated,
//   so an hour of repeats does not drift. A call due several times in one long
//   frame runs once for each due time.
// - While a call runs, CurrentTimedCall() (TimedCallContext.h) gives its ideal
//   due time: the audio layer starts sounds at that time.
// - A call scheduled with a FramePeriod is due every period.frames frames: its
//   k-th due frame is the first due time's nearest frame + k * frames, in
//   integers, so no run of repeats ever moves it by one frame.
// - A call whose owner is destroyed never runs again. A cancelled call is not
//   "invoking" any more, even while it runs; a one-shot stops invoking as it starts.
//
// Main thread only.
#pragma once
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/TimedCallContext.h"

namespace engine {

class Clock;
class Component;

class TimedCalls {
public:
    // start: the scaled time of the first due; period 0 (or less): once.
    void Schedule(Component& owner, std::string name, std::function<void()> call, double start, double period);
    // Repeating every period.frames frames at period.rate (frames and rate above 0).
    void Schedule(Component& owner, std::string name, std::function<void()> call, double start, FramePeriod period);
    // The owner's calls of that name, or all of them.
    void Cancel(const Component& owner, std::string_view name, bool all);
    bool Has(const Component& owner, std::string_view name, bool any) const;
    // Runs every call due by clock.Time().
    void Run(const Clock& clock);

private:
    void Add(Component& owner, std::string name, std::function<void()> call, double start, double period,
             FramePeriod frames);
    struct Entry {
        Ref<Component> owner;
        const Component* ownerKey;  // still compares once the owner is gone
        std::string name;
        std::function<void()> call;
        double start;
        double period;
        long long k = 0;  // runs so far
        long long seq;
        bool cancelled = false;
        FramePeriod frames;        // frames.frames > 0: the period in frames (period is its seconds)
        int64_t firstFrame = -1;   // the first run's due frame, once it has run
        double Due() const {
            return frames.frames > 0 ? start + double(k * frames.frames) / double(frames.rate) : start + double(k) * period;
        }
    };
    struct DueOrder {
        bool operator()(const std::shared_ptr<Entry>& a, const std::shared_ptr<Entry>& b) const {
            const double da = a->Due(), db = b->Due();
            return da != db ? da > db : a->seq > b->seq;
        }
    };

    // The queue orders by due time; `live` answers Cancel and Has without draining it.
    std::priority_queue<std::shared_ptr<Entry>, std::vector<std::shared_ptr<Entry>>, DueOrder> queue;
    std::vector<std::shared_ptr<Entry>> live;
    long long nextSeq = 0;
};

}  // namespace engine
