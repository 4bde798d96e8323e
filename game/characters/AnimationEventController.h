// AnimationEventController: forwards the animation events of a character's
// clips to one registered callback; an event with none registered is ignored.
#pragma once
#include <functional>

#include "engine/core/Engine.h"

namespace game {

class AnimationEventController : public engine::Component {
    QUIV_COMPONENT(AnimationEventController)
public:
    std::function<void(int)> EventCallback;

    void OnEventState(int state) {
        if (EventCallback) EventCallback(state);
    }
};

}  // namespace game
