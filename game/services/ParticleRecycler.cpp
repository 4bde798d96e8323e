/*
 * Schedules its object's removal once, at start, so a duration changed later has no effect on it.
 */
#include "game/services/ParticleRecycler.h"

namespace game {

void ParticleRecycler::OnStarted() {
    // A non-zero duration wins over the effect's own; without an effect, 0 stays 0.
    if (duration == 0 && e) duration = e->Duration;
    Invoke("SelfRecycle", [this] { SelfRecycle(); }, duration);
}

void ParticleRecycler::Play() {
    if (auto* effect = e.Get()) effect->Play();
}

void ParticleRecycler::SelfRecycle() { GetEngine().Destroy(GetObject()); }

void ParticleRecycler::ListFields(engine::FieldVisitor& f) {
    f.Ref("e", e);
    f.Ref("eMat", eMat);
    f.Value("duration", duration);
}

}  // namespace game
