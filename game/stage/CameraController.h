// CameraController: the camera rig of the main screen set. When the set starts
// it fits the game camera and the UI camera to the screen's aspect; it offers
// the game camera to the stage (tiles turn pointer positions into world points
// with it) and runs the end-of-level camera move the stage flow waits for.
#pragma once
#include <functional>

#include "engine/core/Engine.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Camera.h"
#include "game/services/Singleton.h"

namespace game {

class CameraController : public Singleton<CameraController> {
    QUIV_COMPONENT(CameraController)
public:
    engine::Ref<engine::Camera> GameCamera;
    engine::Ref<engine::Camera> UICamera;
    float minOrthoSize = 8;
    float minPerspectiveFOV = 35;
    float maxPerspectiveFOV = 40;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Object> followTarget;  // what the rig follows (kept as data; no follower yet)
    engine::Vec3 followOffset;
    float camEndY = 0;
    float camEndSize = 0;  // 0 or less: no end move

    void Shake();
    void ChangeCameraColor(engine::Color) {}
    void FollowTarget(engine::Object* target) { followTarget = target; }
    void SetFollowOffset(engine::Vec3 v) { followOffset = v; }
    void ChangeCameraAngle(engine::Vec3 v);
    void EndCam(std::function<void()> onComplete);
    // The fitting of the cameras to the screen (run when the set starts).
    void Fit();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override { Fit(); }
};

}  // namespace game
