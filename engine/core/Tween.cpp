/*
 * Advances a list of timed animations once a frame and hands their eased progress to callbacks.
 * Each factory method fills a Tween and passes it to Add, which returns a TweenRef that finds the
 * tween again by id for further settings. Update takes each tween through delay, start, progress
 * and completion. Cancelling only marks entries dead, and Update erases them after its pass, so
 * indexes stay valid while callbacks run.
 */
#include "engine/core/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace engine {

// Progress is clamped first, but the result may leave 0..1: OutBack at t = 0.5 has u = -0.5 and
// gives 1 - 0.338 + 0.425 = 1.088, then settles back to 1.
float ApplyEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InQuad: return t * t;
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::OutCubic: return 1 - (1 - t) * (1 - t) * (1 - t);
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1, u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        case Ease::OutSine: return std::sin(t * 3.14159265f / 2);
        case Ease::InOutSine: return -(std::cos(3.14159265f * t) - 1) / 2;
    }
    return t;
}

// The settings look the tween up by id each time, since a pointer would dangle when the vectors
// grow. On a tween that has ended they do nothing.
TweenRef& TweenRef::Delay(double s) { if (auto* t = system->Find(id)) t->delay = std::max(0.0, s); return *this; }
TweenRef& TweenRef::Ease(engine::Ease e) { if (auto* t = system->Find(id)) t->ease = e; return *this; }
TweenRef& TweenRef::Unscaled(bool on) { if (auto* t = system->Find(id)) t->unscaled = on; return *this; }
TweenRef& TweenRef::OnComplete(std::function<void()> fn) { if (auto* t = system->Find(id)) t->onComplete = std::move(fn); return *this; }
// A count of 1 means the current run is the last. With 3, Update wraps twice (3 to 2, 2 to 1) and
// finishes at the third end; a negative count never reaches 1, so it repeats until cancelled.
TweenRef& TweenRef::Loops(int count) { if (auto* t = system->Find(id)) t->loops = count == 0 ? 1 : count; return *this; }

TweenSystem::TweenSystem(size_t cap) : capacity(cap) { tweens.reserve(cap); }

void TweenSystem::SetCapacity(size_t cap) {
    capacity = cap;
    // A new capacity arms the warning again.
    warnedCapacity = false;
    tweens.reserve(cap);
}

size_t TweenSystem::Running() const {
    size_t n = added.size();
    for (auto& t : tweens) n += t.dead ? 0 : 1;
    return n;
}

// The pointer holds only until either list next changes, so use it at once and do not keep it.
TweenSystem::Tween* TweenSystem::Find(int id) {
    for (auto* list : {&added, &tweens})
        for (auto& t : *list)
            if (t.id == id && !t.dead) return &t;
    return nullptr;
}

// While Update is walking `tweens` the new tween waits in `added`, so one made by a callback first
// advances in the next frame.
TweenRef TweenSystem::Add(Tween t) {
    if (Running() >= capacity && !warnedCapacity) {
        // Past the capacity the tween still runs: dropping it would freeze a look half-way.
        warnedCapacity = true;
        Log::Warning("tween capacity of " + std::to_string(capacity) + " exceeded; raise it at start");
    }
    t.id = nextId++;
    if (nextId <= 0) nextId = 1;
    const int id = t.id;
    (updating ? added : tweens).push_back(std::move(t));
    return TweenRef(*this, id);
}

TweenRef TweenSystem::Value(float from, float to, double duration, std::function<void(float)> onUpdate) {
    Tween t;
    t.duration = duration;
    t.from = from;
    t.to = to;
    t.onUpdate = std::move(onUpdate);
    return Add(std::move(t));
}

TweenRef TweenSystem::Value(Object& owner, float from, float to, double duration, std::function<void(float)> onUpdate) {
    TweenRef r = Value(from, to, duration, std::move(onUpdate));
    if (Tween* t = Find(r.Id())) {
        t->target = &owner;
        // The flag tells a tween that never had an object from one whose object is gone: the
        // reference is null in both cases, but only the second must end.
        t->hasTarget = true;
    }
    return r;
}

