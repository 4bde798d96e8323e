#include "engine/anim/Triangulate.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {
using engine::Vec2;

double SignedArea(const std::vector<Vec2>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2 u = p[i], v = p[(i + 1) % p.size()];
        a += double(u.x) * v.y - double(v.x) * u.y;
    }
    return a / 2;
}

// A triangulation is right when its triangles are wound like the outline and
// cover exactly its area (ear clipping never overlaps triangles).
TEST(TriangulateTest, CoversSimplePolygonsWithTheirWinding) {
    const std::vector<std::vector<Vec2>> cases = {
        {{0, 0}, {4, 0}, {4, 3}, {0, 3}},                          // square
        {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}},          // L, concave
        {{0, 0}, {2, 3}, {4, 0}, {2, 6}},                          // arrow head, clockwise
        {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {0, 2}},                  // a flat corner on an edge
        {{0, 2}, {1, 1}, {3, 1}, {4, 2}, {3, 3}, {1, 3}, {0, 4}},  // notch, concave
    };
    for (const auto& outline : cases) {
        const std::vector<uint16_t> tris = engine::Triangulate(outline);
        ASSERT_FALSE(tris.empty()) << "outline of " << outline.size() << " points";
        ASSERT_EQ(tris.size() % 3, 0u);
        const double whole = SignedArea(outline);
        double sum = 0;
        for (size_t t = 0; t < tris.size(); t += 3) {
            const double a = SignedArea({outline[tris[t]], outline[tris[t + 1]], outline[tris[t + 2]]});
            EXPECT_GT(a * whole, 0) << "triangle " << t / 3 << " is flat or wound against the outline";
            sum += a;
        }
        EXPECT_NEAR(sum, whole, 1e-4);
    }
}

TEST(TriangulateTest, RejectsWhatIsNotASimplePolygon) {
    const std::vector<std::vector<Vec2>> cases = {
        {{0, 0}, {1, 1}},                          // too few points
        {{0, 0}, {1, 1}, {2, 2}},                  // no area
        {{0, 0}, {2, 2}, {2, 0}, {0, 2}},          // bow tie
        {{0, 0}, {4, 0}, {4, 4}, {2, -1}, {0, 4}}, // an edge crosses the base
    };
    for (const auto& outline : cases) EXPECT_TRUE(engine::Triangulate(outline).empty()) << outline.size() << " points";
}

}  // namespace
