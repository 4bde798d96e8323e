// Cameras: screen <-> world for orthographic and perspective views, rays, and which camera is the main one.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Camera.h"

namespace {
using engine::CameraView;
using engine::Vec2;
using engine::Vec3;

// These tests check the conversions of CameraView in both projections, then how Camera picks the
// main camera and builds a view from it. Screen points are pixels with y down, and their z is the
// distance in front of the camera. Most checks convert a point there and back, or reach it by two
// routes, so the methods have to agree with each other as well as with the worked values.
void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(CameraTest, OrthographicViewMapsTheScreenOntoTwiceItsSizeInHeight) {
    CameraView v;  // (0, 0, -10), size 5, 1080x1920
    v.Position = {2, 1, -10};
    ExpectNear(v.ScreenToWorldPoint({540, 960, 10}), {2, 1, 0});
    // Size 5 is half the height, so 10 units span 1920 pixels, 192 to the unit. The top left
    // corner is 5 units above the camera's y of 1, and half the width is 5 * 1080 / 1920 = 2.8125.
    ExpectNear(v.ScreenToWorldPoint({0, 0, 10}), {2 - 5 * 1080.0f / 1920, 6, 0});
    ExpectNear(v.ScreenToWorldPoint({1080, 1920, 3}), {2 + 5 * 1080.0f / 1920, -4, -7});
    // Depth does not change x, y in an orthographic view; the ray runs straight ahead.
    const engine::Ray ray = v.ScreenPointToRay({100, 200});
    ExpectNear(ray.Direction, {0, 0, 1});
    const Vec3 far = v.ScreenToWorldPoint({100, 200, 50});
    EXPECT_NEAR(ray.Origin.x, far.x, 1e-4f);
    EXPECT_NEAR(ray.Origin.y, far.y, 1e-4f);
    for (Vec3 w : {Vec3{0, 0, 0}, Vec3{-3, 4.5f, 2}, Vec3{7, -9, 30}}) {
        const Vec3 s = v.WorldToScreenPoint(w);
        EXPECT_NEAR(s.z, w.z + 10, 1e-4f);
        ExpectNear(v.ScreenToWorldPoint(s), w, 1e-3f);
    }
    // The affine used for drawing agrees with the point conversion.
    const engine::Affine2 m = v.WorldToScreenAt(0);
    // Worked out: x = 540 + (-3 - 2) * 192 = -420 and y = 960 - (4.5 - 1) * 192 = 288. Points
    // outside the screen convert as well.
    const Vec2 p = m.Apply({-3, 4.5f});
    const Vec3 s = v.WorldToScreenPoint({-3, 4.5f, 0});
    EXPECT_NEAR(p.x, s.x, 1e-3f);
    EXPECT_NEAR(p.y, s.y, 1e-3f);
}

TEST(CameraTest, PerspectiveViewWidensWithDistanceAndRaysPassThroughThePixel) {
    CameraView v;
    v.Orthographic = false;
    v.FieldOfView = 90;  // half height = distance
    v.Screen = {1000, 1000};
    ExpectNear(v.ScreenToWorldPoint({1000, 0, 4}), {4, 4, -6});
    ExpectNear(v.ScreenToWorldPoint({1000, 0, 8}), {8, 8, -2});
    for (Vec3 w : {Vec3{1, 2, 0}, Vec3{-5, 3, 20}}) ExpectNear(v.ScreenToWorldPoint(v.WorldToScreenPoint(w)), w, 1e-3f);
    const engine::Ray ray = v.ScreenPointToRay({750, 500});
    // Solves Origin.z + t * Direction.z = 0 for t. The pixel is halfway from the centre to the
    // right edge, so at distance 10 the hit is at x = 5, y = 0.
    const Vec3 hit = ray.At(-ray.Origin.z / ray.Direction.z);  // where it meets z = 0
    ExpectNear(hit, v.ScreenToPlane({750, 500}, 0), 1e-3f);
    EXPECT_NEAR(ray.Direction.Length(), 1, 1e-5f);
    // With perspective the affine holds for one z only: at z = 20, 30 units away, a unit is 500 /
    // 30 pixels, which gives about (416.7, 450).
    const Vec2 p = v.WorldToScreenAt(20).Apply({-5, 3});
    const Vec3 s = v.WorldToScreenPoint({-5, 3, 20});
    EXPECT_NEAR(p.x, s.x, 1e-3f);
    EXPECT_NEAR(p.y, s.y, 1e-3f);
}

TEST(CameraTest, MainIsTheTaggedCameraElseTheFirstActiveEnabledOne) {
    engine::Engine e;
    EXPECT_EQ(engine::Camera::Main(), nullptr);
    EXPECT_NEAR(engine::Camera::MainView().OrthographicSize, 5, 0) << "a default view without cameras";
    auto& ui = e.CreateObject("UICamera").AddComponent<engine::Camera>();
    auto& off = e.CreateObject("Off").AddComponent<engine::Camera>();
    auto& tagged = e.CreateObject("GameCamera").AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::Main(), &ui);
    tagged.GetObject().SetTag("MainCamera");
    // The tag wins although this camera was created last.
    EXPECT_EQ(engine::Camera::Main(), &tagged);
    tagged.SetEnabled(false);
    ui.GetObject().SetActive(false);
    // The tag does not help a disabled camera, and an inactive object rules out its camera too,
    // which leaves the second one.
    EXPECT_EQ(engine::Camera::Main(), &off);
    tagged.SetEnabled(true);
    tagged.GetObject().SetLocalPosition({1, 2, -10});
    tagged.OrthographicSize = 7;
    // The view takes its position from the camera's object and its size from the component.
    const CameraView v = engine::Camera::MainView();
    ExpectNear(v.Position, {1, 2, -10});
    EXPECT_EQ(v.OrthographicSize, 7);
}

}  // namespace
