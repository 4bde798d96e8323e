// MaterialGenerator: a class of the backgrounds group with no fields and no operations.
#pragma once
#include "engine/core/Engine.h"

namespace game {

class MaterialGenerator : public engine::Component {
    QUIV_COMPONENT(MaterialGenerator)
};

}  // namespace game
