/*
 * Computes grids from a count, a tile size and a gap. The 3D grid repeats one 2D layer along z, so
 * both take their spacing from AxisOf, while the hexagonal grid has its own formulas. Sizes that
 * are not positive, or that exceed kMostTiles, give an empty list.
 */
#include "game/scenery/TileGenerator.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {
// A grid of more cells than any screen could show is not a grid: nothing, rather than a list filling memory.
constexpr double kMostTiles = 1e7;

// Span and step of n tiles along an axis; both 0 for fewer than two.
struct Axis {
    float span = 0, step = 0;
};
Axis AxisOf(int n, float tileSize, float tileGap) {
    // A single tile sits at 0 on its axis, and the division by n - 1 below never meets a zero.
    if (n < 2) return {};
    // The span runs from the first centre to the last: n = 2, size 2 and gap 0.5 give 2.5 * 2 - 2
    // = 3, so the centres lie at -1.5 and 1.5.
    const float span = (tileSize + tileGap) * float(n) - tileSize;
    return {span, span / float(n - 1)};
}
}  // namespace

std::vector<engine::Vec2> TileGenerator::GenerateSquareTilePos2D(Int2 d, float tileSize, float tileGap) {
    std::vector<engine::Vec2> out;
    // Multiplied as double, since an int product could overflow before the comparison.
    if (d.y < 1 || d.x < 1 || double(d.x) * double(d.y) > kMostTiles) return out;
    const Axis ax = AxisOf(d.x, tileSize, tileGap), ay = AxisOf(d.y, tileSize, tileGap);
    out.reserve(size_t(d.x) * size_t(d.y));
    for (int i = 0; i < d.y; ++i) {
        const float y = float(i) * ay.step - ay.span / 2;
        for (int j = 0; j < d.x; ++j) out.push_back({ax.span / 2 - float(j) * ax.step, y});
    }
    return out;
}

std::vector<engine::Vec3> TileGenerator::GenerateSquareTilePos(Int3 d, float tileSize, float tileGap) {
    std::vector<engine::Vec3> out;
    // A negative x or y counts as 0 here, so two negatives cannot multiply into a large count; the
    // layer then comes out empty.
    if (d.z < 1 || double(std::max(d.x, 0)) * double(std::max(d.y, 0)) * double(d.z) > kMostTiles) return out;
    const Axis az = AxisOf(d.z, tileSize, tileGap);
    const std::vector<engine::Vec2> layer = GenerateSquareTilePos2D({d.x, d.y}, tileSize, tileGap);
    out.reserve(layer.size() * size_t(d.z));
    for (int i = 0; i < d.z; ++i) {
        const float z = float(i) * az.step - az.span / 2;
        for (const engine::Vec2& p : layer) out.push_back({p.x, p.y, z});
    }
    return out;
}

std::vector<engine::Vec2> TileGenerator::GenerateHexTilePos(engine::Vec2 d, float tileInnerRadius, float tileOuterRadius,
                                                            float tileGap) {
    std::vector<engine::Vec2> out;
    const float W = d.x, H = d.y;
    if (!(W > 0)) return out;
    // The loops below run ceil(W) and ceil(H) times, so a W of 2.5 counts as 3 columns. Infinities
    // and NaN have to be out before the cast int(W).
    if (!std::isfinite(W) || !std::isfinite(H) || double(std::ceil(W)) * std::max(0.0, double(std::ceil(H))) > kMostTiles) return out;
    const float a = tileInnerRadius + tileGap, b = tileOuterRadius + tileGap;
    const int h = int(W) / 2;
    const float offX = (2 * a * (W + H * 0.5f - float(h)) - tileInnerRadius) / 2;
    const float offY = (1.5f * b * H - tileOuterRadius) / 2;
    // j / 2 is an integer division, so 0.5 * j - j / 2 is 0 in even rows and 0.5 in odd ones: with
    // a = 1, row 0 starts at 0 and row 1 at 1, before offX is taken off.
    for (int i = 0; float(i) < W; ++i)
        for (int j = 0; float(j) < H; ++j)
            out.push_back({2 * a * (float(i) + 0.5f * float(j) - float(j / 2)) - offX, 1.5f * b * float(j) - offY});
    return out;
}

}  // namespace game
