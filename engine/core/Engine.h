// Engine: the object tree, its lifecycle, screen sets, templates, timed calls,
// routines, the clock and tweens, advanced one frame at a time by a host.
//
// One engine is current per thread of control (the last one constructed);
// game code reaches it through Engine::Current() and the shorthands of Time.h.
//
//   engine::Engine e;                          // virtual clock, 60 fps
//   e.RegisterScreenSet("Game", [](engine::Engine& e) { BuildGame(e); });
//   e.OpenScreenSet("Game");                   // built at the end of the frame
//   e.Step();                                  // one frame
//
// Frame order: clock, fixed steps, started hooks, frame hooks, timed calls,
// routines, tweens, late-frame hooks, frame-end systems (drawing, audio),
// deferred destruction, then pending screen-set changes.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"

namespace engine {

struct EngineConfig {
    int targetFrameRate = 60;
    size_t tweenCapacity = 400;
    bool virtualClock = true;        // false: time follows the clock source (a window)
};

// The handle of a background screen-set open.
class ScreenSetLoad {
public:
    bool allowActivation = true;     // held back while false
    bool IsDone() const { return done; }
    float Progress() const { return progress; }  // 0.9 once prepared and held, 1 when done
    const std::string& Name() const { return name; }

private:
    friend class Engine;
    std::string name;
    bool done = false;
    float progress = 0;
    bool prepared = false;
    std::shared_ptr<void> job;       // the worker's state
};

class Engine {
public:
    using Builder = std::function<void(Engine&)>;
    using Preparer = std::function<void()>;  // loads assets; runs on a worker thread
    using TemplateBuilder = std::function<Object&(Engine&, Object* parent)>;

    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* CurrentOrNull();

    // ----- objects -----
    // A new active object, last among its siblings (a root of the screen set being built, or of the active one).
    Object& CreateObject(std::string name, Object* parent = nullptr);
    // Marks for destruction at the end of the frame, with its subtree.
    void Destroy(Object& object);
    void Destroy(Component& component);
    // Destroys at once (tests, teardown); hooks run as for deferred destruction.
    void DestroyImmediate(Object& object);
    // A copy of an object and its subtree under a parent (last among the siblings);
    // created hooks run at once, started hooks before its first frame.
    Object& Copy(const Object& original, Object* parent);
    // Keeps a root object (and what is under it) alive across screen-set changes.
    void MarkSurvives(Object& object);