namespace {
// Object tweens read their start value when they begin (after the delay), as a player would expect.
template <class Get, class Set>
void Bind(auto& t, Object& target, Get get, Set set, auto to) {
    Ref<Object> ref = &target;
    // The start value is shared on the heap because onStart writes it and apply reads it, and both
    // are copied along with the tween. With a plain captured value, each copy would keep its own.
    auto start = std::make_shared<decltype(to)>(get(target));
    t.target = ref;
    t.hasTarget = true;
    t.onStart = [ref, start, get] { if (Object* o = ref.Get()) *start = get(*o); };
    t.apply = [ref, start, set, to](float p) { if (Object* o = ref.Get()) set(*o, Lerp(*start, to, p)); };
}
}  // namespace

template <class Get, class Set, class V>
TweenRef TweenSystem::ObjectTween(Object& target, double duration, Get get, Set set, V to) {
    Tween t;
    t.duration = duration;
    Bind(t, target, get, set, to);
    return Add(std::move(t));
}

TweenRef TweenSystem::MoveLocal(Object& target, Vec3 to, double duration) {
    return ObjectTween(target, duration, [](Object& o) { return o.LocalPosition(); },
                       [](Object& o, Vec3 v) { o.SetLocalPosition(v); }, to);
}

// Each step reads the current position and replaces x alone, so a MoveLocalY on the same object
// can run at the same time.
TweenRef TweenSystem::MoveLocalX(Object& target, float x, double duration) {
    return ObjectTween(target, duration, [](Object& o) { return o.LocalPosition().x; },
                       [](Object& o, float v) { auto p = o.LocalPosition(); p.x = v; o.SetLocalPosition(p); }, x);
}

TweenRef TweenSystem::MoveLocalY(Object& target, float y, double duration) {
    return ObjectTween(target, duration, [](Object& o) { return o.LocalPosition().y; },
                       [](Object& o, float v) { auto p = o.LocalPosition(); p.y = v; o.SetLocalPosition(p); }, y);
}

TweenRef TweenSystem::Scale(Object& target, Vec3 to, double duration) {
    return ObjectTween(target, duration, [](Object& o) { return o.LocalScale(); },
                       [](Object& o, Vec3 v) { o.SetLocalScale(v); }, to);
}

TweenRef TweenSystem::RotateLocal(Object& target, Vec3 euler, double duration) {
    return ObjectTween(target, duration, [](Object& o) { return o.LocalEuler(); },
                       [](Object& o, Vec3 v) { o.SetLocalEuler(v); }, euler);
}

namespace {
// Searched again at every step instead of keeping a component pointer, which could outlive its
// component.
AlphaTarget* AlphaOf(Object& o) {
    for (auto& c : o.Components())
        if (auto* a = dynamic_cast<AlphaTarget*>(c.get())) return a;
    return nullptr;
}
}  // namespace

// An object without an AlphaTarget reads as 1 and ignores the writes, but the tween still runs its
// full time and calls its completion.
TweenRef TweenSystem::Alpha(Object& target, float to, double duration) {
    return ObjectTween(target, duration, [](Object& o) { auto* a = AlphaOf(o); return a ? a->GetAlpha() : 1.0f; },
                       [](Object& o, float v) { if (auto* a = AlphaOf(o)) a->SetAlpha(v); }, to);
}


void TweenSystem::Finish(Tween& t, bool runCompletion) {
    if (t.dead) return;
    t.dead = true;
    if (!runCompletion) return;
    // Once the object is gone no callback runs, even when completion was asked for.
    if (t.hasTarget && !t.target) return;
    // A tween cancelled during its delay has not read its start value yet, so that happens before
    // the jump to the end.
    if (!t.started && t.onStart) t.onStart();
    if (t.apply) t.apply(ApplyEase(t.ease, 1));
    if (t.onUpdate) t.onUpdate(t.to);
    if (t.onComplete) t.onComplete();
}

