// The texture arithmetic both scrolling backgrounds share: the ratio from
// world movement to texture units, and keeping a place within one repeat
// (the follow step itself is FollowState's).
#pragma once
#include <cmath>

#include "game/services/GlobalController.h"

namespace game {

// Back within one repeat of the texture: the same picture, small numbers.
inline float WrapRepeat(float x) { return std::isfinite(x) ? x - std::floor(x) : 0.0f; }

// Texture units per world unit for a texture `length` UI units long.
inline float ParallaxRatio(float followRatio, float length) {
    return followRatio * (length / GlobalController::ScreenResolution.x) / GlobalController::ScreenSize().x;
}

}  // namespace game
