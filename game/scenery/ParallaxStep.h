// The follow step both scrolling backgrounds share: the target's movement
// along one axis, scaled into texture units and kept within one repeat.
#pragma once
#include <cmath>

#include "engine/core/Math.h"
#include "game/scenery/Direction.h"
#include "game/services/GlobalController.h"

namespace game {

// Back within one repeat of the texture: the same picture, small numbers.
inline float WrapRepeat(float x) { return std::isfinite(x) ? x - std::floor(x) : 0.0f; }

// Texture units per world unit for a texture `length` UI units long.
inline float ParallaxRatio(float followRatio, float length) {
    return followRatio * (length / GlobalController::ScreenResolution.x) / GlobalController::ScreenSize().x;
}

// How far the texture moves for the target now at `at`: its movement since
// `lastPos` along `direction` only, times `ratio`. Updates lastPos and gap.
inline engine::Vec3 ParallaxStep(engine::Vec3 at, engine::Vec3& lastPos, engine::Vec3& gap, Direction direction,
                                 float ratio) {
    gap = at - lastPos;
    lastPos = at;
    return direction == Direction::Horizontal ? engine::Vec3{gap.x * ratio, 0, 0} : engine::Vec3{0, gap.y * ratio, 0};
}

}  // namespace game
