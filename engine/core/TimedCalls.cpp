/*
 * Runs delayed and repeating calls from a queue ordered by due time. Each entry is shared by
 * `queue`, which decides what runs next, and `live`, which answers Has and Cancel. Cancelling only
 * marks the entry; Run drops it when it reaches the top. Run publishes a context around each call
 * and queues a repeating entry again under its next due time.
 */
#include "engine/core/TimedCalls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/core/TimedCallContext.h"

namespace engine {

void TimedCalls::Schedule(Component& owner, std::string name, std::function<void()> call, double start,
                          double period) {
    Add(owner, std::move(name), std::move(call), start, period, {});
}

void TimedCalls::Schedule(Component& owner, std::string name, std::function<void()> call, double start,
                          FramePeriod period) {
    // An unusable period becomes empty, whose length is 0 seconds, so the call runs once.
    if (period.frames <= 0 || period.rate <= 0) period = {};
    Add(owner, std::move(name), std::move(call), start, period.Seconds(), period);
}

void TimedCalls::Add(Component& owner, std::string name, std::function<void()> call, double start, double period,
                     FramePeriod frames) {
    auto e = std::make_shared<Entry>();
    e->owner = &owner;
    e->ownerKey = &owner;
    e->name = std::move(name);
    e->call = std::move(call);
    e->start = start;
    e->period = std::max(0.0, period);
    e->frames = frames;
    e->seq = nextSeq++;
    queue.push(e);
    live.push_back(e);
}

void TimedCalls::Cancel(const Component& owner, std::string_view name, bool all) {
    for (auto& e : live)
        if (e->ownerKey == &owner && (all || e->name == name)) e->cancelled = true;
    // The queue may still hold a cancelled entry, since it cannot remove from its middle.
    std::erase_if(live, [](auto& e) { return e->cancelled; });
}

bool TimedCalls::Has(const Component& owner, std::string_view name, bool any) const {
    return std::any_of(live.begin(), live.end(), [&](auto& e) {
        return !e->cancelled && e->owner && e->ownerKey == &owner && (any || e->name == name);
    });
}

void TimedCalls::Run(const Clock& clock) {
    const double now = clock.Time();
    // A call requeued or scheduled during the pass runs in it too if due: start 1 and period 0.5
    // at time 2.1 runs for 1, 1.5 and 2.
    while (!queue.empty() && queue.top()->Due() <= now) {
        auto e = queue.top();
        queue.pop();
        if (e->cancelled || !e->owner) {
            e->cancelled = true;
            continue;
        }
        const double due = e->Due();
        const double scale = clock.TimeScale();
        // The lateness is converted to unscaled time: 0.02 s late at scale 2 is 0.01 s before the
        // unscaled now. At scale 0 there is no such conversion, so now itself is used.
        TimedCallContext ctx{due, now,
                             scale > 0 ? clock.UnscaledTime() - (now - due) / scale : clock.UnscaledTime()};
        if (e->frames.frames > 0) {
            // Rounded once, then only integers are added: a first due of 1 s at rate 48000 is
            // frame 48000, and with 24000 frames the third run gets 96000. Clamping at 0 keeps -1
            // free to mean unset.
            if (e->firstFrame < 0) e->firstFrame = std::llround(std::max(0.0, ctx.unscaledDueTime) * e->frames.rate);
            ctx.dueFrame = e->firstFrame + e->k * e->frames.frames;
            ctx.frameRate = e->frames.rate;
        }
        // Due() depends on k, so k may change only while the entry is out of the queue; otherwise
        // the heap order would break.
        ++e->k;
        const bool repeats = e->period > 0;
        if (!repeats) e->cancelled = true;
        SetCurrentTimedCall(&ctx);
        // The local `e` keeps the entry and its function alive even if the call cancels itself.
        e->call();
        SetCurrentTimedCall(nullptr);
        if (repeats && !e->cancelled && e->owner) queue.push(e);
        else e->cancelled = true;
    }
    std::erase_if(live, [](auto& e) { return e->cancelled || !e->owner; });
}

}  // namespace engine
