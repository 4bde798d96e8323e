/*
 * Turns screen pixels into world points and back for a camera that looks along +z without turning.
 * Everything rests on the half height visible at a distance: the half width follows from the
 * screen's aspect ratio, and each conversion scales between those two extents and pixels, flipping
 * y. View copies a camera's fields and the current screen size into a CameraView, so the
 * arithmetic itself needs no component. The static lookups pick the camera that supplies this
 * copy.
 */
#include "engine/ui/Camera.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace engine {

float CameraView::HalfHeightAt(float distance) const {
    if (Orthographic) return OrthographicSize;
    // A FieldOfView of 60 at distance 10 gives 10 * tan(30 degrees), about 5.77. Distance 0 gives
    // 0, which callers that divide by the result have to check.
    return distance * std::tan(FieldOfView * 0.5f * kDegToRad);
}

Vec3 CameraView::ScreenToWorldPoint(Vec3 screen) const {
    const float hh = HalfHeightAt(screen.z), hw = hh * Screen.x / Screen.y;
    // Pixels become -1..1 across the view. In the default view, pixel (1080, 0) gives nx = 1, ny =
    // 1 and so the world offset (2.8125, 5).
    const float nx = screen.x / Screen.x * 2 - 1, ny = 1 - screen.y / Screen.y * 2;
    return {Position.x + nx * hw, Position.y + ny * hh, Position.z + screen.z};
}

Vec3 CameraView::WorldToScreenPoint(Vec3 world) const {
    const float d = world.z - Position.z;
    const float hh = HalfHeightAt(d), hw = hh * Screen.x / Screen.y;
    // A perspective view has no extent at the camera's own depth, so the screen centre stands in
    // for a division by zero.
    if (hh == 0) return {Screen.x / 2, Screen.y / 2, d};
    return {(1 + (world.x - Position.x) / hw) * Screen.x / 2, (1 - (world.y - Position.y) / hh) * Screen.y / 2, d};
}

Ray CameraView::ScreenPointToRay(Vec2 screen) const {
    const Vec3 origin = ScreenToWorldPoint({screen.x, screen.y, NearClip});
    if (Orthographic) return {origin, {0, 0, 1}};
    const Vec3 d = origin - Position;
    const float len = d.Length();
    return {origin, len > 0 ? d * (1 / len) : Vec3{0, 0, 1}};
}

Affine2 CameraView::WorldToScreenAt(float planeZ) const {
    const float hh = HalfHeightAt(planeZ - Position.z), hw = hh * Screen.x / Screen.y;
    if (hh == 0) return {0, 0, 0, 0, Screen.x / 2, Screen.y / 2};
    // Pixels per world unit; d is negative because screen y runs down. A half height of 5 on 1920
    // pixels gives -192.
    const float a = Screen.x / (2 * hw), d = -Screen.y / (2 * hh);
    return {a, 0, 0, d, Screen.x / 2 - Position.x * a, Screen.y / 2 - Position.y * d};
}

Camera* Camera::Main() {
    Engine* e = Engine::CurrentOrNull();
    return e ? Main(*e) : nullptr;
}

Camera* Camera::Main(const Engine& e) {
    Camera* tagged = nullptr;
    Camera* first = nullptr;
    e.VisitAll([&](Object& o) {
        if (tagged || !o.ActiveInHierarchy() || o.IsPendingDestroy()) return false;
        for (Camera* c : o.GetComponents<Camera>()) {
            if (!c->Enabled()) continue;
            // Kept as the fallback while the search for a tagged camera goes on.
            if (!first) first = c;
            if (o.CompareTag("MainCamera")) { tagged = c; return false; }
        }
        return true;
    });
    return tagged ? tagged : first;
}

CameraView Camera::MainView() {
    Engine* e = Engine::CurrentOrNull();
    return e ? MainView(*e) : CameraView{};
}

CameraView Camera::MainView(const Engine& e) {
    if (Camera* c = Main(e)) return c->View();
    CameraView v;
    v.Screen = e.ScreenSize();
    return v;
}

CameraView Camera::View() const {
    CameraView v;
    v.Position = GetObject().WorldPosition();
    v.Orthographic = Orthographic;
    v.OrthographicSize = OrthographicSize;
    v.FieldOfView = FieldOfView;
    v.NearClip = NearClip;
    v.Screen = GetEngine().ScreenSize();
    return v;
}

void Camera::ListFields(FieldVisitor& f) {
    f.Value("Orthographic", Orthographic);
    f.Value("OrthographicSize", OrthographicSize);
    f.Value("FieldOfView", FieldOfView);
    f.Value("NearClip", NearClip);
    f.Value("FarClip", FarClip);
}

}  // namespace engine
