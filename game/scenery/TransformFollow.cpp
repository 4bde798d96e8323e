/*
 * Moves the object toward its target, reading the world positions anew at each step. In the modes
 * other than All, the chosen axes aim at the target's coordinates, the rest start from the
 * object's own, and one blend covers all three.
 */
#include "game/scenery/TransformFollow.h"

#include <algorithm>

#include "game/services/Extensions.h"

namespace game {

void TransformFollow::Follow() {
    engine::Object* target = Target.Get();
    if (!target || int(FollowAxis) < 0 || int(FollowAxis) > 6) return;
    engine::Object& self = GetObject();
    const engine::Vec3 to = target->WorldPosition();
    if (FollowAxis == Vector3Axis::All) {
        self.SetWorldPosition(to + Offset);
        return;
    }
    const engine::Vec3 own = self.WorldPosition();
    engine::Vec3 desired = own;
    switch (FollowAxis) {
        case Vector3Axis::X:
        case Vector3Axis::YZ: desired.x = to.x; break;  // YZ follows x as X does
        case Vector3Axis::Y: desired.y = to.y; break;
        case Vector3Axis::Z:
            // Axes outside the mode still go through the blend with Offset, so these two are
            // zeroed to leave x and y where they are.
            Offset.x = Offset.y = 0;
            desired.z = to.z;
            break;
        case Vector3Axis::XY: desired.x = to.x, desired.y = to.y; break;
        case Vector3Axis::XZ:
            Offset.y = 0;
            desired.x = to.x, desired.z = to.z;
            break;
        case Vector3Axis::All: break;
    }
    const float k = std::clamp(Stickiness, 0.0f, 1.0f);  // NaN stays NaN: clamp it to nothing
    const float stick = k == k ? k : 0.0f;
    // Closes a share of the remaining distance each step: from 0 toward 10, with stick 0.5 and no
    // offset, the object reaches 5, then 7.5, then 8.75.
    self.SetWorldPosition(own + (desired + Offset - own) * stick);
}

void TransformFollow::ListFields(engine::FieldVisitor& f) {
    f.Enum("FollowAxis", Extensions::ToDescription(FollowAxis));
    f.Ref("Target", Target);
    f.Value("Stickiness", Stickiness);
    f.Value("Offset", Offset);
}

}  // namespace game
