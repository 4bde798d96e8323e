// Engine: the object tree and its lifecycle, advanced one frame at a time by a
// host. Timed calls (TimedCalls.h), routines (Routines.h) and screen sets with
// their background loading (ScreenSets.h) are units of their own behind it;
// templates, systems, the clock, tweens and input hang off it directly.
//
// One engine is current per thread of control (the last one constructed, or
// the last one stepped); game code reaches it through Engine::Current() and the
// shorthands of Time.h.
//
//   engine::Engine e;                          // virtual clock, 60 fps
//   e.RegisterScreenSet("Game", [](engine::Engine& e) { BuildGame(e); });
//   e.OpenScreenSet("Game");                   // built at the end of the frame
//   e.Step();                                  // one frame
//
// Frame order (Step):
//   1. the clock advances one frame; the input takes the frame's samples
//   2. BeforeFrame systems (the event system turns pointer samples into events)
//   3. started hooks of components not yet started (and of those made by them)
//   4. fixed-step hooks, once per 0.02 s of scaled time accumulated
//   5. frame hooks
//   6. timed calls due by the frame's time
//   7. routines whose wait is over
//   8. tweens
//   9. late-frame hooks
//  10. AfterLateFrame systems, then FrameEnd systems (drawing, audio)
//  11. deferred destruction (destroyed hooks; what they destroy goes too)
//  12. screen-set changes: background opens ready to activate, then the open asked for
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/core/OwnedList.h"
#include "engine/core/Routines.h"
#include "engine/core/ScreenSets.h"
#include "engine/core/Time.h"
#include "engine/core/TimedCalls.h"
#include "engine/core/Tween.h"

namespace engine {

struct EngineConfig {
    int targetFrameRate = 60;
    size_t tweenCapacity = 400;
    bool virtualClock = true;        // false: time follows the clock source (a window)
};

class Engine {
public:
    using Builder = ScreenSets::Builder;
    using Preparer = ScreenSets::Preparer;  // loads assets; runs on a worker thread, may report its progress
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
        for (Object* root : roots.View()) {
            auto part = root->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
    Object* FindByPath(std::string_view path) const;   // "Root/Child/..."; first match
    Object* FindWithTag(std::string_view tag) const;    // first active object with the tag
    const std::vector<Object*>& Roots() const { return roots.View(); }
    // Depth-first over every live object (active or not); return false from fn to prune its subtree.
    void VisitAll(const std::function<bool(Object&)>& fn) const;
    size_t ObjectCount() const;

    // ----- screen sets -----
    void RegisterScreenSet(std::string name, Builder build, Preparer prepare = {});
    void RegisterScreenSet(std::string name, Builder build, std::function<void()> prepare);  // one that reports nothing
    bool HasScreenSet(std::string_view name) const;
    // Replaces the current set at the end of this frame (survivors stay).
    void OpenScreenSet(std::string name);
    // Prepares on a worker thread; activation (on the main thread) waits for allowActivation.
    std::shared_ptr<ScreenSetLoad> OpenScreenSetInBackground(std::string name);
    const std::string& ActiveScreenSet() const { return sets.Active(); }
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
    // Before the first frame: the clock starts at these times instead of 0 (a replay on a recording's own clock).
    void SetClockStart(double unscaled, double scaled);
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
    void Schedule(Component& owner, std::string name, std::function<void()> call, double delay, FramePeriod period);
    void CancelSchedules(const Component& owner, std::string_view name, bool all);
    bool HasSchedule(const Component& owner, std::string_view name, bool any) const;
    int StartRoutine(Component& owner, Routine routine);
    void StopRoutine(const Component& owner, int id, bool all);
    void ComponentEnabledChanged(Component& c);
    void ComponentAttached(Component& c);

private:
    friend class Object;
    // The hook transitions of a component; ChangeHooks is the one place its hook flags change.
    enum class HookStep { Create, Enable, Disable, Start, Destroy };
    bool ChangeHooks(Component& c, HookStep step);

    bool VisitActive(const std::function<bool(Object&)>& fn) const;
    void Activate(Object& object);              // run held hooks of a subtree now active
    void Activate(const std::vector<Ref<Object>>& newRoots);
    void RunEnabledChanges(Object& object, bool nowActive);
    void QueueStart(Component& c);
    void RunStarts();
    void DestroyPending();
    void DestroyTree(Object& object, bool runHooks);
    void DestroyComponentNow(Component& c);
    OwnedList<Object>& SiblingsOf(const Object& object);
    Object& AttachNew(std::unique_ptr<Object> object, Object* parent);
    Object& CopyTree(const Object& original, Object* parent, std::vector<std::pair<const Object*, Object*>>& objects,
                     std::vector<std::pair<const Component*, Component*>>& comps);
    void BuildScreenSet(const std::string& name);
    void ProcessScreenSetChanges();
    void VisitAllFrom(Object& object, const std::function<bool(Object&)>& fn) const;
    std::vector<Component*> ActiveComponents();
    void RunSystems(Phase phase);

    Clock clock;
    std::function<double()> clockSource;
    TweenSystem tweens;
    Input input;
    RectProvider rectProvider;
    OwnedList<Object> roots;
    std::vector<Ref<Object>> pendingObjects;
    std::vector<Ref<Component>> pendingComponents;
    std::vector<Ref<Component>> startQueue;
    std::map<std::string, TemplateBuilder, std::less<>> templates;
    // Destroyed in reverse: routine frames are freed before the screen sets wait for their workers.
    ScreenSets sets;
    TimedCalls timedCalls;
    Routines routines;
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
