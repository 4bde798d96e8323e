// Camera: how the world is seen on screen. A camera sits at its object's world
// position and looks along +z (the stage camera stands at z = -10 looking at
// the stage plane z = 0); it does not turn. Orthographic (what the stage uses:
// OrthographicSize is half the visible height in world units) or perspective
// (FieldOfView is the vertical angle). Screen points are pixels, origin
// top-left, y down; world y points up.
//
//   engine::Camera* cam = engine::Camera::Main();       // tagged "MainCamera", else the first camera
//   engine::Vec3 p = cam->ScreenToWorldPoint({x, y, 10});  // z: distance in front of the camera
//   engine::Vec3 s = cam->WorldToScreenPoint(tile.WorldPosition());
//   engine::Ray ray = cam->ScreenPointToRay({x, y});
//
// CameraView is the same arithmetic on plain values, for a given screen size;
// MainView() is the main camera's view, or a default one when there is no camera.
#pragma once
#include "engine/anim/Affine2.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Engine;

struct Ray {
    Vec3 Origin;
    Vec3 Direction;  // unit length
    Vec3 At(float distance) const { return Origin + Direction * distance; }
};

struct CameraView {
    Vec3 Position{0, 0, -10};
    bool Orthographic = true;
    float OrthographicSize = 5;
    float FieldOfView = 60;   // degrees, vertical
    float NearClip = 0.3f;
    Vec2 Screen{1080, 1920};

    // Half the visible height at a distance in front of the camera.
    float HalfHeightAt(float distance) const;
    // screen.z is the distance in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // z of the result: the distance in front of the camera (not drawable when <= 0 in perspective).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Ray ScreenPointToRay(Vec2 screen) const;
    // Where the pointer's ray meets the plane z = planeZ.
    Vec3 ScreenToPlane(Vec2 screen, float planeZ) const { return ScreenToWorldPoint({screen.x, screen.y, planeZ - Position.z}); }
    // World x, y on the plane z = planeZ to screen pixels (exact: the camera does not turn).
    Affine2 WorldToScreenAt(float planeZ) const;
};

class Camera : public Component {
    QUIV_COMPONENT(Camera)
public:
    bool Orthographic = true;
    float OrthographicSize = 5;
    float FieldOfView = 60;
    float NearClip = 0.3f;
    float FarClip = 1000;
    Color BackgroundColor{0.1f, 0.1f, 0.12f, 1};

    // The first active, enabled camera on an object tagged "MainCamera", else the first active, enabled camera.
    static Camera* Main();
    static Camera* Main(const Engine& engine);
    // The main camera's view, or the default view (orthographic size 5 at (0, 0, -10)) without one.
    static CameraView MainView();
    static CameraView MainView(const Engine& engine);

    CameraView View() const;  // for the current screen size
    Vec3 ScreenToWorldPoint(Vec3 screen) const { return View().ScreenToWorldPoint(screen); }
    Vec3 WorldToScreenPoint(Vec3 world) const { return View().WorldToScreenPoint(world); }
    Ray ScreenPointToRay(Vec2 screen) const { return View().ScreenPointToRay(screen); }

    void ListFields(FieldVisitor& f) override;
};

}  // namespace engine
