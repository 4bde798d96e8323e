/*
 * Resolves the animator once, at start, and hands it the state and the trigger; with no animator
 * found, nothing else happens.
 */
#include "game/scenery/QuickAnimPlayer.h"

namespace game {

void QuickAnimPlayer::OnStarted() {
    if (!anim) anim = GetObject().GetComponent<engine::Animator>();
    engine::Animator* a = anim.Get();
    if (!a) return;
    a->Play(animName, 0);
    a->SetTrigger(triggerName);
    a->KeepStateOnDisable = true;
}

void QuickAnimPlayer::ListFields(engine::FieldVisitor& f) {
    f.Ref("anim", anim);
    f.Value("animName", animName);
    f.Value("triggerName", triggerName);
}

}  // namespace game
