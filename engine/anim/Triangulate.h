// Triangulate: splits a simple polygon (convex or concave, either winding)
// into triangles by ear clipping, so the drawing layer only ever sees triangles.
//
//   std::vector<uint16_t> tris = engine::Triangulate(outline);
//   if (tris.empty()) { /* fewer than 3 points, no area, or self-intersecting */ }
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Indices into `points`, three per triangle, each triangle wound like the input.
// Empty when the outline cannot be triangulated.
std::vector<uint16_t> Triangulate(std::span<const Vec2> points);

}  // namespace engine
