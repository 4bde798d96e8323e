/*
 * Fits a game camera's view to the screen's shape and plays its shake, turn and closing moves. Fit
 * sets sizes at once, while the turn and closing moves run as tweens on this object, which go on
 * after the call returns.
 */
#include "game/scenery/CameraController.h"

#include "game/services/GlobalController.h"

namespace game {

void CameraController::Fit() {
    engine::Camera* game = GameCamera.Get();
    if (!game) return;
    const engine::Vec2 fixed = GlobalController::FixedStageResolution;
    const engine::Vec2 screen = GetEngine().ScreenSize();
    const double r = double(fixed.x) / double(fixed.y);
    const double aspect = double(screen.x) / double(screen.y);
    game->FieldOfView = r < aspect ? minPerspectiveFOV : maxPerspectiveFOV;
    // The factor multiplies the size the camera has now: with r 0.5 and aspect 0.4, a size of 4
    // becomes 5.
    game->OrthographicSize = float(game->OrthographicSize * (r / aspect));
    if (game->OrthographicSize < minOrthoSize) game->OrthographicSize = minOrthoSize;
    // Copied after the floor is applied, so both cameras end with the same size.
    if (auto* ui = UICamera.Get()) ui->OrthographicSize = game->OrthographicSize;
}

void CameraController::Shake() {
    if (auto* a = anim.Get()) a->Play("Shake");
}

void CameraController::ChangeCameraAngle(engine::Vec3 v) { GetEngine().Tweens().RotateLocal(GetObject(), v, 0.5); }

void CameraController::EndCam(std::function<void()> onComplete) {
    // Zero or less turns the closing move off, and onComplete is not called.
    if (camEndSize <= 0) return;
    GetEngine().Tweens().MoveLocalY(GetObject(), camEndY, 0.5).OnComplete([onComplete] { if (onComplete) onComplete(); });
    if (engine::Camera* game = GameCamera.Get()) {
        // The tween outlives this call, so each step tests a Ref before it writes to the camera.
        engine::Ref<engine::Camera> ref = game;
        GetEngine().Tweens().Value(GetObject(), game->OrthographicSize, camEndSize, 0.5, [ref](float size) {
            if (ref) ref->OrthographicSize = size;
        });
    }
}

void CameraController::ListFields(engine::FieldVisitor& f) {
    f.Ref("GameCamera", GameCamera);
    f.Ref("UICamera", UICamera);
    f.Value("minOrthoSize", minOrthoSize);
    f.Value("minPerspectiveFOV", minPerspectiveFOV);
    f.Value("maxPerspectiveFOV", maxPerspectiveFOV);
    f.Ref("anim", anim);
    f.Ref("followScript", followScript);
    f.Value("camEndY", camEndY);
    f.Value("camEndSize", camEndSize);
    // The live size, not a setting; 0 when there is no game camera.
    f.Value("orthographicSize", GameCamera ? GameCamera->OrthographicSize : 0.0f);
}

}  // namespace game
