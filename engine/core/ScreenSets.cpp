/*
 * Keeps named builders with optional preparers and turns open requests into calls of the engine's
 * build function. An open asked for at once waits in `pending`; a background open gets a
 * ScreenSetLoad in `loads` and, if it has a preparer, a worker. Both are acted on in Process, so
 * building happens on the thread that calls it. The worker shares just the atomic progress value
 * and its future with the load.
 */
#include "engine/core/ScreenSets.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "engine/core/Log.h"

namespace engine {
namespace {
// The load holds its future as a void pointer, so the header needs no <future>. The cast is valid
// because OpenInBackground stores only this type there; a load without a worker gives null.
std::shared_ptr<std::future<void>> JobOf(const std::shared_ptr<void>& job) {
    return std::static_pointer_cast<std::future<void>>(job);
}
void UnknownSet(const std::string& name) { Log::Error("no screen set named \"" + name + "\""); }
}  // namespace

void ScreenSets::Register(std::string name, Builder build, Preparer prepare) {
    // Registering a name again replaces its builder and preparer.
    sets[std::move(name)] = {std::move(build), std::move(prepare)};
}

bool ScreenSets::Has(std::string_view name) const { return sets.find(name) != sets.end(); }

// The name must be registered: the lookup result is used without a check.
const ScreenSets::Builder& ScreenSets::BuilderOf(const std::string& name) const { return sets.find(name)->second.build; }

bool ScreenSets::RequestOpen(std::string name) {
    if (!Has(name)) {
        UnknownSet(name);
        return false;
    }
    // There is one pending slot, so a later request before the next Process replaces this one.
    pending = std::move(name);
    return true;
}

float ScreenSetLoad::Progress() const {
    if (done || prepared) return progress;
    // A report of 0.5 shows as 0.45, and one of 3 is clamped to 1 and shows as 0.9. Relaxed order
    // is enough because no other data is read on the strength of this number.
    return virtualClock ? 0.0f : 0.9f * std::clamp(reported->load(std::memory_order_relaxed), 0.0f, 1.0f);
}

std::shared_ptr<ScreenSetLoad> ScreenSets::OpenInBackground(std::string name, bool virtualClock) {
    auto load = std::make_shared<ScreenSetLoad>();
    load->name = name;
    load->virtualClock = virtualClock;
    auto it = sets.find(name);
    if (it == sets.end()) {
        UnknownSet(name);
        load->done = true;  // nothing will come; callers must not wait forever
        return load;
    }
    if (it->second.prepare) {
        // The lambda shares ownership of the atomic, not of the load, so the worker can still
        // report after the caller has dropped its handle.
        auto report = [reported = load->reported](float f) { reported->store(f, std::memory_order_relaxed); };
        // The async policy is needed: a deferred task would never poll as ready in Process. The
        // preparer is copied, so registering the name again does not disturb a running worker.
        load->job = std::make_shared<std::future<void>>(
            std::async(std::launch::async, [prepare = it->second.prepare, report] { prepare(report); }));
    }
    // This reference keeps the load alive until it is built, even if the caller drops the handle.
    loads.push_back(load);
    return load;
}

void ScreenSets::Process(bool virtualClock, const std::function<void(const std::string&)>& build) {
    processing = true;
    // Index loop over copies: a build may start another background open.
    for (size_t i = 0; i < loads.size(); ++i) {
        const std::shared_ptr<ScreenSetLoad> load = loads[i];
        if (load->done) continue;
        auto job = JobOf(load->job);
        if (!load->prepared) {
            // Without a worker the set is ready at once. With the virtual clock the poll is
            // skipped and get() below does the waiting; otherwise a zero timeout only looks.
            const bool ready = !job || virtualClock || job->wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            if (ready) {
                // get() rethrows what the preparer threw and leaves the future invalid, so it may
                // run once only; `prepared` guards that.
                if (job) job->get();
                load->prepared = true;
                load->progress = 0.9f;
            }
        }
        // Tested apart from the step above, so a load can be prepared and built in the same pass.
        // A held one is looked at again in each Process.
        if (load->prepared && load->allowActivation) {
            build(load->name);
            load->done = true;
            load->progress = 1;
        }
    }
    std::erase_if(loads, [](auto& l) { return l->done; });
    // The name is taken out before the build, so a request made by that build counts as a new one.
    // After 8 builds a request still pending stays for the next Process.
    for (int hops = 0; pending && hops < 8; ++hops) {
        std::string name = std::move(*pending);
        pending.reset();
        build(name);
    }
    processing = false;
}

void ScreenSets::WaitForWorkers() {
    // A future already taken by get() is no longer valid and must not be waited on. wait() does
    // not rethrow a preparer's exception, which suits the destructor.
    for (auto& l : loads)
        if (auto job = JobOf(l->job); job && job->valid()) job->wait();
}

}  // namespace engine
