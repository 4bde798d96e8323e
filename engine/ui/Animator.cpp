/*
 * Plays named states made of keyframe tracks onto the objects that the track paths name. Each
 * frame Advance takes the pending triggers, moves the time on, follows Next links past finished
 * states and calls Apply, which samples the tracks and writes the values. Write saves a property's
 * value before first changing it, and OnDisabled puts those values back unless KeepStateOnDisable
 * is set. The current state is kept as a name and looked up again at each use.
 */
#include "engine/ui/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Tween.h"

namespace engine {
namespace {

AlphaTarget* AlphaOf(Object& o) {
    for (auto& c : o.Components())
        if (auto* a = dynamic_cast<AlphaTarget*>(c.get())) return a;
    return nullptr;
}

Vec3 Read(Object& o, AnimProperty p) {
    switch (p) {
        case AnimProperty::Position: return o.LocalPosition();
        case AnimProperty::Scale: return o.LocalScale();
        case AnimProperty::Rotation: return o.LocalEuler();
        case AnimProperty::Alpha: {
            AlphaTarget* a = AlphaOf(o);
            // An object without an AlphaTarget reads as fully opaque.
            return {a ? a->GetAlpha() : 1, 0, 0};
        }
    }
    return {};
}

}  // namespace

// Keys must be in ascending time; times outside them hold the first or last value. With values 0
// at time 0 and 10 at time 2, a sample at 0.5 gives 2.5. Where two keys share a time, the later
// one wins from that time on.
Vec3 AnimTrack::Sample(float t) const {
    if (Keys.empty()) return {};
    if (t <= Keys.front().Time) return Keys.front().Value;
    for (size_t i = 1; i < Keys.size(); ++i) {
        const AnimKey& a = Keys[i - 1];
        const AnimKey& b = Keys[i];
        if (t < b.Time) {
            const float span = b.Time - a.Time;
            return span > 0 ? Lerp(a.Value, b.Value, (t - a.Time) / span) : b.Value;
        }
    }
    return Keys.back().Value;
}

const AnimState* Animator::Find(std::string_view name) const {
    for (const AnimState& s : States)
        if (s.Name == name) return &s;
    return nullptr;
}

void Animator::Play(std::string_view state, float normalizedTime) {
    const AnimState* s = Find(state);
    if (!s) {
        const std::string name(state);
        // Each missing name is logged once per animator, so a call repeated every frame does not
        // flood the log.
        if (std::find(reported.begin(), reported.end(), name) == reported.end()) {
            Log::Warning("animator " + GetObject().Path() + ": no state named \"" + name + "\"");
            reported.push_back(name);
        }
        return;
    }
    current = s->Name;
    // A start of 0.5 in a 2 second state gives 1 second; a value that is not finite starts at 0.
    // Playing the current state again restarts it.
    time = std::isfinite(normalizedTime) ? std::clamp(normalizedTime, 0.0f, 1.0f) * s->Duration : 0;
    if (IsActiveAndEnabled()) Apply();  // otherwise from the first frame it runs
}

void Animator::SetTrigger(std::string_view trigger) {
    if (!IsTriggerSet(trigger)) triggers.emplace_back(trigger);
}

void Animator::ResetTrigger(std::string_view trigger) {
    std::erase_if(triggers, [&](const std::string& t) { return t == trigger; });
}

bool Animator::IsTriggerSet(std::string_view trigger) const {
    return std::find(triggers.begin(), triggers.end(), trigger) != triggers.end();
}

float Animator::NormalizedTime() const {
    const AnimState* s = Find(current);
    return s && s->Duration > 0 ? time / s->Duration : 0;
}

void Animator::TakeTriggers() {
    // In the order they were set; each taken trigger may enable the next one's transition.
    for (size_t i = 0; i < triggers.size();) {
        const AnimTransition* hit = nullptr;
        for (const AnimTransition& t : Transitions)
            if (t.Trigger == triggers[i] && (t.From.empty() || t.From == current) && Find(t.To)) {
                hit = &t;
                break;
            }
        if (!hit) {
            // A trigger with no usable transition stays set and is tried again on later frames.
            ++i;
            continue;
        }
        const std::string to = hit->To;
        triggers.erase(triggers.begin() + long(i));
        Play(to);
        // The new state may suit a trigger that was skipped earlier, so the scan starts over. It
        // ends because each restart has removed one trigger.
        i = 0;
    }
}

void Animator::Advance(float dt) {
    TakeTriggers();
    const AnimState* s = Find(current);
    if (!s || !std::isfinite(dt)) return;
    time += dt * Speed;
    // A few hops at most per frame: a chain of zero-length states must not spin.
    for (int hops = 0; hops < 8 && s && time >= s->Duration; ++hops) {
        if (s->Loop) {
            // Keeps the overshoot, however many rounds it spans: time 5 in a 2 second loop becomes
            // 1.
            time = s->Duration > 0 ? std::fmod(time, s->Duration) : 0;
            break;
        }
        const AnimState* next = s->Next.empty() ? nullptr : Find(s->Next);
        if (!next) {
            // With nowhere to go, the state rests on its end pose and goes on being applied.
            time = s->Duration;
            break;
        }
        // The time left over carries into the next state: 0.7 in a 0.5 second state starts the
        // next one at 0.2.
        time -= s->Duration;
        current = next->Name;
        s = next;
    }
    // A negative Speed stops at the start of the state, in a looping one as well.
    if (time < 0) time = 0;
    Apply();
}

void Animator::Apply() {
    const AnimState* s = Find(current);
    if (!s) return;
    for (const AnimTrack& track : s->Tracks) {
        Object* target = track.Path.empty() ? &GetObject() : GetObject().Find(track.Path);
        if (!target || track.Keys.empty()) continue;
        Write(*target, track.Property, track.Sample(time));
    }
}

void Animator::Write(Object& target, AnimProperty property, Vec3 value) {
    const bool known = std::any_of(rest.begin(), rest.end(), [&](const Rest& r) { return r.target == &target && r.property == property; });
    // Must be read before the write below and only the first time; a later read would save an
    // animated value as the rest value.
    if (!known) rest.push_back({&target, property, Read(target, property)});
    switch (property) {
        case AnimProperty::Position: target.SetLocalPosition(value); break;
        case AnimProperty::Scale: target.SetLocalScale(value); break;
        case AnimProperty::Rotation: target.SetLocalEuler(value); break;
        case AnimProperty::Alpha:
            if (AlphaTarget* a = AlphaOf(target)) a->SetAlpha(value.x);
            break;
    }
}

void Animator::OnEnabled() {
    // A state that is still set, kept through a disable or chosen by Play beforehand, is not
    // replaced by the default.
    if (current.empty() && !DefaultState.empty()) Play(DefaultState);
}

void Animator::OnDisabled() {
    if (KeepStateOnDisable) return;
    for (const Rest& r : rest)
        if (Object* o = r.target.Get()) {
            switch (r.property) {
                case AnimProperty::Position: o->SetLocalPosition(r.value); break;
                case AnimProperty::Scale: o->SetLocalScale(r.value); break;
                case AnimProperty::Rotation: o->SetLocalEuler(r.value); break;
                case AnimProperty::Alpha:
                    if (AlphaTarget* a = AlphaOf(*o)) a->SetAlpha(r.value.x);
                    break;
            }
        }
    rest.clear();
    // An empty name is what makes the next OnEnabled start DefaultState afresh.
    current.clear();
    time = 0;
    triggers.clear();
}

void Animator::OnFrame() {
    const Clock& c = GetEngine().GetClock();
    Advance(float(UnscaledTime ? c.UnscaledDelta() : c.Delta()));
}

void Animator::ListFields(FieldVisitor& f) {
    f.Value("CurrentState", current);
    f.Value("StateTime", time);
    f.Value("Speed", Speed);
    f.Value("DefaultState", DefaultState);
    f.Value("KeepStateOnDisable", KeepStateOnDisable);
    f.Refs("RestTargets", rest, &Rest::target);
}

}  // namespace engine
