/*
 * Maps between screen pixels, canvas units and world points for one canvas. ScaleFactor gives
 * pixels per canvas unit, and the camera view gives the world height that the canvas has to fill
 * at PlaneDistance; the other conversions are built from these two. Nothing is cached, so a new
 * screen size or a changed field shows in the next call.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

float Canvas::ScaleFactorFor(Vec2 screen, Vec2 reference, float match) {
    // Written as a negated test so that NaN sizes also end up at 1.
    if (!(screen.x > 0 && screen.y > 0 && reference.x > 0 && reference.y > 0)) return 1;
    match = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.0f;
    // Blending logarithms treats doubling and halving evenly. A 1080 x 3840 screen on a 1080 x
    // 1920 reference has logs 0 and 1, so match 0.5 gives 2^0.5, about 1.41.
    const float logW = std::log2(screen.x / reference.x), logH = std::log2(screen.y / reference.y);
    return std::exp2(Lerp(logW, logH, match));
}

float Canvas::ScaleFactor() const { return ScaleFactorFor(GetEngine().ScreenSize(), ReferenceResolution, MatchWidthOrHeight); }

Vec2 Canvas::Size() const {
    const Vec2 s = GetEngine().ScreenSize();
    const float k = ScaleFactor();
    return {s.x / k, s.y / k};
}

CameraView Canvas::ViewFor(Vec2 screen) const {
    CameraView v = WorldCamera ? WorldCamera->View() : Camera::MainView(GetEngine());
    v.Screen = screen;
    return v;
}

CameraView Canvas::View() const { return ViewFor(GetEngine().ScreenSize()); }

float Canvas::WorldPerUnit() const {
    const CameraView v = View();
    return 2 * v.HalfHeightAt(PlaneDistance) / Size().y;
}

Affine2 Canvas::CanvasToScreenAffine() const {
    const Vec2 s = GetEngine().ScreenSize();
    const float k = ScaleFactor();
    return {k, 0, 0, -k, s.x / 2, s.y / 2};
}

Vec2 Canvas::ScreenToCanvas(Vec2 screen) const {
    const Vec2 s = GetEngine().ScreenSize();
    const float k = ScaleFactor();
    // The inverse of CanvasToScreenAffine written out, so the two must change together. At scale 1
    // on 1080 x 1920, pixel (0, 0) is canvas (-540, 960).
    return {(screen.x - s.x / 2) / k, (s.y / 2 - screen.y) / k};
}

Vec2 Canvas::CanvasToScreen(Vec2 canvas) const { return CanvasToScreenAffine().Apply(canvas); }

Vec3 Canvas::CanvasToWorld(Vec2 canvas) const {
    const CameraView v = View();
    const float k = WorldPerUnit();
    return {v.Position.x + canvas.x * k, v.Position.y + canvas.y * k, v.Position.z + PlaneDistance};
}

Vec2 Canvas::WorldToCanvas(Vec3 world) const {
    // Going through the screen lets points off the canvas plane land where they are seen; their
    // depth is dropped.
    const Vec3 s = View().WorldToScreenPoint(world);
    return ScreenToCanvas({s.x, s.y});
}

void Canvas::ListFields(FieldVisitor& f) {
    f.Value("ReferenceResolution", ReferenceResolution);
    f.Value("MatchWidthOrHeight", MatchWidthOrHeight);
    f.Value("SortingOrder", SortingOrder);
    f.Value("PlaneDistance", PlaneDistance);
    f.Ref("WorldCamera", WorldCamera);
}

}  // namespace engine