template <class Pred>
void TweenSystem::CancelWhere(Pred pred, bool complete, bool firstOnly) {
    for (auto* list : {&tweens, &added})
        for (size_t i = 0; i < list->size(); ++i) {
            // The size and the element are read afresh on each round, because a completion run
            // below may have grown the list.
            if ((*list)[i].dead || !pred((*list)[i])) continue;
            // Finish a copy: its completion may add tweens and move this storage.
            Tween copy = (*list)[i];
            (*list)[i].dead = true;
            // The stored entry is already dead here, so a completion that cancels the same object
            // or id cannot finish this tween a second time.
            Finish(copy, complete);
            if (firstOnly) return;
        }
}

void TweenSystem::Cancel(Object& target, bool complete) {
    CancelWhere([&](const Tween& t) { return t.hasTarget && t.target == &target; }, complete, false);
}

void TweenSystem::Cancel(int id, bool complete) {
    CancelWhere([&](const Tween& t) { return t.id == id; }, complete, true);
}

// A tween still in its delay counts as tweening; a cancelled one does not, even before it is
// erased.
bool TweenSystem::IsTweening(const Object& target) const {
    for (auto* list : {&tweens, &added})
        for (auto& t : *list)
            if (!t.dead && t.hasTarget && t.target.Get() == &target) return true;
    return false;
}

bool TweenSystem::IsTweening(int id) const {
    for (auto* list : {&tweens, &added})
        for (auto& t : *list)
            if (!t.dead && t.id == id) return true;
    return false;
}

void TweenSystem::Update(double scaledDelta, double unscaledDelta) {
    // From here until the flag is cleared, Add leaves `tweens` alone.
    updating = true;
    // Index loop: callbacks may cancel tweens (marked dead) or make new ones (held in `added`).
    for (size_t i = 0; i < tweens.size(); ++i) {
        Tween& t = tweens[i];
        if (t.dead) continue;
        if (t.hasTarget && !t.target) {  // its object is gone: end silently
            t.dead = true;
            continue;
        }
        double dt = t.unscaled ? unscaledDelta : scaledDelta;
        if (t.delay > 0) {
            // The delay takes only what it needs and the rest of the frame goes to the animation:
            // a delay of 0.05 in a 0.08 s frame leaves 0.03 elapsed, so the start does not slip to
            // a frame boundary.
            const double used = std::min(t.delay, dt);
            t.delay -= used;
            dt -= used;
            if (t.delay > 0) continue;
        }
        // This happens once per tween, not once per loop, so each loop begins from the same start
        // value.
        if (!t.started) {
            t.started = true;
            if (t.onStart) t.onStart();
        }
        t.elapsed += dt;
        bool finished = false;
        float p = 1;
        if (t.duration > 0) {
            if (t.elapsed >= t.duration) {
                if (t.loops != 1) {
                    if (t.loops > 1) --t.loops;
                    // The overshoot carries into the next loop to keep its rhythm: 0.35 elapsed of
                    // 0.3 leaves 0.05, a progress of about 0.167.
                    t.elapsed = std::fmod(t.elapsed, t.duration);
                    p = float(t.elapsed / t.duration);
                } else finished = true;
            } else p = float(t.elapsed / t.duration);
        } else finished = true;
        // A finished tween gets exactly 1, so it lands on its end value however far the frame
        // overshot. A duration of 0 or less lands here on its first step after the delay, whatever
        // its loop count.
        const float eased = ApplyEase(t.ease, finished ? 1 : p);
        // Copy the callbacks: they may make tweens, which can move this vector's storage.
        auto apply = t.apply;
        auto update = t.onUpdate;
        if (apply) apply(eased);
        if (update) update(Lerp(t.from, t.to, eased));
        // The callbacks above may have cancelled this tween, and then its completion must not run
        // here.
        if (finished && !tweens[i].dead) {
            // Marked before the completion runs, so IsTweening is already false for this tween
            // inside the callback.
            tweens[i].dead = true;
            if (auto done = tweens[i].onComplete) done();
        }
    }
    updating = false;
    // Erasing keeps the order and new tweens join at the end, so when two tweens drive the same
    // value the later one is applied last and wins.
    std::erase_if(tweens, [](const Tween& t) { return t.dead; });
    // A tween both made and cancelled during the pass is dropped here without ever having
    // advanced.
    for (auto& t : added)
        if (!t.dead) tweens.push_back(std::move(t));
    added.clear();
}

}  // namespace engine
