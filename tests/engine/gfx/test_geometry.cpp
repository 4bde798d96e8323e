// Fill and quad geometry, checked as shapes without drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gfx/Geometry.h"

namespace {
using namespace engine::gfx;
using engine::Rect;
using engine::Vec2;

// Sums half the cross product of two edges over each index triple, so (0,0), (10,0), (0,10) gives
// 50. The absolute value makes winding irrelevant, and overlapping triangles count twice, so a
// mesh that covers a spot twice comes out too large.
float Area(const Mesh& m) {
    float a = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec2 p = m.vertices[size_t(m.indices[i])].position, q = m.vertices[size_t(m.indices[i + 1])].position,
                   s = m.vertices[size_t(m.indices[i + 2])].position;
        a += std::fabs((q.x - p.x) * (s.y - p.y) - (s.x - p.x) * (q.y - p.y)) / 2;
    }
    return a;
}

TEST(GeometryTest, RadialFillCoversItsShareOfASquare) {
    // In a square the swept area grows with the angle only piecewise, but at
    // every multiple of 1/8 (a corner or an edge middle) it is exactly the share.
    const Rect box{10, 20, 100, 100};
    // At 0.125 the sweep runs from the top middle to a corner, a triangle of 50 * 50 / 2 = 1250,
    // which is 10000 * 0.125. Mirrored sweeps have equal areas, so this does not tell the two
    // directions apart.
    for (float amount : {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f})
        for (bool cw : {true, false}) EXPECT_NEAR(Area(RadialFill(box, kFullUv, amount, cw, {})), 10000 * amount, 0.5f) << amount;
}

TEST(GeometryTest, RadialFillStaysInsideAWideBoxWithUvsFollowingPositions) {
    const Rect box{0, 0, 300, 60};
    const Rect uv{0.5f, 0, 0.5f, 1};
    const Mesh m = RadialFill(box, uv, 0.7f, true, {});
    for (const Vertex& v : m.vertices) {
        EXPECT_GE(v.position.x, -1e-3f);
        EXPECT_LE(v.position.x, 300 + 1e-3f);
        EXPECT_GE(v.position.y, -1e-3f);
        EXPECT_LE(v.position.y, 60 + 1e-3f);
        // The uv rectangle is the right half of the texture, so x = 150 must carry u = 0.5 + 0.5 *
        // 0.5 = 0.75.
        EXPECT_NEAR(v.uv.x, 0.5f + v.position.x / 300 * 0.5f, 1e-5f);
        EXPECT_NEAR(v.uv.y, v.position.y / 60, 1e-5f);
    }
}

TEST(GeometryTest, FillAmountsOutsideZeroToOneAreClamped) {
    const Rect box{0, 0, 10, 10};
    // NaN compares false with every bound, so it needs its own care in a clamp; here it must count
    // as nothing filled.
    for (float amount : {-1.0f, 0.0f, std::nanf("")}) {
        EXPECT_TRUE(RadialFill(box, kFullUv, amount, true, {}).Empty());
        EXPECT_TRUE(LinearFill(box, kFullUv, amount, FillOrigin::Left, {}).Empty());
    }
    EXPECT_NEAR(Area(RadialFill(box, kFullUv, 3.0f, true, {})), 100, 1e-3f);
    EXPECT_NEAR(Area(LinearFill(box, kFullUv, 3.0f, FillOrigin::Top, {})), 100, 1e-3f);
}

TEST(GeometryTest, LinearFillTakesThePartNearItsOrigin) {
    struct Case {
        FillOrigin origin;
        Rect part, uv;
    };
    const Rect box{100, 200, 40, 20};
    // A quarter of 40 is 10 and of 20 is 5, so Right starts at 100 + 40 - 10 = 130 and Bottom at
    // 200 + 20 - 5 = 215.
    const Case cases[] = {
        {FillOrigin::Left, {100, 200, 10, 20}, {0, 0, 0.25f, 1}},
        {FillOrigin::Right, {130, 200, 10, 20}, {0.75f, 0, 0.25f, 1}},
        {FillOrigin::Top, {100, 200, 40, 5}, {0, 0, 1, 0.25f}},
        {FillOrigin::Bottom, {100, 215, 40, 5}, {0, 0.75f, 1, 0.25f}},
    };
    for (const Case& c : cases) {
        const Mesh m = LinearFill(box, kFullUv, 0.25f, c.origin, {});
        ASSERT_EQ(m.vertices.size(), 4u);
        const Quad want = QuadCorners(c.part), wantUv = QuadCorners(c.uv);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(m.vertices[i].position.x, want[i].x, 1e-4f);
            EXPECT_NEAR(m.vertices[i].position.y, want[i].y, 1e-4f);
            EXPECT_NEAR(m.vertices[i].uv.x, wantUv[i].x, 1e-5f);
            EXPECT_NEAR(m.vertices[i].uv.y, wantUv[i].y, 1e-5f);
        }
    }
}

TEST(GeometryTest, QuadTurnsClockwiseOnScreenAboutItsPivot) {
    // 90°: the top-left corner of a box pivoted at its centre goes to the top-right.
    const Quad q = QuadCorners(Vec2{50, 50}, Vec2{20, 10}, 90);
    // From the centre the corner lies at (-10, -5). With y pointing down, a clockwise quarter turn
    // takes (x, y) to (-y, x), giving (5, -10) and so (55, 40).
    EXPECT_NEAR(q[0].x, 55, 1e-4f);
    EXPECT_NEAR(q[0].y, 40, 1e-4f);
    // Pivot at the top-left corner: that corner stays put.
    const Quad p = QuadCorners(Vec2{50, 50}, Vec2{20, 10}, 37, {0, 0});
    EXPECT_NEAR(p[0].x, 50, 1e-4f);
    EXPECT_NEAR(p[0].y, 50, 1e-4f);
    EXPECT_NEAR((p[1] - p[0]).Length(), 20, 1e-4f);
}

}  // namespace
