// CharAnimController: plays named or numbered animation states on a
// character's animator and switches the character between animation and
// ragdoll physics. A state played by its CharacterAnimationState picks one of
// its numbered variants at random: the state's name in lower case and two
// digits ("idle00", "idle01", ...). The engine's animator has one layer, so
// the layer argument is accepted and unused.
//
//   auto& c = character.AddComponent<game::CharAnimController>();
//   c.anim = &character.GetComponent<engine::Animator>();
//   c.characterAnims[int(game::CharacterAnimationState::Idle)].NumAnims = 3;
//   c.PlayAnim(game::CharacterAnimationState::Idle);   // idle00, idle01 or idle02
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Collider2D.h"
#include "engine/ui/RigidBody.h"
#include "game/services/EnumMembers.h"

namespace game {

enum class CharacterAnimationState { Idle = 0, Run = 1, Win = 2, Die = 3, IdleSad = 4, Walk = 5, Surprise = 6, Scare = 7, Attack = 8, Jump = 9 };

template <>
struct EnumMembers<CharacterAnimationState> {
    using S = CharacterAnimationState;
    static constexpr std::array Values{S::Idle, S::Run, S::Win, S::Die, S::IdleSad, S::Walk, S::Surprise, S::Scare, S::Attack, S::Jump};
    static constexpr std::array<std::string_view, 10> Names{"Idle", "Run", "Win", "Die", "IdleSad", "Walk", "Surprise", "Scare", "Attack", "Jump"};
};

// One state's entry: a label for the authoring tool and how many numbered variants the animator has.
struct CharAnim {
    std::string Name;
    int NumAnims = 0;
};

class CharAnimController : public engine::Component {
    QUIV_COMPONENT(CharAnimController)
public:
    CharAnimController();

    engine::Ref<engine::Animator> anim;
    std::vector<CharAnim> characterAnims;  // one per CharacterAnimationState
    std::vector<engine::Ref<engine::Collider2D>> ragdollColliders;
    std::vector<engine::Ref<engine::RigidBody>> ragdollRigids;
    engine::Ref<engine::RigidBody> rootRigid;
    bool refresh = false;
    std::string CurrentAnim;
    std::string CurrentTrigger;

    engine::Animator* Animator() const { return anim.Get(); }
    void PlayAnim(const std::string& animName, float speed = 1, float normalizedTime = 0, int layer = 0, bool resetTransform = false);
    void PlayAnim(CharacterAnimationState state, float speed = 1, float normalizedTime = 0, int layer = 0, bool resetTransform = false);
    void PauseAnimAt(const std::string& animName, float time);
    void TriggerAnim(const std::string& trigger, float speed = 1);
    void DisableAnimator(bool enableRagdoll);
    // Ragdoll on: colliders solid, bodies dynamic and still. Off: triggers and kinematic (and, with
    // resetTransform, the root body upright about its own vertical angle).
    void SetRagdollActive(bool active, bool resetTransform);
    // The authoring step, run when the settings change: one labelled entry per state, and with
    // `refresh` the ragdoll parts collected again from the character and below.
    void OnValidate();

    void ListFields(engine::FieldVisitor& f) override;
};

}  // namespace game
