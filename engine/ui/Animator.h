// Animator: plays named states on an object and its children. A state lasts
// Duration seconds and has tracks; a track keys one property of one object
// (Path below the animator's object, "" for the object itself): local
// position, local scale, local rotation angles, or alpha (x of the value, on
// the object's first alpha target: image, label, group, sprite). Values between
// keys are linear; before the first key and after the last they hold.
// A state that ends goes on to Next when it names one, starts over when it
// loops, else holds its last pose. Triggers move to another state through a
// transition (from a given state, or from any when From is empty); a trigger
// without a matching transition stays set until one matches or it is reset.
//
// Enabling enters DefaultState (when set and no state is playing). Disabling
// puts every animated property back as it was before the animator first
// touched it and forgets the state, unless KeepStateOnDisable is on (then the
// pose and the place in the state stay for the next enable).
//
//   auto& anim = rig.AddComponent<engine::Animator>();
//   engine::AnimState shake{.Name = "Shake", .Duration = 0.3f, .Next = "Idle"};
//   shake.Tracks.push_back({"", engine::AnimProperty::Position, {{0, {0, 0, -10}}, {0.1f, {0.2f, 0, -10}}, {0.3f, {0, 0, -10}}}});
//   anim.States = {{.Name = "Idle", .Loop = true}, shake};
//   anim.DefaultState = "Idle";
//   anim.Play("Shake");
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

enum class AnimProperty { Position, Scale, Rotation, Alpha };

struct AnimKey {
    float Time = 0;
    Vec3 Value;
};

struct AnimTrack {
    std::string Path;
    AnimProperty Property = AnimProperty::Position;
    std::vector<AnimKey> Keys;  // by time
    Vec3 Sample(float time) const;
};

struct AnimState {
    std::string Name;
    float Duration = 1;
    bool Loop = false;
    std::vector<AnimTrack> Tracks;
    std::string Next;           // state entered when this one ends (not looping)
};

struct AnimTransition {
    std::string Trigger;
    std::string To;
    std::string From;           // empty: from any state
};

class Animator : public Component {
    QUIV_COMPONENT(Animator)
public:
    std::vector<AnimState> States;
    std::vector<AnimTransition> Transitions;
    std::string DefaultState;
    float Speed = 1;
    bool KeepStateOnDisable = false;
    bool UnscaledTime = false;

    // Enters a state at a point of it (0..1 of its duration) and shows that pose now.
    // An unknown name changes nothing (logged once per name).
    void Play(std::string_view state, float normalizedTime = 0);
    void SetTrigger(std::string_view trigger);
    void ResetTrigger(std::string_view trigger);
    bool IsTriggerSet(std::string_view trigger) const;
    bool HasState(std::string_view state) const { return Find(state) != nullptr; }
    const std::string& CurrentState() const { return current; }  // empty: none
    float StateTime() const { return time; }
    float NormalizedTime() const;
    // Advances by dt seconds (what every frame does, times Speed).
    void Advance(float dt);

    void ListFields(FieldVisitor& f) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    struct Rest {
        Ref<Object> target;
        AnimProperty property;
        Vec3 value;
    };
    const AnimState* Find(std::string_view name) const;
    void TakeTriggers();
    void Apply();
    void Write(Object& target, AnimProperty property, Vec3 value);

    std::string current;
    float time = 0;
    std::vector<std::string> triggers;
    std::vector<Rest> rest;
    std::vector<std::string> reported;
};

}  // namespace engine
