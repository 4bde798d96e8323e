// Extensions: small helpers of the screens; here the scroll snap helper that
// lists use to bring a card into view after they are built.
#pragma once
#include "engine/core/Math.h"
#include "engine/ui/ScrollView.h"

namespace game::Extensions {

// The local position to give the scroll view's content so that `child` (inside
// that content) shows at the viewport's origin. Layout is computed on demand,
// so the positions read are those of the cards just built.
inline engine::Vec2 GetSnapToPositionToBringChildIntoView(const engine::ScrollView& scroll, const engine::Object& child) {
    const engine::Vec3 v = scroll.ViewportObject().LocalPosition();
    const engine::Vec3 c = child.LocalPosition();
    return {0 - (v.x + c.x), 0 - (v.y + c.y)};
}

}  // namespace game::Extensions
