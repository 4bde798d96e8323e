/*
 * Runs the coroutines of components: Start resumes one up to its first wait, await_suspend records
 * what it waits for in the shared RoutineWait, and Run resumes those that are due. Stop only marks
 * entries, and Run frees marked and finished ones after its pass, because a coroutine frame may be
 * destroyed only while suspended.
 */
#include "engine/core/Routines.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {

void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
    RoutineWait& w = *h.promise().wait;
    const Clock& c = Engine::Current().GetClock();
    w.leaf = h;
    w.kind = kind;
    // At time 10.0, a 0.5 second wait stores 10.5. NextFrame stores the current frame, say 7, and
    // Run needs a greater one, so it cannot resume within frame 7.
    switch (kind) {
        case WaitKind::Scaled: w.until = c.Time() + seconds; break;
        case WaitKind::Unscaled: w.until = c.UnscaledTime() + seconds; break;
        default: w.until = double(c.FrameCount()); break;
    }
}

int Routines::Start(Component& owner, Routine routine) {
    if (!routine.Valid()) return 0;
    Entry r;
    r.id = nextId++;
    r.owner = &owner;
    r.ownerKey = &owner;
    // The entry now owns the frame; otherwise the parameter's destructor would destroy it too.
    r.handle = routine.Release();
    r.wait = r.handle.promise().wait;
    r.wait->leaf = r.handle;
    r.handle.resume();  // runs at once up to its first wait
    const int id = r.id;
    // Finished without waiting: freed at once and never listed, though its id is still returned.
    if (r.handle.done()) {
        r.handle.destroy();
        return id;
    }
    (inRun ? added : running).push_back(std::move(r));
    return id;
}

void Routines::Stop(const Component& owner, int id, bool all) {
    // Marked here, freed after the pass: a routine may stop itself while it runs.
    for (auto* list : {&running, &added})
        for (auto& r : *list)
            if (r.ownerKey == &owner && (all || r.id == id)) r.stopped = true;
}

void Routines::Run(const Clock& clock) {
    inRun = true;
    const double now = clock.Time(), unscaled = clock.UnscaledTime();
    const long long frame = clock.FrameCount();
    for (size_t i = 0; i < running.size(); ++i) {
        Entry& r = running[i];
        if (r.stopped) continue;
        if (!r.owner) {
            r.stopped = true;
            continue;
        }
        const RoutineWait& w = *r.wait;
        bool due = false;
        switch (w.kind) {
            case WaitKind::Scaled: due = now >= w.until; break;
            case WaitKind::Unscaled: due = unscaled >= w.until; break;
            case WaitKind::NextFrame: due = double(frame) > w.until; break;
            case WaitKind::None: due = true; break;
        }
        if (!due) continue;
        // Resumes the innermost routine; when that ends, its awaiting routine continues within the
        // same call. Only the outermost handle tells whether the whole chain is done.
        r.wait->leaf.resume();
        if (running[i].handle.done()) running[i].stopped = true;
    }
    inRun = false;
    for (auto& r : running)
        if (r.stopped && r.handle) {
            r.handle.destroy();
            r.handle = nullptr;
        }
    std::erase_if(running, [](auto& r) { return r.stopped; });
    // Held back until now because growing the list during the pass could invalidate the entry
    // reference in use.
    for (auto& r : added) running.push_back(std::move(r));
    added.clear();
}

// Destroys frames immediately, so it must not be called from inside a running routine.
void Routines::Clear() {
    for (auto* list : {&running, &added}) {
        for (auto& r : *list)
            if (r.handle) r.handle.destroy();
        list->clear();
    }
}

}  // namespace engine
