/*
 * Hands a character back and forth between its animator and its ragdoll bodies. The PlayAnim and
 * TriggerAnim calls first turn the ragdoll off, DisableAnimator can turn it on, and PauseAnimAt
 * leaves it as it is. CurrentTrigger links the calls: TriggerAnim records the trigger it sets and
 * the next PlayAnim resets it, so a trigger still pending does not compete with the animation
 * asked for. Without an animator the play, pause and trigger calls return before changing
 * anything.
 */
#include "game/characters/CharAnimController.h"

#include <cctype>
#include <cstdio>

#include "engine/core/Random.h"

namespace game {
namespace {
constexpr size_t kStates = EnumMembers<CharacterAnimationState>::Values.size();

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // may hold.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

CharAnimController::CharAnimController() : characterAnims(kStates) {}

void CharAnimController::SetRagdollActive(bool active, bool resetTransform) {
    for (auto& c : ragdollColliders)
        if (c) c->IsTrigger = !active;
    for (auto& b : ragdollRigids)
        if (b) {
            // Both switches clear the motion, so a body starts its fall at rest and keeps no speed
            // from it afterwards.
            b->AngularVelocity = {};
            b->Velocity = {};
            b->IsKinematic = !active;
        }
    if (!active && resetTransform)
        if (engine::RigidBody* root = rootRigid.Get()) {
            engine::Object& o = root->GetObject();
            // Only the y angle survives: a root lying at (80, 90, 10) ends at (0, 90, 0).
            o.SetLocalEuler({0, o.LocalEuler().y, 0});
        }
}

void CharAnimController::DisableAnimator(bool enableRagdoll) {
    if (auto* a = anim.Get()) a->SetEnabled(false);
    if (enableRagdoll) SetRagdollActive(true, false);
}

void CharAnimController::PlayAnim(const std::string& animName, float speed, float normalizedTime, int layer, bool resetTransform) {
    (void)layer;
    engine::Animator* a = anim.Get();
    if (!a) return;
    a->SetEnabled(true);
    SetRagdollActive(false, resetTransform);
    if (!CurrentTrigger.empty()) a->ResetTrigger(CurrentTrigger);
    a->Play(animName, normalizedTime);
    a->Speed = speed;
}

void CharAnimController::PlayAnim(CharacterAnimationState state, float speed, float normalizedTime, int layer, bool resetTransform) {
    (void)layer;
    engine::Animator* a = anim.Get();
    if (!a) return;
    a->SetEnabled(true);
    if (!CurrentTrigger.empty()) a->ResetTrigger(CurrentTrigger);  // the engine's animator has no playback mode to stop
    SetRagdollActive(false, resetTransform);
    const size_t i = size_t(state);
    // Guards the Names lookup below. By this point the ragdoll is already off and the old trigger
    // reset.
    if (i >= kStates) return;
    const int variants = i < characterAnims.size() ? characterAnims[i].NumAnims : 0;
    // A state with no variants entered uses number 0, so it still needs an animation ending in 00.
    const int pick = variants > 0 ? engine::Rand().Range(0, variants) : 0;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", pick);
    // For example, IdleSad with pick 2 plays "idlesad02".
    CurrentAnim = Lower(EnumMembers<CharacterAnimationState>::Names[i]) + digits;
    a->Play(CurrentAnim, normalizedTime);
    a->Speed = speed;
}

void CharAnimController::PauseAnimAt(const std::string& animName, float time) {
    engine::Animator* a = anim.Get();
    if (!a) return;
    // The zero speed stays until a later PlayAnim or TriggerAnim sets another one.
    a->Speed = 0;
    a->Play(animName, time);
}

void CharAnimController::TriggerAnim(const std::string& trigger, float speed) {
    engine::Animator* a = anim.Get();
    if (!a) return;
    SetRagdollActive(false, false);
    // A trigger still waiting is not set twice, but the new speed applies either way.
    if (!a->IsTriggerSet(trigger)) {
        CurrentTrigger = trigger;
        a->SetTrigger(trigger);
    }
    a->Speed = speed;
}

void CharAnimController::OnValidate() {
    // Grows but never shrinks the list, so counts already entered are kept and the loop below can
    // index every state.
    if (characterAnims.size() < kStates) characterAnims.resize(kStates);
    for (size_t i = 0; i < kStates; ++i) characterAnims[i].Name = "State " + std::string(EnumMembers<CharacterAnimationState>::Names[i]);
    if (!refresh) return;
    refresh = false;
    ragdollColliders.clear();
    ragdollRigids.clear();
    for (engine::Collider2D* c : GetObject().GetComponentsInChildren<engine::Collider2D>(true)) ragdollColliders.emplace_back(c);
    for (engine::RigidBody* b : GetObject().GetComponentsInChildren<engine::RigidBody>(true)) ragdollRigids.emplace_back(b);
    // Newly collected parts may have any settings, so they are put into the animated state at
    // once.
    SetRagdollActive(false, false);
}

void CharAnimController::ListFields(engine::FieldVisitor& f) {
    f.Ref("anim", anim);
    std::vector<int> counts;
    for (const CharAnim& c : characterAnims) counts.push_back(c.NumAnims);
    f.Value("characterAnims", counts);
    f.Refs("ragdollColliders", ragdollColliders);
    f.Refs("ragdollRigids", ragdollRigids);
    f.Ref("rootRigid", rootRigid);
    f.Value("refresh", refresh);
    f.Value("CurrentAnim", CurrentAnim);
    f.Value("CurrentTrigger", CurrentTrigger);
}

}  // namespace game
