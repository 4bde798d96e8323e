// Routines: the routines (Routine.h) the components of one engine have
// started. The engine runs them once a frame, after the timed calls.
//
// Rules:
// - Start runs a routine at once up to its first wait; one that ends there is
//   freed at once (its id is still returned).
// - Each frame every routine whose wait is over resumes once, in the order
//   they were started; a routine started during that pass first resumes in
//   the next frame.
// - A routine ends at its end, on Stop, or when its owner is destroyed; its
//   frame is freed after the pass, so a routine may stop itself while it runs.
//
// Main thread only.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class Clock;
class Component;

class Routines {
public:
    Routines() = default;
    Routines(const Routines&) = delete;
    Routines& operator=(const Routines&) = delete;
    ~Routines() { Clear(); }

    // The routine's id (0 for an empty routine).
    int Start(Component& owner, Routine routine);
    // The owner's routine with that id, or all of its routines.
    void Stop(const Component& owner, int id, bool all);
    void Run(const Clock& clock);
    // Frees every routine without resuming it.
    void Clear();

private:
    struct Entry {
        int id;
        Ref<Component> owner;
        const Component* ownerKey;  // still compares once the owner is gone
        Routine::Handle handle;
        std::shared_ptr<RoutineWait> wait;
        bool stopped = false;
    };

    std::vector<Entry> running;
    std::vector<Entry> added;  // started during Run; they join after the pass
    bool inRun = false;
    int nextId = 1;
};

}  // namespace engine
