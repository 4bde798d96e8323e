// CameraController: the camera rig of the main screen set. When the set starts
// it fits the game camera and the UI camera to the screen's aspect; it offers
// the game camera to the stage (tiles turn pointer positions into world points
// with it) and runs the end-of-level camera move the stage flow waits for.
// It follows a target through its follow component (TransformFollow), shakes
// through its animator and turns its angles with a tween.
#pragma once
#include <functional>

#include "engine/core/Engine.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Camera.h"
#include "game/scenery/TransformFollow.h"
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
    engine::Ref<TransformFollow> followScript;  // moves the rig after a target with an offset
    float camEndY = 0;
    float camEndSize = 0;  // 0 or less: no end move

    void Shake();
    void ChangeCameraColor(engine::Color) {}
    // The follow component's target (none: the rig stays) and offset; nothing without one.
    void FollowTarget(engine::Object* target) { if (auto* f = followScript.Get()) f->Target = target; }
    void SetFollowOffset(engine::Vec3 v) { if (auto* f = followScript.Get()) f->Offset = v; }
    void ChangeCameraAngle(engine::Vec3 v);
    void EndCam(std::function<void()> onComplete);
    // The fitting of the cameras to the screen (run when the set starts).
    void Fit();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override { Fit(); }
};

}  // namespace game
