/*
 * Works out yaw and pitch from the world-space offset to the camera rig and writes them over the
 * object's local angles.
 */
#include "game/scenery/FacingCamera.h"

#include <cmath>

#include "game/scenery/CameraController.h"

namespace game {

void FacingCamera::Face() {
    CameraController* rig = CameraController::Instance();
    if (!rig) return;
    engine::Object& self = GetObject();
    const engine::Vec3 d = rig->GetObject().WorldPosition() - self.WorldPosition();
    if (d.x == 0 && d.y == 0 && d.z == 0) return;
    constexpr float kToDeg = 180.0f / 3.14159265358979f;
    engine::Vec3 euler = self.LocalEuler();
    euler.y = std::atan2(d.x, d.z) * kToDeg;                          // turn about up
    // Negated because a higher rig needs a negative x: d = (0, 1, 1) gives -45.
    euler.x = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kToDeg;  // then up or down
    self.SetLocalEuler(euler);
}

}  // namespace game
