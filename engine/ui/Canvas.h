// Canvas: the root of a UI tree. Its objects are laid out in canvas units
// against a reference resolution (1080 x 1920) scaled to the screen, and the
// canvas is drawn through a camera (WorldCamera, or the main camera), so every
// UI point is also a world point.
//
// Scaling: with the screen W x H and the reference w x h, the scale factor
// (screen pixels per canvas unit) is 2^lerp(log2(W/w), log2(H/h), match):
// match 0 fits the width, 1 the height, values between blend the two
// logarithmically. The canvas then measures W/scale x H/scale units.
//
// Canvas space: origin at the centre of the screen, y up, canvas units. The
// canvas fills the camera's view on the plane PlaneDistance in front of it, so
// canvas (0, 0) is the world point in front of the camera and a canvas unit is
// (visible world height) / (canvas height) world units. The canvas object's own
// transform is not used. A Canvas below another canvas is laid out as a plain
// UI object of the outer one.
//
//   auto& canvas = root.AddComponent<engine::Canvas>();
//   canvas.MatchWidthOrHeight = 1;
//   engine::Vec2 c = canvas.ScreenToCanvas(pointer);
//   engine::Vec3 w = canvas.CanvasToWorld(c);
#pragma once
#include "engine/anim/Affine2.h"
#include "engine/core/Component.h"
#include "engine/ui/Camera.h"

namespace engine {

class Canvas : public Component {
    QUIV_COMPONENT(Canvas)
public:
    Vec2 ReferenceResolution{1080, 1920};
    float MatchWidthOrHeight = 0;   // 0: match width, 1: match height (clamped)
    int SortingOrder = 0;           // canvases draw in this order (ties: tree order); higher is on top
    float PlaneDistance = 10;       // world units in front of the camera
    Ref<Camera> WorldCamera;        // none: the main camera

    // Pixels per canvas unit for a screen size and a reference resolution; 1 for bad values.
    static float ScaleFactorFor(Vec2 screen, Vec2 reference, float match);

    float ScaleFactor() const;
    Vec2 Size() const;              // in canvas units
    CameraView View() const;        // the camera it is drawn through
    float WorldPerUnit() const;     // world units per canvas unit

    Vec2 ScreenToCanvas(Vec2 screen) const;
    Vec2 CanvasToScreen(Vec2 canvas) const;
    Vec3 CanvasToWorld(Vec2 canvas) const;   // on the canvas plane
    Vec2 WorldToCanvas(Vec3 world) const;    // the point seen at the same place (x, y kept for orthographic cameras)
    Affine2 CanvasToScreenAffine() const;

    void ListFields(FieldVisitor& f) override;

private:
    CameraView ViewFor(Vec2 screen) const;
};

}  // namespace engine
