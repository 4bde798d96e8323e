// ParticleRecycler: sits on an effect object made from a template and removes
// the whole object `duration` seconds after it starts (0: the effect's own
// main duration), so effects shown again and again do not pile up. Play does
// not restart that count.
#pragma once
#include "engine/core/Engine.h"
#include "engine/ui/ParticleEffect.h"

namespace game {

class ParticleRecycler : public engine::Component {
    QUIV_COMPONENT(ParticleRecycler)
public:
    engine::Ref<engine::ParticleEffect> e;
    engine::Ref<engine::ParticleEffect> eMat;  // a second effect of the template; nothing uses it
    float duration = 0;

    void Play();
    void SelfRecycle();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override;
};

}  // namespace game
