/*
 * Turns pointer movement into object movement by meeting the pointer's ray with a horizontal plane
 * at a given point's height. Each update keeps the hit in movePos and its change since lastPos in
 * delta. The object itself moves only when easing is asked for.
 */
#include "game/scenery/MoveOnMouse.h"

#include <algorithm>
#include <cmath>

#include "game/scenery/CameraController.h"

namespace game {
namespace {
float Dot(engine::Vec3 a, engine::Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

void MoveOnMouse::OnStarted() {
    // The pointer point starts where the object is, so a ray that never meets the plane moves nothing.
    lastPos = movePos = GetObject().WorldPosition();
}

void MoveOnMouse::OnFrame() {
    if (IsAuto) UpdateMovePos(GetObject().WorldPosition(), true);
}

void MoveOnMouse::UpdateMovePos(engine::Vec3 inPoint, bool withEase) {
    plane.normal = {0, 1, 0};
    // Points p on the plane satisfy Dot(normal, p) + distance = 0, so a point at height 2 gives
    // -2.
    plane.distance = -Dot(plane.normal, inPoint);
    engine::Camera* camera = nullptr;
    if (auto* rig = CameraController::Instance()) camera = rig->GameCamera.Get();
    if (!camera) camera = engine::Camera::Main(GetEngine());
    const engine::CameraView view = camera ? camera->View() : engine::Camera::MainView(GetEngine());
    ray = view.ScreenPointToRay(GetEngine().GetInput().PointerPosition());
    const float along = Dot(ray.Direction, plane.normal);
    if (std::fabs(along) < 1e-6f) {
        distance = 0;
    } else {
        distance = -(Dot(ray.Origin, plane.normal) + plane.distance) / along;
        // A plane behind the ray's origin leaves movePos alone, so delta is zero.
        if (distance > 0) movePos = ray.At(distance);
    }
    delta = movePos - lastPos;
    if (withEase) {
        engine::Object& self = GetObject();
        const engine::Vec3 own = self.WorldPosition();
        nextPos = own + delta;
        self.SetWorldPosition(engine::Lerp(own, nextPos, std::clamp(moveEase, 0.0f, 1.0f)));
    }
    // Advances even when the ease covered part of delta; the rest is dropped, not caught up next
    // frame.
    lastPos = movePos;
}

void MoveOnMouse::ListFields(engine::FieldVisitor& f) {
    f.Value("movePos", movePos);
    f.Value("nextPos", nextPos);
    f.Value("distance", distance);
    f.Value("moveEase", moveEase);
    f.Value("IsAuto", IsAuto);
    f.Value("lastPos", lastPos);
    f.Value("delta", delta);
}

}  // namespace game
