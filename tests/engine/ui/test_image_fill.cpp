// Image fills: the screen geometry of radial and linear fills, and labels' scaled size tags.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UILayout.h"
#include "tests/engine/ui/UiTestKit.h"

namespace {
using engine::FillMethod;
using engine::Rect;
using engine::Vec2;

// Measures the meshes that Image.FillMesh builds, and checks how ScaleSizeTags rewrites label
// markup. Each mesh is made in screen pixels and judged by two numbers together: the summed
// triangle area says how much is filled, and the vertex bounds say which part. Neither is enough
// alone, since a quarter fill has the same area in any corner. Areas are added without regard to
// winding, so overlapping triangles would count twice and show up as too large a sum.
float Area(const engine::gfx::Mesh& m) {
    float sum = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec2 a = m.vertices[size_t(m.indices[i])].position, b = m.vertices[size_t(m.indices[i + 1])].position,
                   c = m.vertices[size_t(m.indices[i + 2])].position;
        sum += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return sum;
}

// The limits start inside out, so the first vertex replaces them all. A mesh without vertices
// would give a width and height of about -2e9, which is why empty fills have to be sorted out
// before this is called.
Rect VertexBounds(const engine::gfx::Mesh& m) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& v : m.vertices) {
        x0 = std::min(x0, v.position.x);
        y0 = std::min(y0, v.position.y);
        x1 = std::max(x1, v.position.x);
        y1 = std::max(y1, v.position.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// One fill setting with the result expected of it. The bounds are not compared when the area is 0.
struct FillCase {
    FillMethod method;
    float amount;
    bool clockwise, reversed;
    float area;        // of the 100x100 image
    Rect bounds;       // on screen; the image covers 450..550 both ways
};

TEST(ImageFillTest, FillsCoverTheRightPartOfTheImageOnScreen) {
    // A quarter turn fills one 50x50 quadrant, 2500 of the 10000 square pixels. Three quarters
    // already touch all four sides, so there only the area tells the fill from a full one. Amounts
    // of 1.5 and -1 must act as 1 and 0.
    const FillCase cases[] = {
        {FillMethod::Radial360, 0, true, false, 0, {}},
        {FillMethod::Radial360, 0.25f, true, false, 2500, {500, 450, 50, 50}},   // 12 to 3 o'clock: top right
        {FillMethod::Radial360, 0.25f, false, false, 2500, {450, 450, 50, 50}},  // 12 to 9 o'clock: top left
        {FillMethod::Radial360, 0.5f, true, false, 5000, {500, 450, 50, 100}},
        {FillMethod::Radial360, 0.75f, false, false, 7500, {450, 450, 100, 100}},
        {FillMethod::Radial360, 1, true, false, 10000, {450, 450, 100, 100}},
        {FillMethod::Radial360, 1.5f, true, false, 10000, {450, 450, 100, 100}},
        {FillMethod::Horizontal, 0.25f, true, false, 2500, {450, 450, 25, 100}},
        {FillMethod::Horizontal, 0.25f, true, true, 2500, {525, 450, 25, 100}},
        {FillMethod::Vertical, 0.25f, true, false, 2500, {450, 525, 100, 25}},  // from the bottom
        {FillMethod::Vertical, 0.25f, true, true, 2500, {450, 450, 100, 25}},
        {FillMethod::Vertical, 1, true, false, 10000, {450, 450, 100, 100}},
        {FillMethod::Horizontal, -1, true, false, 0, {}},
    };
    uitest::Stage s;
    auto& image = *s.Box("Ring", {450, 450, 100, 100}).GetComponent<engine::Image>();
    const auto frame = engine::FrameOf(image.GetObject());
    ASSERT_TRUE(frame);
    // The right-hand transform applies first: image to canvas, then canvas to screen. The stage
    // shows one pixel per canvas unit, so the mesh comes out in the units of the table.
    const engine::Affine2 toScreen = s.canvas.CanvasToScreenAffine() * frame->toCanvas;
    for (const FillCase& c : cases) {
        SCOPED_TRACE(testing::Message() << engine::FillMethodName(c.method) << " " << c.amount << (c.clockwise ? " cw" : " ccw")
                                        << (c.reversed ? " reversed" : ""));
        // One image serves all cases, so all four fill fields are set each time; a field left out
        // would keep the previous case's value.
        image.Fill = c.method;
        image.FillAmount = c.amount;
        image.FillClockwise = c.clockwise;
        image.FillReversed = c.reversed;
        const engine::gfx::Mesh m = image.FillMesh(toScreen, frame->rect, engine::Color::White());
        EXPECT_NEAR(Area(m), c.area, 0.5f);
        if (c.area == 0) {
            EXPECT_TRUE(m.Empty());
            continue;
        }
        const Rect b = VertexBounds(m);
        EXPECT_NEAR(b.x, c.bounds.x, 1e-3f);
        EXPECT_NEAR(b.y, c.bounds.y, 1e-3f);
        EXPECT_NEAR(b.w, c.bounds.w, 1e-3f);
        EXPECT_NEAR(b.h, c.bounds.h, 1e-3f);
    }
}

TEST(ImageFillTest, TheFillTurnsWithTheImage) {
    uitest::Stage s;
    engine::Object& o = s.Box("Ring", {450, 450, 100, 100});
    o.SetLocalEuler({0, 0, 90});  // a quarter turn counter-clockwise: the image's top now faces left
    auto& image = *o.GetComponent<engine::Image>();
    image.Fill = FillMethod::Radial360;
    image.FillAmount = 0.25f;
    const auto frame = engine::FrameOf(o);
    // The transform carries the rotation, so the 12 to 3 o'clock sector turns back a quarter and
    // lies between 9 and 12 o'clock. Bounds of an unturned fill would start at x = 500.
    const engine::gfx::Mesh m = image.FillMesh(s.canvas.CanvasToScreenAffine() * frame->toCanvas, frame->rect, engine::Color::White());
    const Rect b = VertexBounds(m);
    EXPECT_NEAR(b.x, 450, 1e-3f);
    EXPECT_NEAR(b.y, 450, 1e-3f);  // the image's top-right quarter is now the screen's top-left
    EXPECT_NEAR(b.w, 50, 1e-3f);
    EXPECT_NEAR(b.h, 50, 1e-3f);
}

TEST(LabelTest, SizeTagsScaleWithTheCanvasAndMalformedOnesStay) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"<size=40>Lv.</size>12", "<size=20>Lv.</size>12"},
        {"a<size=\"60\">b</size><size=3>c", "a<size=\"30\">b</size><size=2>c"},
        {"<size=>x <size=12 >y <size=abc>", "<size=>x <size=12 >y <size=abc>"},
        {"<size=1>tiny", "<size=1>tiny"},
    };
    // At half scale 40 becomes 20, and quotes around a number are kept. Results are whole numbers:
    // 3 gives 1.5 and is written as 2, and 1 gives 0.5 and is written as 1, not 0. A tag with no
    // number, with letters or with a space before its bracket is copied unchanged.
    for (auto& [in, out] : cases) EXPECT_EQ(engine::ScaleSizeTags(in, 0.5f), out) << in;
}

}  // namespace