    template <class T>
    T* FindByType() const {
        T* found = nullptr;
        VisitActive([&](Object& o) {
            if (found) return false;
            for (auto& c : o.Components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->pendingDestroy) { found = t; return false; }
            return true;
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindAllByType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Object* root : roots) {
            auto part = root->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
    Object* FindByPath(std::string_view path) const;   // "Root/Child/..."; first match
    Object* FindWithTag(std::string_view tag) const;    // first active object with the tag
    const std::vector<Object*>& Roots() const { return roots; }
    // Depth-first over every live object (active or not); return false from fn to prune its subtree.
    void VisitAll(const std::function<bool(Object&)>& fn) const;
    size_t ObjectCount() const;

    // ----- screen sets -----
    void RegisterScreenSet(std::string name, Builder build, Preparer prepare = {});
    bool HasScreenSet(std::string_view name) const;
    // Replaces the current set at the end of this frame (survivors stay).
    void OpenScreenSet(std::string name);
    // Prepares on a worker thread; activation (on the main thread) waits for allowActivation.
    std::shared_ptr<ScreenSetLoad> OpenScreenSetInBackground(std::string name);
    const std::string& ActiveScreenSet() const { return activeSet; }
    // Builds a set at once (tests and the host's first set).
    void OpenScreenSetNow(std::string name);

    // ----- templates by resource path -----
    void RegisterTemplate(std::string path, TemplateBuilder build);
    bool HasTemplate(std::string_view path) const;
    // Builds the template under a parent, as a copy: created hooks at once. None when unknown (logged).
    Object* Instantiate(std::string_view path, Object* parent = nullptr);

    // ----- time and frames -----
    Clock& GetClock() { return clock; }
    const Clock& GetClock() const { return clock; }
    // The source of unscaled time when the clock is not virtual (seconds since start).
    void SetClockSource(std::function<double()> source);
    void Step();                       // one frame
    void StepFrames(long long frames);
    void AdvanceSeconds(double seconds);  // whole frames covering the time
    TweenSystem& Tweens() { return tweens; }
    Input& GetInput() { return input; }

    // Where an object is on screen (set by the UI layer); none before it exists or for objects without a rect.
    using RectProvider = std::function<std::optional<Rect>(const Object&)>;
    void SetScreenRectProvider(RectProvider provider) { rectProvider = std::move(provider); }
    std::optional<Rect> ScreenRectOf(const Object& object) const {
        return rectProvider ? rectProvider(object) : std::nullopt;
    }

    // Systems of other layers (input, drawing, audio) hook into the frame without the core knowing them.
    enum class Phase { BeforeFrame, AfterLateFrame, FrameEnd };
    int AddSystem(Phase phase, std::function<void()> fn);
    void RemoveSystem(int id);

    // Screen size in pixels, set by the host (headless --screen, or the window's drawable size).
    Vec2 ScreenSize() const { return screenSize; }
    void SetScreenSize(Vec2 pixels) { if (pixels.x >= 1 && pixels.y >= 1) screenSize = pixels; }

    // The application lost or regained the foreground: runs OnApplicationPause on active components.
    void NotifyPause(bool paused);

    // Quit request from the game or the host.
    void RequestQuit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }

    // ----- used by Component -----
    void Schedule(Component& owner, std::string name, std::function<void()> call, double delay, double period);
    void CancelSchedules(const Component& owner, std::string_view name, bool all);
    bool HasSchedule(const Component& owner, std::string_view name, bool any) const;
    int StartRoutine(Component& owner, Routine routine);
    void StopRoutine(const Component& owner, int id, bool all);
    void ComponentEnabledChanged(Component& c);
    void ComponentAttached(Component& c);

private:
    friend class Object;
    struct ScreenSetEntry {
        Builder build;
        Preparer prepare;
    };
    struct ScheduleEntry {
        Ref<Component> owner;
        const Component* ownerKey;
        std::string name;
        std::function<void()> call;
        double start;     // scaled time of the first due
        double period;    // 0: one-shot
        long long k = 0;  // number of runs so far
        long long seq;
        bool cancelled = false;
        double Due() const { return start + double(k) * period; }
    };
    struct DueOrder {
        bool operator()(const std::shared_ptr<ScheduleEntry>& a, const std::shared_ptr<ScheduleEntry>& b) const {
            const double da = a->Due(), db = b->Due();
            return da != db ? da > db : a->seq > b->seq;
        }
    };
    struct RoutineEntry {
        int id;
        Ref<Component> owner;
        const Component* ownerKey;
        Routine::Handle handle;
        std::shared_ptr<RoutineWait> wait;
        long long startFrame;
        bool stopped = false;
    };

    bool VisitActive(const std::function<bool(Object&)>& fn) const;
    void Activate(Object& object);              // run held hooks of a subtree now active
    void Activate(const std::vector<Ref<Object>>& newRoots);
    void RunCreated(Object& object);
    void RunEnabledChanges(Object& object, bool nowActive);
    void QueueStart(Component& c);
    void RunStarts();
    void RunTimedCalls();
    void RunRoutines();
    void ResumeRoutine(RoutineEntry& r);
    void DestroyPending();
    void DestroyTree(Object& object, bool runHooks);
    void DestroyComponentNow(Component& c);
    void DetachRoot(Object& object);
    Object& AttachNew(std::unique_ptr<Object> object, Object* parent);
    Object& CopyTree(const Object& original, Object* parent, std::vector<std::pair<const Object*, Object*>>& objects,
                     std::vector<std::pair<const Component*, Component*>>& comps);
    void BuildScreenSet(const std::string& name);
    void ProcessScreenSetChanges();
    void VisitAllFrom(Object& object, const std::function<bool(Object&)>& fn) const;
    std::vector<Component*> ActiveComponents();
    void RunSystems(Phase phase);

    EngineConfig config;
    Clock clock;
    std::function<double()> clockSource;
    TweenSystem tweens;
    Input input;
    RectProvider rectProvider;
    std::vector<std::unique_ptr<Object>> ownedRoots;
    std::vector<Object*> roots;
    std::vector<Ref<Object>> pendingObjects;
    std::vector<Ref<Component>> pendingComponents;
    std::vector<Ref<Component>> startQueue;
    std::map<std::string, ScreenSetEntry, std::less<>> screenSets;
    std::map<std::string, TemplateBuilder, std::less<>> templates;
    std::string activeSet;
    std::string buildingSet;
    std::optional<std::string> pendingOpen;
    std::vector<std::shared_ptr<ScreenSetLoad>> loads;
    std::priority_queue<std::shared_ptr<ScheduleEntry>, std::vector<std::shared_ptr<ScheduleEntry>>, DueOrder> schedule;
    std::vector<std::shared_ptr<ScheduleEntry>> liveSchedules;
    long long nextSeq = 0;
    std::vector<RoutineEntry> routines;
    std::vector<RoutineEntry> routinesAdded;
    bool runningRoutines = false;
    int nextRoutineId = 1;
    struct System {
        int id;
        Phase phase;
        std::function<void()> fn;
    };
    std::vector<System> systems;
    int nextSystemId = 1;
    double fixedAccumulator = 0;
    bool quitRequested = false;
    Vec2 screenSize{1080, 1920};
    bool inStep = false;
    bool processingSets = false;
    int holdDepth = 0;                // > 0 while a template or copy is being built
    size_t activeComponentHint = 0;
    Engine* previous = nullptr;
};

// Shorthands for the current engine.
inline void Destroy(Object& o) { Engine::Current().Destroy(o); }
inline void Destroy(Component& c) { Engine::Current().Destroy(c); }
template <class T>
T* FindByType() { return Engine::Current().FindByType<T>(); }
inline TweenSystem& Tweens() { return Engine::Current().Tweens(); }

}  // namespace engine
