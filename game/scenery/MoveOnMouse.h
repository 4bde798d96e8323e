// MoveOnMouse: moves its object with the pointer across a horizontal plane
// seen through the rig's game camera. Every frame (while IsAuto) the pointer's
// ray meets the horizontal plane through the object; the object moves by the
// pointer point's movement since the last frame, eased by moveEase (1: all of
// it, 0.5: half). A ray that runs along the plane (an orthographic camera
// looking straight ahead never meets a horizontal plane) moves nothing.
#pragma once
#include "engine/core/Engine.h"
#include "engine/ui/Camera.h"

namespace game {

// A plane by its unit normal and its distance from the origin along it.
struct Plane {
    engine::Vec3 normal{0, 1, 0};
    float distance = 0;
};

class MoveOnMouse : public engine::Component {
    QUIV_COMPONENT(MoveOnMouse)
public:
    Plane plane;
    engine::Ray ray;
    engine::Vec3 movePos;
    engine::Vec3 nextPos;
    float distance = 0;
    float moveEase = 1;
    bool IsAuto = true;
    engine::Vec3 lastPos;
    engine::Vec3 delta;

    void UpdateMovePos(engine::Vec3 inPoint, bool withEase);

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override;
    void OnFrame() override;
};

}  // namespace game
