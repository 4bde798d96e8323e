/*
 * Runs the object tree: it creates, activates, copies and destroys objects, and drives their
 * components' hooks frame by frame. New objects either become active at once or are held until a
 * screen set, template or copy is complete, and then Activate runs their hooks together.
 * ChangeHooks is the gate for the life-cycle hooks, with flags on the component that stop repeats.
 * Destroy only queues; DestroyPending frees the queue near the end of Step, before screen set
 * changes are carried out.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/CopyCensus.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"

namespace engine {

Engine::Engine(EngineConfig cfg) : tweens(cfg.tweenCapacity) {
    clock.isVirtual = cfg.virtualClock;
    clock.realStart = WallClockSeconds();
    clock.SetTargetFrameRate(cfg.targetFrameRate);
    // The engine that was current until now is remembered, so the destructor can put it back.
    previous = Services::Get<Engine>();
    Services::Set(this);
}

Engine::~Engine() {
    // Tear the tree down with hooks, as an unload would, so services can flush.
    while (!roots.Empty()) DestroyTree(roots.Back(), true);
    routines.Clear();
    sets.WaitForWorkers();
    // If another engine has become current in the meantime, it is left in place.
    if (Services::Get<Engine>() == this) Services::Set(previous);
}

Engine& Engine::Current() { return *Services::Get<Engine>(); }
Engine* Engine::CurrentOrNull() { return Services::Get<Engine>(); }

// ---------------------------------------------------------------- hook state

bool Engine::ChangeHooks(Component& c, HookStep step) {
    // In each step the flag changes before the hook runs, so a hook that leads back here for the
    // same step gets false instead of running twice. The result tells whether the hook ran.
    switch (step) {
        case HookStep::Create:
            if (c.created) return false;
            c.created = true;
            c.OnCreated();
            return true;
        case HookStep::Enable:
            if (c.enabledCalled) return false;
            c.enabledCalled = true;
            c.OnEnabled();
            QueueStart(c);  // a component enabled later than its set starts before its next frame
            return true;
        case HookStep::Disable:
            if (!c.enabledCalled) return false;
            c.enabledCalled = false;
            c.OnDisabled();
            return true;
        case HookStep::Start:
            if (c.started) return false;
            c.started = true;
            c.OnStarted();
            return true;
        case HookStep::Destroy:
            // A component whose created hook never ran gets no destroyed hook either. Clearing the
            // flag below makes a second call do nothing.
            if (!c.created || !c.IsAlive()) return false;
            c.created = false;
            c.OnDestroyed();
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- objects

OwnedList<Object>& Engine::SiblingsOf(const Object& object) { return object.parent ? object.parent->children : roots; }

Object& Engine::AttachNew(std::unique_ptr<Object> object, Object* parent) {
    object->parent = parent;
    return (parent ? parent->children : roots).Add(std::move(object));
}

Object& Engine::CreateObject(std::string name, Object* parent) {
    auto owned = std::unique_ptr<Object>(new Object(*this, std::move(name)));
    owned->screenSet = sets.Building().empty() ? sets.Active() : sets.Building();
    // An object is held while a screen set is being built, while its parent is held, or inside a
    // copy or template. Held objects run no hooks until Activate clears building.
    const bool hold = !sets.Building().empty() || (parent && parent->building) || holdDepth > 0;
    owned->building = hold;
    Object& o = AttachNew(std::move(owned), parent);
    if (!hold) o.RefreshHierarchyActive(parent ? parent->activeInHierarchy : true);
    return o;
}

void Engine::ComponentAttached(Component& c) {
    Object& o = c.GetObject();
    if (o.building || !o.activeInHierarchy) return;  // held until the object is activated
    ChangeHooks(c, HookStep::Create);
    // Tested afresh because the created hook may have disabled the component, deactivated its
    // object or asked for destruction.
    if (c.enabled && o.activeInHierarchy && !c.pendingDestroy) ChangeHooks(c, HookStep::Enable);
    QueueStart(c);  // in attach order, enabled or not
}

void Engine::ComponentEnabledChanged(Component& c) {
    Object& o = c.GetObject();
    // Before the created hook has run, the change stays in the flag alone; RunEnabledChanges and
    // ComponentAttached read it later.
    if (o.building || !o.activeInHierarchy || !c.created) return;
    ChangeHooks(c, c.enabled ? HookStep::Enable : HookStep::Disable);
}

void Engine::RunEnabledChanges(Object& o, bool nowActive) {
    // Index loop: a hook may add components to its own object.
    if (nowActive)
        for (size_t i = 0; i < o.components.size(); ++i) {
            Component& c = *o.components[i];
            if (c.pendingDestroy) continue;
            if (ChangeHooks(c, HookStep::Create) && !o.activeInHierarchy) return;  // the hook deactivated its own object
        }
    // Enabled hooks wait for a second loop, so the object's components have had their created
    // hooks before the first enabled hook. On deactivation this loop alone runs, with disabled
    // hooks.
    for (size_t i = 0; i < o.components.size(); ++i) {
        Component& c = *o.components[i];
        if (c.pendingDestroy) continue;
        if (!nowActive) ChangeHooks(c, HookStep::Disable);
        else if (o.activeInHierarchy && c.enabled) ChangeHooks(c, HookStep::Enable);
    }
}

void Engine::QueueStart(Component& c) {
    // The flag keeps a component from standing in the queue twice, for instance when enabling and
    // attaching both queue it.
    if (c.started || c.queuedForStart) return;
    c.queuedForStart = true;
    startQueue.emplace_back(&c);
}

void Engine::RunStarts() {
    // Starts may queue more starts (objects made in a started hook); those run in this pass too.
    for (size_t i = 0; i < startQueue.size(); ++i) {
        Component* c = startQueue[i].Get();
        if (!c) continue;
        // Cleared before the tests below, so a component skipped now can be queued again later.
        c->queuedForStart = false;
        if (c->started || c->pendingDestroy) continue;
        if (!c->IsActiveAndEnabled()) continue;  // queued again when it is enabled
        ChangeHooks(*c, HookStep::Start);
    }
    startQueue.clear();
}

// Works in three passes: mark the trees as active, note the objects, then run hooks. Held objects
// depend on this call to become live.
void Engine::Activate(const std::vector<Ref<Object>>& newRoots) {
    // First the whole new tree reads as active in the hierarchy, so a hook that
    // looks for another component of the same set finds it before its own hooks ran.
    for (auto& r : newRoots)
        if (Object* root = r.Get())
            VisitAllFrom(*root, [](Object& o) {
                o.building = false;
                // Parents are visited before children, so the parent's value is already up to
                // date: under a parent with activeSelf false, a child with activeSelf true still
                // reads as inactive.
                o.activeInHierarchy = o.activeSelf && (o.parent ? o.parent->activeInHierarchy : true);
                return true;
            });
    // The order is fixed before any hook runs. Refs are kept instead of pointers because a hook
    // may destroy objects further down the list, whose entries then read as null.
    std::vector<Ref<Object>> order;
    for (auto& r : newRoots)
        if (Object* root = r.Get()) VisitAllFrom(*root, [&](Object& o) { order.emplace_back(&o); return true; });
    for (auto& r : order)
        if (Object* o = r.Get(); o && o->activeInHierarchy && !o->pendingDestroy) RunEnabledChanges(*o, true);
}

void Engine::Activate(Object& object) { Activate(std::vector<Ref<Object>>{Ref<Object>(&object)}); }

// Only marks and queues, so the object stays valid for the rest of the frame. Asking twice queues
// it once.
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

// The object is freed before this returns, so the caller's reference must not be used afterwards.
void Engine::DestroyImmediate(Object& object) { DestroyTree(object, true); }

void Engine::DestroyComponentNow(Component& c) {
    ChangeHooks(c, HookStep::Disable);
    ChangeHooks(c, HookStep::Destroy);
    // Must come after the hooks: the destroy step is refused for a component that is no longer
    // alive.
    c.MarkDead();
}

void Engine::DestroyTree(Object& object, bool runHooks) {
    if (runHooks) {
        // Disabled hooks for the subtree first, then destroyed hooks, like an unload.
        std::vector<Ref<Object>> all;
        VisitAllFrom(object, [&](Object& o) { all.emplace_back(&o); return true; });
        for (auto& r : all)
            if (Object* o = r.Get())
                for (size_t i = 0; i < o->components.size(); ++i) ChangeHooks(*o->components[i], HookStep::Disable);
        for (auto& r : all)
            if (Object* o = r.Get()) {
                // With this false, a component added by a destroyed hook gets no created or
                // enabled hook, since ComponentAttached returns early.
                o->activeInHierarchy = false;
                for (size_t i = 0; i < o->components.size(); ++i) ChangeHooks(*o->components[i], HookStep::Destroy);
            }
    }
    // The whole subtree is marked dead before its memory goes, whether or not hooks ran.
    VisitAllFrom(object, [](Object& o) {
        for (auto& c : o.components) c->MarkDead();
        o.MarkDead();
        return true;
    });
    SiblingsOf(object).Free(object);
}

void Engine::DestroyPending() {
    // Destroyed hooks may destroy more; go on until nothing is pending.
    while (!pendingObjects.empty() || !pendingComponents.empty()) {
        // The list is moved out first because destroyed hooks may queue more while it is walked;
        // those entries go into the emptied member and wait for the next round.
        auto objects = std::move(pendingObjects);
        pendingObjects.clear();
        for (auto& r : objects)
            if (Object* o = r.Get()) DestroyTree(*o, true);
        // Taken after the objects are gone: components that went with their object read as null
        // below and are skipped.
        auto comps = std::move(pendingComponents);
        pendingComponents.clear();
        for (auto& r : comps) {
            Component* c = r.Get();
            if (!c) continue;
            Object& o = c->GetObject();
            DestroyComponentNow(*c);
            // Looked up after the hooks, which may have added components and so shifted or moved
            // the vector's contents.
            auto it = std::find_if(o.components.begin(), o.components.end(), [&](auto& p) { return p.get() == c; });
            if (it != o.components.end()) o.components.erase(it);
        }
    }
}

void Engine::MarkSurvives(Object& object) {
    if (object.parent) object.SetParent(nullptr, true);  // only whole roots can survive
    // BuildScreenSet tests this flag on roots only, which is why the object is detached from its
    // parent first.
    object.survives = true;
}

// Copies an object and then its children, adding each original and its copy to the two lists as it
// goes. Copy must raise holdDepth first, so that nothing here runs hooks on a half-made tree.
Object& Engine::CopyTree(const Object& original, Object* parent, std::vector<std::pair<const Object*, Object*>>& objects,
                         std::vector<std::pair<const Component*, Component*>>& comps) {
    Object& copy = CreateObject(original.name, parent);
    copy.tag = original.tag;
    copy.activeSelf = original.activeSelf;
    copy.transform = original.transform;
    objects.emplace_back(&original, &copy);
    for (auto& c : original.components) {
        if (c->pendingDestroy) continue;
        // comps.size() is the index this clone will have in the list. A component that cannot be
        // cloned adds no pair, so the next one uses the same number.
        auto clone = CopyCensus::Clone(*c, comps.size());
        if (!clone) {
            Log::Warning("cannot copy component " + std::string(c->TypeName()) + " of " + original.Path());
            continue;
        }
        Component* raw = clone.get();
        // The component copy constructor leaves the object unset, so it is filled in here. The
        // clone goes straight into the vector, past ComponentAttached, and gets its hooks from
        // Activate.
        clone->object = &copy;
        copy.components.push_back(std::move(clone));
        comps.emplace_back(c.get(), raw);
    }
    for (Object* child : original.children.View())
        if (!child->pendingDestroy) CopyTree(*child, &copy, objects, comps);
    return copy;
}

Object& Engine::Copy(const Object& original, Object* parent) {
    std::vector<std::pair<const Object*, Object*>> objects;
    std::vector<std::pair<const Component*, Component*>> comps;
    auto census = std::make_unique<CopyCensus>();  // ends before the copy's hooks run
    // A counter instead of a flag, so a template or copy made within another does not end the
    // outer hold.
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
            // A reference to something outside the copied tree has no pair and keeps its target,
            // so original and copy share it.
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
            // Noted by the address of the Ref inside the clone, the same key the census recorded
            // when the Ref was made.
            census.Listed(slot.Address());
        }
    } remapper(map, *census);
    // Runs once both lists are complete. If the first child refers to the second, the second's
    // copy must already exist to be found.
    for (auto& [from, to] : comps) to->ListFields(remapper);
    census->ReportUnlisted(original, objects, comps);
    census.reset();
    Activate(copy);
    return copy;
}

// ---------------------------------------------------------------- look-ups

void Engine::VisitAllFrom(Object& object, const std::function<bool(Object&)>& fn) const {
    // Returning false skips the children of this object only; its siblings are still visited.
    if (!fn(object)) return;
    // Index loop: fn may add children.
    const std::vector<Object*>& children = object.children.View();
    for (size_t i = 0; i < children.size(); ++i) VisitAllFrom(*children[i], fn);
}

void Engine::VisitAll(const std::function<bool(Object&)>& fn) const {
    const std::vector<Object*>& all = roots.View();
    for (size_t i = 0; i < all.size(); ++i) VisitAllFrom(*all[i], fn);
}

bool Engine::VisitActive(const std::function<bool(Object&)>& fn) const {
    bool go = true;
    std::function<void(Object&)> walk = [&](Object& o) {
        // An inactive or dying object hides its whole subtree. Unlike in VisitAllFrom, a false
        // from fn ends the entire walk, and the result is then false.
        if (!go || !o.activeInHierarchy || o.pendingDestroy) return;
        if (!fn(o)) { go = false; return; }
        // A range loop over the live list: fn must not add or remove children during this walk.
        for (Object* c : o.children.View()) walk(*c);
    };
    for (Object* r : roots.View()) walk(*r);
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
    for (Object* r : roots.View()) {
        if (r->name != head || r->pendingDestroy) continue;
        if (slash == std::string_view::npos) return r;
        // Root names may repeat, so a root without the rest of the path does not end the search.
        // For "Hud/Score" each root named "Hud" is asked for "Score" until one has it.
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
    sets.Register(std::move(name), std::move(build), std::move(prepare));
}

void Engine::RegisterScreenSet(std::string name, Builder build, std::function<void()> prepare) {
    Preparer reporting;
    // An empty prepare leaves the wrapper empty as well, instead of wrapping a function that
    // cannot be called.
    if (prepare) reporting = [prepare = std::move(prepare)](const ScreenSets::Report&) { prepare(); };
    sets.Register(std::move(name), std::move(build), std::move(reporting));
}

bool Engine::HasScreenSet(std::string_view name) const { return sets.Has(name); }

void Engine::OpenScreenSet(std::string name) {
    // Asked from inside a frame or a build (a component sending the run elsewhere): at the end of it.
    if (sets.RequestOpen(std::move(name)) && !inStep && !sets.Processing()) ProcessScreenSetChanges();
}

void Engine::OpenScreenSetNow(std::string name) {
    // Unlike OpenScreenSet, this does not wait for the end of the frame, so objects of the old set
    // may be gone when it returns.
    if (sets.RequestOpen(std::move(name)) && !sets.Processing()) ProcessScreenSetChanges();
}

std::shared_ptr<ScreenSetLoad> Engine::OpenScreenSetInBackground(std::string name) {
    return sets.OpenInBackground(std::move(name), clock.Virtual());
}

void Engine::BuildScreenSet(const std::string& name) {
    // Unload: every root that does not survive goes, with hooks.
    std::vector<Ref<Object>> old(roots.View().begin(), roots.View().end());
    for (auto& r : old)
        if (Object* o = r.Get(); o && !o->survives) DestroyTree(*o, true);
    // Clears what is still queued, including children of surviving roots, before the new set is
    // built.
    DestroyPending();
    // Whatever is a root now was there before the build. With only Music left and a builder that
    // adds Menu, the comparison below leaves Menu as the fresh root.
    std::vector<Ref<Object>> existing(roots.View().begin(), roots.View().end());
    sets.BeginBuild(name);
    sets.BuilderOf(name)(*this);
    sets.EndBuild();
    // Activate the new roots together: every created hook before any started hook.
    std::vector<Ref<Object>> fresh;
    for (Object* r : roots.View())
        if (std::find(existing.begin(), existing.end(), Ref<Object>(r)) == existing.end()) fresh.emplace_back(r);
    Activate(fresh);
}

void Engine::ProcessScreenSetChanges() {
    sets.Process(clock.Virtual(), [this](const std::string& name) { BuildScreenSet(name); });
}

// Registering a path again replaces its earlier builder.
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
    // The hold is lifted first, so objects that the hooks create are not held on this template's
    // account.
    Activate(root);
    return &root;
}

// ---------------------------------------------------------------- timed calls and routines

void Engine::Schedule(Component& owner, std::string name, std::function<void()> call, double delay, double period) {
    // The due time is absolute, on the scaled clock: at time 12, a delay of 0.5 gives 12.5, and a
    // negative delay gives 12.
    timedCalls.Schedule(owner, std::move(name), std::move(call), clock.Time() + std::max(0.0, delay), period);
}

void Engine::Schedule(Component& owner, std::string name, std::function<void()> call, double delay,
                      FramePeriod period) {
    timedCalls.Schedule(owner, std::move(name), std::move(call), clock.Time() + std::max(0.0, delay), period);
}

void Engine::CancelSchedules(const Component& owner, std::string_view name, bool all) {
    timedCalls.Cancel(owner, name, all);
}

bool Engine::HasSchedule(const Component& owner, std::string_view name, bool any) const {
    return timedCalls.Has(owner, name, any);
}

int Engine::StartRoutine(Component& owner, Routine routine) { return routines.Start(owner, std::move(routine)); }
void Engine::StopRoutine(const Component& owner, int id, bool all) { routines.Stop(owner, id, all); }

// ---------------------------------------------------------------- frame

void Engine::SetClockSource(std::function<double()> source) { clockSource = std::move(source); }

void Engine::SetClockStart(double unscaled, double scaled) {
    clock.unscaled = clock.unscaledAtScaleChange = clock.virtualBase = unscaled;
    clock.scaled = clock.scaledBase = scaled;
    // Virtual time is the base plus counted frames, so the count restarts with the new base:
    // starting at 100 with 50 frames a second, the next step reads 100.02.
    clock.virtualFrames = 0;
}

int Engine::AddSystem(Phase phase, std::function<void()> fn) {
    // The id stored here is the one returned below; the counter moves on only afterwards, so ids
    // are not handed out again after a removal.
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

// One frame, in fixed order: clock, input, starts, fixed steps, frame hooks, timed calls,
// routines, tweens, late hooks, then destruction and screen set changes. Late hooks therefore see
// what the calls and tweens before them have changed.
void Engine::Step() {
    Services::Set(this);
    inStep = true;
    if (clock.isVirtual) {
        ++clock.virtualFrames;
        // Worked out from the frame count each time instead of adding up deltas, so rounding
        // errors do not build up over a long run.
        clock.Advance(clock.virtualBase + double(clock.virtualFrames) / clock.targetFrameRate);
        // Exact frame deltas, not differences of rounded times.
        clock.unscaledDelta = 1.0 / clock.targetFrameRate;
        clock.delta = clock.unscaledDelta * clock.timeScale;
    } else {
        const double t = clockSource ? clockSource() : clock.RealTime();
        // A source that jumps back is held at the last time, so the clock does not run backwards.
        clock.Advance(std::max(t, clock.unscaled));
    }
    input.BeginFrame();
    RunSystems(Phase::BeforeFrame);
    RunStarts();

    fixedAccumulator += clock.Delta();
    // Time left over carries into the next frame: with a fixed step of 0.02, a delta of 0.05 runs
    // two steps and keeps 0.01. The small tolerance stops rounding from putting off a step that is
    // due.
    while (fixedAccumulator >= clock.FixedDelta() - 1e-9) {
        fixedAccumulator -= clock.FixedDelta();
        for (Component* c : ActiveComponents()) if (c->IsAlive() && c->IsActiveAndEnabled() && c->started) c->OnFixedStep();
    }
    // The list was taken before the loop, so the state is tested again here: an earlier hook may
    // have disabled or destroyed a later component.
    for (Component* c : ActiveComponents()) if (c->IsAlive() && c->IsActiveAndEnabled() && c->started && !c->pendingDestroy) c->OnFrame();
    timedCalls.Run(clock);
    routines.Run(clock);
    tweens.Update(clock.Delta(), clock.UnscaledDelta());
    for (Component* c : ActiveComponents()) if (c->IsAlive() && c->IsActiveAndEnabled() && c->started && !c->pendingDestroy) c->OnLateFrame();
    RunSystems(Phase::AfterLateFrame);
    RunSystems(Phase::FrameEnd);
    DestroyPending();
    // inStep is still true, so opening a set from a hook during this change leaves the request for
    // processing instead of starting it inside that hook.
    ProcessScreenSetChanges();
    inStep = false;
}

std::vector<Component*> Engine::ActiveComponents() {
    std::vector<Component*> out;
    // Last call's count serves as the guess for this one, which saves regrowing the vector several
    // times per frame.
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
    // A quit request is looked at between frames; the frame that made it runs to its end.
    for (long long i = 0; i < frames && !quitRequested; ++i) Step();
}

void Engine::AdvanceSeconds(double seconds) {
    // Part of a frame counts as a whole one: 1.01 seconds at 50 frames a second is 50.5, so 51
    // frames. The small subtraction keeps a rounding error just above a whole number from adding a
    // frame.
    const long long frames = (long long)std::ceil(seconds * clock.targetFrameRate - 1e-9);
    StepFrames(std::max(0LL, frames));
}

}  // namespace engine
