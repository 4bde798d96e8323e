// QuickAnimPlayer: starts an animation state and a trigger when its object
// starts, on its own animator or the one on the same object, and makes the
// animator keep its state while the object is disabled.
#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Animator.h"

namespace game {

class QuickAnimPlayer : public engine::Component {
    QUIV_COMPONENT(QuickAnimPlayer)
public:
    engine::Ref<engine::Animator> anim;
    std::string animName;
    std::string triggerName;

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override;
};

}  // namespace game
