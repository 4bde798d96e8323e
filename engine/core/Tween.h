// Tweens: values animated over time, every frame, with a delay, an ease, an
// update and a completion callback, an int id and optional unscaled time.
// Object tweens (move, scale, rotate, alpha) end silently when their object is
// destroyed. The capacity is set at start; a tween past it still runs, and the
// first time that happens a warning is logged.
//
//   int id = tweens.MoveLocalY(avatar, restY - 5, 0.1).Unscaled().Id();
//   tweens.Value(0, 1, 0.3, [&](float v) { group.SetAlpha(v); })
//         .Ease(engine::Ease::OutQuad).OnComplete([&] { ShowStage(); });
//   tweens.Cancel(avatar, /*complete=*/true);
#pragma once
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Object;

enum class Ease { Linear, OutQuad, InQuad, InOutQuad, OutCubic, OutBack, OutSine, InOutSine };
float ApplyEase(Ease ease, float t);

// Implemented by components whose look has an alpha (images, labels, groups),
// so alpha tweens can reach them without the core knowing the UI.
class AlphaTarget {
public:
    virtual ~AlphaTarget() = default;
    virtual float GetAlpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
};

class TweenSystem;

// Fluent settings of a tween just made; valid until the next frame.
class TweenRef {
public:
    TweenRef(TweenSystem& system, int id) : system(&system), id(id) {}
    TweenRef& Delay(double seconds);
    TweenRef& Ease(Ease ease);
    TweenRef& Unscaled(bool on = true);
    TweenRef& OnComplete(std::function<void()> fn);
    TweenRef& Loops(int count);  // -1: forever; each loop restarts from the start value
    int Id() const { return id; }

private:
    TweenSystem* system;
    int id;
};

class TweenSystem {
public:
    explicit TweenSystem(size_t capacity = 400);
    void SetCapacity(size_t capacity);
    size_t Capacity() const { return capacity; }
    size_t Running() const;

    // A plain value from `from` to `to`; onUpdate gets the eased value.
    TweenRef Value(float from, float to, double duration, std::function<void(float)> onUpdate = {});
    TweenRef Value(Object& owner, float from, float to, double duration, std::function<void(float)> onUpdate = {});
    TweenRef MoveLocal(Object& target, Vec3 to, double duration);
    TweenRef MoveLocalX(Object& target, float x, double duration);
    TweenRef MoveLocalY(Object& target, float y, double duration);
    TweenRef Scale(Object& target, Vec3 to, double duration);
    TweenRef RotateLocal(Object& target, Vec3 euler, double duration);
    TweenRef Alpha(Object& target, float to, double duration);   // first AlphaTarget on the object

    // Cancel every tween of an object, or one by id; optionally run completions
    // (the value jumps to its end first).
    void Cancel(Object& target, bool complete = false);
    void Cancel(int id, bool complete = false);
    bool IsTweening(const Object& target) const;
    bool IsTweening(int id) const;

    // Advance every tween; called once a frame by the engine.
    void Update(double scaledDelta, double unscaledDelta);

private:
    friend class TweenRef;
    struct Tween {
        int id = 0;
        Ref<Object> target;
        bool hasTarget = false;
        double duration = 0, delay = 0, elapsed = 0;
        engine::Ease ease = engine::Ease::Linear;
        bool unscaled = false;
        int loops = 1;
        bool dead = false;
        bool started = false;
        std::function<void()> onStart;            // reads the start value when the delay is over
        std::function<void(float)> apply;         // sets the eased progress 0..1
        float from = 0, to = 1;                   // what onUpdate sees: from..to (progress for object tweens)
        std::function<void(float)> onUpdate;
        std::function<void()> onComplete;
    };
    Tween* Find(int id);
    TweenRef Add(Tween tween);
    void Finish(Tween& t, bool runCompletion);
    template <class Pred>
    void CancelWhere(Pred pred, bool complete, bool firstOnly);
    template <class Get, class Set, class V>
    TweenRef ObjectTween(Object& target, double duration, Get get, Set set, V to);

    std::vector<Tween> tweens;
    std::vector<Tween> added;   // made while updating; joined after the pass
    bool updating = false;
    size_t capacity;
    bool warnedCapacity = false;
    int nextId = 1;
};

}  // namespace engine
