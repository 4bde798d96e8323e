// ScreenSets: the screen sets registered by name, the open asked for, and the
// background opens whose assets are prepared on a worker thread. It decides
// what is built when; the engine does the building (unloading the old set,
// running the builder, activating the new roots).
//
// Rules:
// - Process builds, in this order: every background open that is prepared and
//   allowed to activate (in the order they were asked for), then the pending
//   open; a set's own build may ask for another, followed up to 8 hops (a cold
//   start sent back to the splash).
// - With the virtual clock Process waits for a worker still preparing, so a
//   headless run does not depend on how fast the worker is; otherwise it looks
//   again next frame.
// - A preparer may report how far it has got (0 to 1); Progress() shows it,
//   scaled to 0..0.9, while the clock is real. Under the virtual clock it reads
//   0 until Process has taken the prepared set, so every run reads the same.
// - A background open of an unknown set is done at once (logged): callers must
//   not wait for it forever.
//
// Main thread only; the preparers run on their workers. The destructor waits
// for workers still preparing.
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

// The handle of a background screen-set open.
class ScreenSetLoad {
public:
    bool allowActivation = true;     // held back while false
    bool IsDone() const { return done; }
    // While preparing: 0.9 x what the preparer reported (0 under the virtual clock);
    // 0.9 once prepared and held, 1 when done.
    float Progress() const;
    const std::string& Name() const { return name; }

private:
    friend class ScreenSets;
    std::string name;
    bool done = false;
    float progress = 0;
    bool prepared = false;
    bool virtualClock = false;
    std::shared_ptr<std::atomic<float>> reported = std::make_shared<std::atomic<float>>(0.0f);  // by the worker
    std::shared_ptr<void> job;       // the worker's state
};

class ScreenSets {
public:
    using Builder = std::function<void(Engine&)>;
    using Report = std::function<void(float)>;      // how far the preparer has got, 0 to 1; any thread
    using Preparer = std::function<void(const Report&)>;  // loads assets; runs on a worker thread

    ScreenSets() = default;
    ScreenSets(const ScreenSets&) = delete;
    ScreenSets& operator=(const ScreenSets&) = delete;
    ~ScreenSets() { WaitForWorkers(); }

    void Register(std::string name, Builder build, Preparer prepare);
    bool Has(std::string_view name) const;
    const Builder& BuilderOf(const std::string& name) const;  // a registered name

    // Marks a set to be built at the next Process; false (logged) for an unknown name.
    bool RequestOpen(std::string name);
    std::shared_ptr<ScreenSetLoad> OpenInBackground(std::string name, bool virtualClock);
    // Builds what is due (see above) through `build`.
    void Process(bool virtualClock, const std::function<void(const std::string&)>& build);
    bool Processing() const { return processing; }
    void WaitForWorkers();

    // The set built last, and the one being built now ("" outside a build).
    const std::string& Active() const { return active; }
    const std::string& Building() const { return building; }
    void BeginBuild(const std::string& name) { building = active = name; }
    void EndBuild() { building.clear(); }

private:
    struct Entry {
        Builder build;
        Preparer prepare;
    };
    std::map<std::string, Entry, std::less<>> sets;
    std::string active;
    std::string building;
    std::optional<std::string> pending;
    std::vector<std::shared_ptr<ScreenSetLoad>> loads;
    bool processing = false;
};

}  // namespace engine
