// Geometry: vertices and the meshes the renderer draws, plus builders for the
// shapes the UI needs: sprite quads (rotated about a pivot), radial fills
// (360 degrees from the top, either way round) and linear fills.
// All coordinates are screen pixels, origin top-left, y down.
//
//   engine::gfx::Mesh m = engine::gfx::RadialFill(box, kFullUv, 0.25f, true, tint);
//   renderer.DrawMesh(m, texture);
#pragma once
#include <array>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace engine::gfx {

struct Vertex {
    Vec2 position;
    Color color;
    Vec2 uv;  // 0..1 across the texture; ignored when drawing without one
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<int> indices;  // three per triangle
    bool Empty() const { return indices.empty(); }
};

// Corners in the order top-left, top-right, bottom-right, bottom-left (before rotation).
using Quad = std::array<Vec2, 4>;

constexpr Rect kFullUv{0, 0, 1, 1};

// The four corners of a rectangle.
Quad QuadCorners(Rect rect);
// A size×size rectangle whose pivot (0..1 inside it; 0.5,0.5 is the centre)
// sits at `at`, turned by `degrees` clockwise on screen about the pivot.
Quad QuadCorners(Vec2 at, Vec2 size, float degrees, Vec2 pivot = {0.5f, 0.5f});
// The uv corners of a texture sub-rectangle, in QuadCorners order.
Quad UvCorners(Rect uv = kFullUv);

// The part of `box` swept by a hand starting at 12 o'clock and turning
// amount × 360° (clockwise on screen, or counter-clockwise). The uvs follow
// the positions, so a sprite drawn with it is cut, not squeezed.
Mesh RadialFill(Rect box, Rect uv, float amount, bool clockwise, Color color);

enum class FillOrigin { Left, Right, Top, Bottom };
// The amount (0..1) of `box` measured from `origin` (Left fills left to right).
Mesh LinearFill(Rect box, Rect uv, float amount, FillOrigin origin, Color color);

// A convex polygon as a fan from its first point, one colour per point.
Mesh Polygon(const std::vector<Vec2>& points, const std::vector<Color>& colors);

// A rectangle showing a uv rectangle of a texture that repeats past its edges,
// cut where the uv rectangle crosses whole texture units: every piece's uv lies
// in 0..1, and neighbouring pieces share their edge exactly (each cut is
// computed once), so the repeat shows no seam and no gap. `rect` is y up: its
// top (y + h) shows uv.y. Pieces are appended to `out`; false (nothing
// appended) when the uv rectangle is empty or repeats more than kMaxRepeats
// times along an axis.
struct RepeatPiece {
    Rect rect;
    Rect uv;
};
constexpr int kMaxRepeats = 64;
bool RepeatPieces(Rect rect, Rect uv, std::vector<RepeatPiece>& out);

// The same for any triangles: each triangle whose uvs leave 0..1 is cut along
// the whole-unit lines of u, then of v, into cells whose uvs lie in 0..1
// (positions and colours follow the cut). A cut point is computed once from
// the edge's two ends in a fixed order, so triangles that share an edge, and
// neighbouring cells, meet exactly. Appends to `out`; false (nothing
// appended) when a bad index or more than kMaxRepeats repeats along an axis
// is met.
bool RepeatMesh(std::span<const Vertex> vertices, std::span<const int> indices, Mesh& out);

}  // namespace engine::gfx
