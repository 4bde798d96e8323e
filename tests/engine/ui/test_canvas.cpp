// Canvas scaling, the layout rule of UIRect, and the world <-> canvas <-> screen conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Collider2D.h"
#include "engine/ui/Screen.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/UILayout.h"
#include "tests/engine/ui/UiTestKit.h"

namespace {
using engine::Object;
using engine::Rect;
using engine::Vec2;
using engine::Vec3;

// Checks where canvas pieces, world points and world objects land on the screen. Each test builds
// its own uitest::Stage, changes the screen, the rects or a camera, and compares the rectangles or
// points read back with values worked out by hand. Screen rectangles count y downwards from the
// top left, while local and world positions count y upwards, so a sign flips between input and
// expectation. The tests with a camera put it at z = -10, which makes z = 0 the plane ten units in
// front of it. Comparisons take a tolerance, because the results pass through several float
// conversions.
void ExpectNear(Vec2 a, Vec2 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}
void ExpectNear(Rect a, Rect b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.w, b.w, tol);
    EXPECT_NEAR(a.h, b.h, tol);
}

struct ScaleCase {
    Vec2 screen;
    float match;
    float scale;
    Vec2 canvasSize;
};

TEST(CanvasTest, ScaleFactorMatchesWidthHeightOrALogarithmicBlend) {
    // Match 0 follows the width ratio (1440 / 1080 = 4/3) and match 1 the height ratio (1920 /
    // 1920 = 1). Halfway is their geometric mean, about 1.155, not the arithmetic 1.167, so the
    // canvas is about 1247x1663.
    const float blend = std::sqrt(1440.0f / 1080.0f);  // halfway in log space between 4/3 and 1
    const ScaleCase cases[] = {
        {{1080, 1920}, 0, 1, {1080, 1920}},
        {{1080, 1920}, 1, 1, {1080, 1920}},
        {{1080, 1920}, 0.5f, 1, {1080, 1920}},
        {{540, 960}, 0, 0.5f, {1080, 1920}},
        {{540, 960}, 1, 0.5f, {1080, 1920}},
        {{540, 960}, 0.5f, 0.5f, {1080, 1920}},
        {{1440, 1920}, 0, 4.0f / 3, {1080, 1440}},
        {{1440, 1920}, 1, 1, {1440, 1920}},
        {{1440, 1920}, 0.5f, blend, {1440 / blend, 1920 / blend}},
        {{1080, 2400}, 0, 1, {1080, 2400}},
        {{1080, 2400}, 1, 1.25f, {864, 1920}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
        uitest::Stage s;
        // The size is set before anything is read from the canvas, so the scale, canvas size and
        // root rect below belong to this case's screen.
        engine::Screen::SetSize(c.screen);
        s.canvas.MatchWidthOrHeight = c.match;
        EXPECT_NEAR(s.canvas.ScaleFactor(), c.scale, 1e-5f);
        ExpectNear(s.canvas.Size(), c.canvasSize, 1e-2f);
        // The canvas object's rect is the whole screen.
        ExpectNear(*engine::ScreenRectOf(s.root), Rect{0, 0, c.screen.x, c.screen.y}, 1e-2f);
    }
}

TEST(CanvasTest, BadScreenOrReferenceSizesKeepAUsableScale) {
    // A zero width would give a scale of 0, and canvas sizes are divided by the scale; the
    // fallback is 1.
    EXPECT_EQ(engine::Canvas::ScaleFactorFor({0, 1920}, {1080, 1920}, 0), 1);
    EXPECT_EQ(engine::Canvas::ScaleFactorFor({1080, 1920}, {0, 0}, 0), 1);
    // Width and height ratios are both 0.5 here, so the answer is 0.5 wherever the blend lies;
    // what counts is that the NaN does not reach the result.
    EXPECT_NEAR(engine::Canvas::ScaleFactorFor({540, 960}, {1080, 1920}, NAN), 0.5f, 1e-6f);
    uitest::Stage s;
    // The capture has to exist before SetSize, or the message about the refused size would be
    // missed. The refused size leaves 1080x1920 in force.
    engine::LogCapture log;
    engine::Screen::SetSize({0, 0});
    EXPECT_EQ(engine::Screen::Size(), (Vec2{1080, 1920}));
    EXPECT_TRUE(log.Contains("not drawable"));
}

TEST(CanvasTest, AnchorsPivotAndLocalPositionPlaceTheRectangle) {
    uitest::Stage s;  // 1080x1920 screen, canvas units = pixels
    Object& panel = s.engine.CreateObject("Panel", &s.root);
    auto& pr = panel.AddComponent<engine::UIRect>();
    pr.AnchorMin = {0, 1};
    pr.AnchorMax = {1, 1};  // stretched along the top
    pr.Pivot = {0.5f, 1};
    pr.SizeDelta = {-40, 300};
    // The anchors span the full 1080 width, and SizeDelta adds to that span: 1080 - 40 = 1040. The
    // pivot sits at the top centre (540, 0), so the left edge is 540 - 520 = 20.
    ExpectNear(pr.ScreenRect(), {20, 0, 1040, 300});

    Object& corner = s.engine.CreateObject("Corner", &panel);
    auto& cr = corner.AddComponent<engine::UIRect>();
    cr.AnchorMin = cr.AnchorMax = {1, 0};  // bottom-right of the panel
    cr.Pivot = {1, 0};
    cr.SizeDelta = {100, 50};
    // The panel's bottom-right corner is (1060, 300). The pivot is the rect's own bottom-right
    // corner, so its top left is (1060 - 100, 300 - 50).
    ExpectNear(cr.ScreenRect(), {960, 250, 100, 50});
    corner.SetLocalPosition({-10, 20, 0});  // the local position offsets the anchored place, y up
    ExpectNear(cr.ScreenRect(), {950, 230, 100, 50});
    ExpectNear(cr.AnchoredPosition(), {-10, 20});

    // Scale is about the pivot: the bottom-right corner stays put.
    corner.SetLocalScale({2, 2, 1});
    // The pivot stands at (1050, 280) on screen; the doubled 200x100 rect extends left and up from
    // there to (850, 180).
    ExpectNear(cr.ScreenRect(), {850, 180, 200, 100});
    // A parent's scale scales its children's units.
    corner.SetLocalScale({1, 1, 1});
    panel.SetLocalScale({0.5f, 0.5f, 1});
    // The panel shrinks about its own pivot (540, 0), which brings its bottom-right corner to
    // (800, 150). The child's offset halves to (-5, 10), putting its pivot at (795, 140), and its
    // size halves to 50x25.
    ExpectNear(cr.ScreenRect(), {745, 115, 50, 25});

    // An object without a UIRect is a point at its parent's centre plus its local position.
    Object& plain = s.engine.CreateObject("Plain", &s.root);
    plain.SetLocalPosition({100, 100, 0});
    Object& inner = s.Box("Inner", {0, 0, 10, 10}, nullptr);
    inner.SetParent(&plain);
    // Clears the offset left from placing the box elsewhere, so the box is centred on the plain
    // object's point, (540 + 100, 960 - 100).
    inner.SetLocalPosition({0, 0, 0});
    ExpectNear(*engine::ScreenRectOf(inner), {640 - 5, 860 - 5, 10, 10});
}

TEST(CanvasTest, RotationTurnsTheRectangleAboutItsPivot) {
    uitest::Stage s;
    Object& bar = s.Box("Bar", {440, 935, 200, 50});
    bar.SetLocalEuler({0, 0, 90});  // counter-clockwise (y up)
    auto& r = *bar.GetComponent<engine::UIRect>();
    // The bar's centre (540, 960) stays put while width and height change places: 540 - 25 = 515
    // and 960 - 100 = 860.
    ExpectNear(r.ScreenRect(), {515, 860, 50, 200});
    const auto c = r.ScreenCorners();
    ExpectNear(c[0], {515, 1060});  // the top-left corner swung down to the bottom-left
    EXPECT_TRUE(r.ContainsScreenPoint({540, 870}));
    // This point lies inside the unturned bar (440..640 by 935..985), so a hit test that ignored
    // the rotation would fail here.
    EXPECT_FALSE(r.ContainsScreenPoint({450, 960}));
    // The point is 100 pixels above the pivot on screen; undoing the quarter turn makes that 100
    // along the bar's own x axis.
    ExpectNear(r.ScreenToLocal({540, 860}), {100, 0});
}

TEST(CanvasTest, WorldCanvasAndScreenConvertBothWays) {
    for (Vec2 screen : {Vec2{1080, 1920}, Vec2{540, 960}, Vec2{1440, 1920}, Vec2{1080, 2400}}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        uitest::Stage s;
        engine::Screen::SetSize(screen);
        s.canvas.MatchWidthOrHeight = 1;
        Object& camObj = s.engine.CreateObject("Camera");
        camObj.SetTag("MainCamera");
        camObj.SetLocalPosition({3, -2, -10});
        auto& cam = camObj.AddComponent<engine::Camera>();
        cam.OrthographicSize = 8;

        // The canvas fills the camera's view: its centre is in front of the camera
        // and its height spans twice the orthographic size.
        const Vec3 centre = s.canvas.CanvasToWorld({0, 0});
        EXPECT_NEAR(centre.x, 3, 1e-4f);
        EXPECT_NEAR(centre.y, -2, 1e-4f);
        EXPECT_NEAR(centre.z, 0, 1e-4f);
        // With match 1 the canvas is 1920 units high on all four screens, so one unit is 16 / 1920
        // of a world unit.
        EXPECT_NEAR(s.canvas.WorldPerUnit() * s.canvas.Size().y, 16, 1e-3f);

        // On the 540-wide screen x = 700 is off the edge; the round trip holds only if the
        // conversions do not clamp to the screen.
        for (Vec2 p : {Vec2{0, 0}, Vec2{123, 456}, Vec2{screen.x, screen.y}, Vec2{700, 20}}) {
            const Vec2 c = s.canvas.ScreenToCanvas(p);
            ExpectNear(s.canvas.CanvasToScreen(c), p, 1e-2f);
            const Vec3 w = s.canvas.CanvasToWorld(c);
            ExpectNear(s.canvas.WorldToCanvas(w), c, 1e-2f);
            // The UI point and the camera's world point under the same pixel agree.
            const Vec3 seen = cam.ScreenToWorldPoint({p.x, p.y, 10});
            // The depth of 10 is measured from the camera at z = -10, so the point seen lies on
            // the canvas plane z = 0.
            EXPECT_NEAR(seen.x, w.x, 1e-3f);
            EXPECT_NEAR(seen.y, w.y, 1e-3f);
        }
    }
}

TEST(CanvasTest, SetWorldPositionPutsThePivotAtTheWorldPoint) {
    uitest::Stage s;
    Object& camObj = s.engine.CreateObject("Camera");
    camObj.AddComponent<engine::Camera>().OrthographicSize = 10;
    camObj.SetLocalPosition({0, 0, -10});
    Object& group = s.Box("Group", {100, 100, 400, 400}, nullptr, false);
    group.SetLocalScale({0.5f, 0.5f, 1});
    Object& copy = s.Box("Copy", {0, 0, 100, 100}, &group);
    auto& r = *copy.GetComponent<engine::UIRect>();
    // An anchor at the parent's corner, together with the half-scale, off-centre group, means the
    // world point can't simply be copied into the local position; parent scale and anchor offset
    // must both be undone.
    r.AnchorMin = r.AnchorMax = {0, 1};
    r.SetWorldPosition({2.5f, -4, 0});
    const Vec3 w = r.WorldPosition();
    EXPECT_NEAR(w.x, 2.5f, 1e-4f);
    EXPECT_NEAR(w.y, -4, 1e-4f);
    // 1920 canvas units span 20 world units: (2.5, -4) is (240, -384) units from the centre.
    ExpectNear(r.ScreenRect(), {755, 1319, 50, 50}, 1e-2f);
}

TEST(CanvasTest, WorldObjectsHaveTheScreenBoundsOfTheirColliderOrSprite) {
    uitest::Stage s;
    Object& camObj = s.engine.CreateObject("Camera");
    camObj.AddComponent<engine::Camera>().OrthographicSize = 9.6f;  // 100 pixels per world unit
    camObj.SetLocalPosition({0, 0, -10});
    Object& performer = s.engine.CreateObject("Performer");
    performer.SetLocalPosition({1, 2, 0});
    auto& box = performer.AddComponent<engine::BoxCollider2D>();
    box.Size = {2, 4};
    box.Offset = {0, 1};
    // The offset lifts the box's centre to (1, 3), which is (640, 660) on screen; 200x400 around
    // it starts at (540, 460).
    ExpectNear(*engine::ScreenRectOf(performer), {540, 960 - 500, 200, 400}, 1e-2f);
    Object& lamp = s.engine.CreateObject("Lamp");
    lamp.AddComponent<engine::SpriteRenderer>().Size = {1, 1};
    ExpectNear(*engine::ScreenRectOf(lamp), {490, 910, 100, 100}, 1e-2f);
    // With neither a collider, a sprite nor a UIRect there is nothing to measure, so the result is
    // empty rather than a zero-sized rect.
    EXPECT_FALSE(engine::ScreenRectOf(s.engine.CreateObject("Empty")).has_value());
}

}  // namespace
