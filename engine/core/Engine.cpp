#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <future>

#include "engine/core/CopyCensus.h"
#include "engine/core/Log.h"
#include "engine/core/TimedCallContext.h"

namespace engine {
namespace {
Engine* current = nullptr;
}

Engine::Engine(EngineConfig cfg) : config(cfg), tweens(cfg.tweenCapacity) {
    clock.isVirtual = cfg.virtualClock;
    clock.realStart = WallClockSeconds();
    clock.SetTargetFrameRate(cfg.targetFrameRate);
    previous = current;
    current = this;
}

Engine::~Engine() {
    // Tear the tree down with hooks, as an unload would, so services can flush.
    while (!roots.empty()) DestroyTree(*roots.back(), true);
    for (auto& r : routines) if (r.handle) r.handle.destroy();
    for (auto& r : routinesAdded) if (r.handle) r.handle.destroy();
    for (auto& l : loads)
        if (auto job = std::static_pointer_cast<std::future<void>>(l->job); job && job->valid()) job->wait();
    if (current == this) current = previous;
}

Engine& Engine::Current() { return *current; }
Engine* Engine::CurrentOrNull() { return current; }

// ---------------------------------------------------------------- objects

Object& Engine::AttachNew(std::unique_ptr<Object> object, Object* parent) {
    Object& o = *object;
    o.parent = parent;
    if (parent) {
        parent->children.push_back(std::move(object));
        parent->childView.push_back(&o);
    } else {
        ownedRoots.push_back(std::move(object));
        roots.push_back(&o);
    }
    return o;
}

void Engine::DetachRoot(Object& object) {
    roots.erase(std::remove(roots.begin(), roots.end(), &object), roots.end());
}

Object& Engine::CreateObject(std::string name, Object* parent) {
    auto owned = std::unique_ptr<Object>(new Object(*this, std::move(name)));
    owned->screenSet = buildingSet.empty() ? activeSet : buildingSet;
    const bool hold = !buildingSet.empty() || (parent && parent->building) || holdDepth > 0;
    owned->building = hold;
    Object& o = AttachNew(std::move(owned), parent);
    if (!hold) o.RefreshHierarchyActive(parent ? parent->activeInHierarchy : true);
    return o;
}

void Engine::ComponentAttached(Component& c) {
    Object& o = c.GetObject();
    if (o.building || !o.activeInHierarchy) return;  // held until the object is activated
    c.created = true;
    c.OnCreated();
    if (c.enabled && o.activeInHierarchy && !c.pendingDestroy) {
        c.enabledCalled = true;
        c.OnEnabled();
    }
    QueueStart(c);
}

void Engine::ComponentEnabledChanged(Component& c) {
    Object& o = c.GetObject();
    if (o.building || !o.activeInHierarchy || !c.created) return;
    if (c.enabled && !c.enabledCalled) {
        c.enabledCalled = true;
        c.OnEnabled();
        QueueStart(c);
    } else if (!c.enabled && c.enabledCalled) {
        c.enabledCalled = false;
        c.OnDisabled();
    }
}

void Engine::RunEnabledChanges(Object& o, bool nowActive) {
    // Index loop: a hook may add components to its own object.
    for (size_t i = 0; i < o.components.size(); ++i) {
        Component& c = *o.components[i];
        if (c.pendingDestroy) continue;
        if (nowActive) {
            if (!c.created) {
                c.created = true;
                c.OnCreated();
                if (!o.activeInHierarchy) return;  // the hook deactivated its own object
            }
        }
    }
    for (size_t i = 0; i < o.components.size(); ++i) {
        Component& c = *o.components[i];
        if (c.pendingDestroy) continue;
        if (nowActive && o.activeInHierarchy && c.enabled && !c.enabledCalled) {
            c.enabledCalled = true;
            c.OnEnabled();
            QueueStart(c);
        } else if (!nowActive && c.enabledCalled) {
            c.enabledCalled = false;
            c.OnDisabled();
        }
    }
}

void Engine::QueueStart(Component& c) {
    if (c.started || c.queuedForStart) return;
    c.queuedForStart = true;
    startQueue.emplace_back(&c);
}

void Engine::RunStarts() {
    // Starts may queue more starts (objects made in a started hook); those run in this pass too.
    for (size_t i = 0; i < startQueue.size(); ++i) {
        Component* c = startQueue[i].Get();
        if (!c) continue;
        c->queuedForStart = false;
        if (c->started || c->pendingDestroy) continue;
        if (!c->IsActiveAndEnabled()) continue;  // queued again when it is enabled
        c->started = true;
        c->OnStarted();
    }
    startQueue.clear();
}

void Engine::Activate(const std::vector<Ref<Object>>& newRoots) {
    // First the whole new tree reads as active in the hierarchy, so a hook that
    // looks for another component of the same set finds it before its own hooks ran.
    for (auto& r : newRoots)
        if (Object* root = r.Get())
            VisitAllFrom(*root, [](Object& o) {
                o.building = false;
                o.activeInHierarchy = o.activeSelf && (o.parent ? o.parent->activeInHierarchy : true);
                return true;
            });
    std::vector<Ref<Object>> order;
    for (auto& r : newRoots)
        if (Object* root = r.Get()) VisitAllFrom(*root, [&](Object& o) { order.emplace_back(&o); return true; });
    for (auto& r : order)
        if (Object* o = r.Get(); o && o->activeInHierarchy && !o->pendingDestroy) RunEnabledChanges(*o, true);
}

void Engine::Activate(Object& object) { Activate(std::vector<Ref<Object>>{Ref<Object>(&object)}); }

void Engine::Destroy(Object& object) {
    if (object.pendingDestroy) return;
    object.pendingDestroy = true;
    pendingObjects.emplace_back(&object);
}

void Engine::Destroy(Component& component) {
    if (component.pendingDestroy) return;
    component.pendingDestroy = true;
    pendingComponents.emplace_back(&component);
}

void Engine::DestroyImmediate(Object& object) { DestroyTree(object, true); }

void Engine::DestroyComponentNow(Component& c) {
    if (c.enabledCalled) {
        c.enabledCalled = false;
        c.OnDisabled();
    }
    if (c.created) c.OnDestroyed();
    c.MarkDead();
}

void Engine::DestroyTree(Object& object, bool runHooks) {
    if (runHooks) {
        // Disabled hooks for the subtree first, then destroyed hooks, like an unload.
        std::vector<Ref<Object>> all;
        VisitAllFrom(object, [&](Object& o) { all.emplace_back(&o); return true; });
        for (auto& r : all)
            if (Object* o = r.Get())
                for (size_t i = 0; i < o->components.size(); ++i) {
                    Component& c = *o->components[i];
                    if (c.enabledCalled) {
                        c.enabledCalled = false;
                        c.OnDisabled();
                    }
                }
        for (auto& r : all)
            if (Object* o = r.Get()) {
                o->activeInHierarchy = false;
                for (size_t i = 0; i < o->components.size(); ++i)
                    if (o->components[i]->created && o->components[i]->IsAlive()) {
                        o->components[i]->created = false;
                        o->components[i]->OnDestroyed();
                    }
            }
    }
    VisitAllFrom(object, [](Object& o) {
        for (auto& c : o.components) c->MarkDead();
        o.MarkDead();
        return true;
    });
    // Unlink and free.
    if (Object* p = object.parent) {
        p->childView.erase(std::remove(p->childView.begin(), p->childView.end(), &object), p->childView.end());
        auto it = std::find_if(p->children.begin(), p->children.end(), [&](auto& c) { return c.get() == &object; });
        if (it != p->children.end()) p->children.erase(it);
    } else {
        DetachRoot(object);
        auto it = std::find_if(ownedRoots.begin(), ownedRoots.end(), [&](auto& c) { return c.get() == &object; });
        if (it != ownedRoots.end()) ownedRoots.erase(it);
    }
}

void Engine::DestroyPending() {
    // Destroyed hooks may destroy more; go on until nothing is pending.
    while (!pendingObjects.empty() || !pendingComponents.empty()) {
        auto objects = std::move(pendingObjects);
        pendingObjects.clear();
        for (auto& r : objects)
            if (Object* o = r.Get()) DestroyTree(*o, true);
        auto comps = std::move(pendingComponents);
        pendingComponents.clear();
        for (auto& r : comps) {
            Component* c = r.Get();
            if (!c) continue;
            Object& o = c->GetObject();
            DestroyComponentNow(*c);
            auto it = std::find_if(o.components.begin(), o.components.end(), [&](auto& p) { return p.get() == c; });
            if (it != o.components.end()) o.components.erase(it);
        }
    }
}

void Engine::MarkSurvives(Object& object) {
    if (object.parent) object.SetParent(nullptr, true);  // only whole roots can survive
    object.survives = true;
}

Object& Engine::CopyTree(const Object& original, Object* parent, std::vector<std::pair<const Object*, Object*>>& objects,
                         std::vector<std::pair<const Component*, Component*>>& comps) {
    Object& copy = CreateObject(original.name, parent);
    copy.tag = original.tag;
    copy.activeSelf = original.activeSelf;
    copy.transform = original.transform;
    objects.emplace_back(&original, &copy);
    for (auto& c : original.components) {
        if (c->pendingDestroy) continue;
        auto clone = CopyCensus::Clone(*c, comps.size());
        if (!clone) {
            Log::Warning("cannot copy component " + std::string(c->TypeName()) + " of " + original.Path());
            continue;
        }
        clone->created = clone->started = clone->enabledCalled = clone->queuedForStart = clone->pendingDestroy = false;
        Component* raw = clone.get();
        clone->object = &copy;
        copy.components.push_back(std::move(clone));
        comps.emplace_back(c.get(), raw);
    }
    for (Object* child : original.childView)
        if (!child->pendingDestroy) CopyTree(*child, &copy, objects, comps);
    return copy;
}

Object& Engine::Copy(const Object& original, Object* parent) {
    std::vector<std::pair<const Object*, Object*>> objects;
    std::vector<std::pair<const Component*, Component*>> comps;
    auto census = std::make_unique<CopyCensus>();  // ends before the copy's hooks run
    ++holdDepth;
    Object& copy = CopyTree(original, parent, objects, comps);
    --holdDepth;
    using ObjectPairs = std::vector<std::pair<const Object*, Object*>>;
    using ComponentPairs = std::vector<std::pair<const Component*, Component*>>;
    struct PairMap final : CopyMap {
        const ObjectPairs& objects;
        const ComponentPairs& comps;
        PairMap(const ObjectPairs& o, const ComponentPairs& c) : objects(o), comps(c) {}
        Object* Map(Object* original) const override {
            for (auto& [from, to] : objects) if (from == original) return to;
            return original;
        }
        Component* Map(Component* original) const override {
            for (auto& [from, to] : comps) if (from == original) return to;
            return original;
        }
    } map(objects, comps);
    struct Remapper final : FieldVisitor {
        const CopyMap& map;
        CopyCensus& census;
        Remapper(const CopyMap& m, CopyCensus& c) : map(m), census(c) {}
        void OnRef(std::string_view, RefSlot& slot) override {
            slot.Remap(map);
            census.Listed(slot.Address());
        }
    } remapper(map, *census);
    for (auto& [from, to] : comps) to->ListFields(remapper);
    census->ReportUnlisted(original, objects, comps);
    census.reset();
    Activate(copy);
    return copy;
}

// ---------------------------------------------------------------- look-ups

void Engine::VisitAllFrom(Object& object, const std::function<bool(Object&)>& fn) const {
    if (!fn(object)) return;
    for (size_t i = 0; i < object.childView.size(); ++i) VisitAllFrom(*object.childView[i], fn);
}

void Engine::VisitAll(const std::function<bool(Object&)>& fn) const {
    for (size_t i = 0; i < roots.size(); ++i) VisitAllFrom(*roots[i], fn);
}

bool Engine::VisitActive(const std::function<bool(Object&)>& fn) const {
    bool go = true;
    std::function<void(Object&)> walk = [&](Object& o) {
        if (!go || !o.activeInHierarchy || o.pendingDestroy) return;
        if (!fn(o)) { go = false; return; }
        for (Object* c : o.childView) walk(*c);
    };
    for (Object* r : roots) walk(*r);
    return go;
}

size_t Engine::ObjectCount() const {
    size_t n = 0;
    VisitAll([&](Object&) { ++n; return true; });
    return n;
}

Object* Engine::FindByPath(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (Object* r : roots) {
        if (r->name != head || r->pendingDestroy) continue;
        if (slash == std::string_view::npos) return r;
        if (Object* found = r->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

Object* Engine::FindWithTag(std::string_view tag) const {
    Object* found = nullptr;
    VisitActive([&](Object& o) {
        if (o.tag == tag) { found = &o; return false; }
        return true;
    });
    return found;
}

// ---------------------------------------------------------------- screen sets and templates

void Engine::RegisterScreenSet(std::string name, Builder build, Preparer prepare) {
    screenSets[std::move(name)] = {std::move(build), std::move(prepare)};
}

bool Engine::HasScreenSet(std::string_view name) const { return screenSets.find(name) != screenSets.end(); }

void Engine::OpenScreenSet(std::string name) {
    if (!HasScreenSet(name)) {
        Log::Error("no screen set named \"" + name + "\"");
        return;
    }
    pendingOpen = std::move(name);
    // Asked from inside a frame or a build (a component sending the run elsewhere): at the end of it.
    if (!inStep && !processingSets) ProcessScreenSetChanges();
}

void Engine::OpenScreenSetNow(std::string name) {
    if (!HasScreenSet(name)) {
        Log::Error("no screen set named \"" + name + "\"");
        return;
    }
    pendingOpen = std::move(name);
    if (!processingSets) ProcessScreenSetChanges();
}

std::shared_ptr<ScreenSetLoad> Engine::OpenScreenSetInBackground(std::string name) {
    auto load = std::make_shared<ScreenSetLoad>();
    load->name = name;
    auto it = screenSets.find(name);
    if (it == screenSets.end()) {
        Log::Error("no screen set named \"" + name + "\"");
        load->done = true;  // nothing will come; callers must not wait forever
        return load;
    }
    if (it->second.prepare)
        load->job = std::make_shared<std::future<void>>(std::async(std::launch::async, it->second.prepare));
    loads.push_back(load);
    return load;
}

void Engine::BuildScreenSet(const std::string& name) {
    // Unload: every root that does not survive goes, with hooks.
    std::vector<Ref<Object>> old(roots.begin(), roots.end());
    for (auto& r : old)
        if (Object* o = r.Get(); o && !o->survives) DestroyTree(*o, true);
    DestroyPending();
    std::vector<Ref<Object>> existing(roots.begin(), roots.end());
    buildingSet = name;
    activeSet = name;
    screenSets[name].build(*this);
    buildingSet.clear();
    // Activate the new roots together: every created hook before any started hook.
    std::vector<Ref<Object>> fresh;
    for (Object* r : roots)
        if (std::find(existing.begin(), existing.end(), Ref<Object>(r)) == existing.end()) fresh.emplace_back(r);
    Activate(fresh);
}

void Engine::ProcessScreenSetChanges() {
    processingSets = true;
    // Index loop over copies: a build may start another background open.
    for (size_t i = 0; i < loads.size(); ++i) {
        const std::shared_ptr<ScreenSetLoad> load = loads[i];
        if (load->done) continue;
        auto job = std::static_pointer_cast<std::future<void>>(load->job);
        if (!load->prepared) {
            // The virtual clock must not depend on how fast the worker is: wait for it.
            const bool ready = !job || clock.Virtual() ||
                               job->wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            if (ready) {
                if (job) job->get();
                load->prepared = true;
                load->progress = 0.9f;
            }
        }
        if (load->prepared && load->allowActivation) {
            BuildScreenSet(load->name);
            load->done = true;
            load->progress = 1;
        }
    }
    loads.erase(std::remove_if(loads.begin(), loads.end(), [](auto& l) { return l->done; }), loads.end());
    // A set's own build may ask for another set (a cold start sent back to the splash).
    for (int hops = 0; pendingOpen && hops < 8; ++hops) {
        std::string name = std::move(*pendingOpen);
        pendingOpen.reset();
        BuildScreenSet(name);
    }
    processingSets = false;
}

void Engine::RegisterTemplate(std::string path, TemplateBuilder build) { templates[std::move(path)] = std::move(build); }
bool Engine::HasTemplate(std::string_view path) const { return templates.find(path) != templates.end(); }

Object* Engine::Instantiate(std::string_view path, Object* parent) {
    auto it = templates.find(path);
    if (it == templates.end()) {
        Log::Error("no template at \"" + std::string(path) + "\"");
        return nullptr;
    }
    ++holdDepth;
    Object& root = it->second(*this, parent);
    --holdDepth;
    Activate(root);
    return &root;
}

// ---------------------------------------------------------------- timed calls

void Engine::Schedule(Component& owner, std::string name, std::function<void()> call, double delay, double period) {
    if (period < 0) period = 0;
    auto e = std::make_shared<ScheduleEntry>();
    e->owner = &owner;
    e->ownerKey = &owner;
    e->name = std::move(name);
    e->call = std::move(call);
    e->start = clock.Time() + std::max(0.0, delay);
    e->period = period;
    e->seq = nextSeq++;
    schedule.push(e);
    liveSchedules.push_back(e);
}

void Engine::CancelSchedules(const Component& owner, std::string_view name, bool all) {
    for (auto& e : liveSchedules)
        if (e->ownerKey == &owner && (all || e->name == name)) e->cancelled = true;
    std::erase_if(liveSchedules, [](auto& e) { return e->cancelled; });
}

bool Engine::HasSchedule(const Component& owner, std::string_view name, bool any) const {
    return std::any_of(liveSchedules.begin(), liveSchedules.end(), [&](auto& e) {
        return !e->cancelled && e->owner && e->ownerKey == &owner && (any || e->name == name);
    });
}

void Engine::RunTimedCalls() {
    const double now = clock.Time();
    while (!schedule.empty() && schedule.top()->Due() <= now) {
        auto e = schedule.top();
        schedule.pop();
        if (e->cancelled || !e->owner) {
            e->cancelled = true;
            continue;
        }
        const double due = e->Due();
        const double scale = clock.TimeScale();
        const TimedCallContext ctx{due, now, scale > 0 ? clock.UnscaledTime() - (now - due) / scale : clock.UnscaledTime()};
        ++e->k;
        const bool repeats = e->period > 0;
        if (!repeats) e->cancelled = true;  // a one-shot no longer counts as invoking while it runs
        SetCurrentTimedCall(&ctx);
        e->call();
        SetCurrentTimedCall(nullptr);
        if (repeats && !e->cancelled && e->owner) schedule.push(e);
        else e->cancelled = true;
    }
    std::erase_if(liveSchedules, [](auto& e) { return e->cancelled || !e->owner; });
}

// ---------------------------------------------------------------- routines

void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
    RoutineWait& w = *h.promise().wait;
    const Clock& c = Engine::Current().GetClock();
    w.leaf = h;
    w.kind = kind;
    switch (kind) {
        case WaitKind::Scaled: w.until = c.Time() + seconds; break;
        case WaitKind::Unscaled: w.until = c.UnscaledTime() + seconds; break;
        default: w.until = double(c.FrameCount()); break;
    }
}

int Engine::StartRoutine(Component& owner, Routine routine) {
    if (!routine.Valid()) return 0;
    RoutineEntry r;
    r.id = nextRoutineId++;
    r.owner = &owner;
    r.ownerKey = &owner;
    r.handle = routine.Release();
    r.wait = r.handle.promise().wait;
    r.wait->leaf = r.handle;
    r.handle.resume();  // runs at once up to its first wait
    const int id = r.id;
    if (r.handle.done()) {
        r.handle.destroy();
        return id;
    }
    (runningRoutines ? routinesAdded : routines).push_back(std::move(r));
    return id;
}

void Engine::StopRoutine(const Component& owner, int id, bool all) {
    // Marked here, freed after the pass: a routine may stop itself while it runs.
    for (auto* list : {&routines, &routinesAdded})
        for (auto& r : *list)
            if (r.ownerKey == &owner && (all || r.id == id)) r.stopped = true;
}

void Engine::RunRoutines() {
    runningRoutines = true;
    const double now = clock.Time(), unscaled = clock.UnscaledTime();
    const long long frame = clock.FrameCount();
    for (size_t i = 0; i < routines.size(); ++i) {
        RoutineEntry& r = routines[i];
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
        r.wait->leaf.resume();
        if (routines[i].handle.done()) routines[i].stopped = true;
    }
    runningRoutines = false;
    for (auto& r : routines)
        if (r.stopped && r.handle) {
            r.handle.destroy();
            r.handle = nullptr;
        }
    std::erase_if(routines, [](auto& r) { return r.stopped; });
    for (auto& r : routinesAdded) routines.push_back(std::move(r));
    routinesAdded.clear();
}

// ---------------------------------------------------------------- frame

void Engine::SetClockSource(std::function<double()> source) { clockSource = std::move(source); }

int Engine::AddSystem(Phase phase, std::function<void()> fn) {
    systems.push_back({nextSystemId, phase, std::move(fn)});
    return nextSystemId++;
}

void Engine::RemoveSystem(int id) {
    std::erase_if(systems, [&](auto& s) { return s.id == id; });
}

void Engine::RunSystems(Phase phase) {
    for (size_t i = 0; i < systems.size(); ++i)
        if (systems[i].phase == phase) systems[i].fn();
}

void Engine::Step() {
    current = this;
    inStep = true;
    if (clock.isVirtual) {
        ++clock.virtualFrames;
        clock.Advance(clock.virtualBase + double(clock.virtualFrames) / clock.targetFrameRate);
        // Exact frame deltas, not differences of rounded times.
        clock.unscaledDelta = 1.0 / clock.targetFrameRate;
        clock.delta = clock.unscaledDelta * clock.timeScale;
    } else {
        const double t = clockSource ? clockSource() : clock.RealTime();
        clock.Advance(std::max(t, clock.unscaled));
    }
    input.BeginFrame();
    RunSystems(Phase::BeforeFrame);
    RunStarts();

    fixedAccumulator += clock.Delta();
    while (fixedAccumulator >= clock.FixedDelta() - 1e-9) {
        fixedAccumulator -= clock.FixedDelta();
        for (Component* c : ActiveComponents()) if (c->IsAlive() && c->IsActiveAndEnabled() && c->started) c->OnFixedStep();
    }
    for (Component* c : ActiveComponents()) if (c->IsAlive() && c->IsActiveAndEnabled() && c->started && !c->pendingDestroy) c->OnFrame();
    RunTimedCalls();
    RunRoutines();
    tweens.Update(clock.Delta(), clock.UnscaledDelta());
    for (Component* c : ActiveComponents()) if (c->IsAlive() && c->IsActiveAndEnabled() && c->started && !c->pendingDestroy) c->OnLateFrame();
    RunSystems(Phase::AfterLateFrame);
    RunSystems(Phase::FrameEnd);
    DestroyPending();
    ProcessScreenSetChanges();
    inStep = false;
}

std::vector<Component*> Engine::ActiveComponents() {
    std::vector<Component*> out;
    out.reserve(activeComponentHint);
    VisitActive([&](Object& o) {
        for (auto& c : o.components)
            if (c->enabled && !c->pendingDestroy) out.push_back(c.get());
        return true;
    });
    activeComponentHint = out.size();
    return out;
}

void Engine::NotifyPause(bool paused) {
    for (Component* c : ActiveComponents())
        if (c->IsAlive() && c->IsActiveAndEnabled()) c->OnApplicationPause(paused);
}

void Engine::StepFrames(long long frames) {
    for (long long i = 0; i < frames && !quitRequested; ++i) Step();
}

void Engine::AdvanceSeconds(double seconds) {
    const long long frames = (long long)std::ceil(seconds * clock.targetFrameRate - 1e-9);
    StepFrames(std::max(0LL, frames));
}

}  // namespace engine
