// DrawList: what a posed skeleton puts on screen, in world space, for the
// drawing layer to turn into geometry. No textures or renderer here.
//
// One item per visible slot, in draw order (back to front). Every item is a
// run of world-space vertices plus triangles indexing into that run:
// - a polygon: its outline, its triangulation, one fill colour;
// - a sprite: 4 corners (top-left, top-right, bottom-right, bottom-left of the
//   image, i.e. texture u,v (0,0) (1,0) (1,1) (0,1)), two triangles, a tint.
//
//   skeleton.UpdateWorldTransform();
//   skeleton.BuildDrawList(list);              // reuses list's storage
//   for (const engine::DrawItem& item : list.Items) {
//       std::span<const engine::Vec2> v = list.VerticesOf(item);
//       ... draw item.Triangles over v with item.Color ...
//   }
//
// Sprite paths and triangle spans point into the SkeletonData, so a draw list
// is valid while the skeleton's data lives.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/anim/SkeletonData.h"
#include "engine/core/Math.h"

namespace engine {

struct DrawItem {
    AttachmentKind Kind = AttachmentKind::Polygon;
    int Slot = -1;                       // slot index in the skeleton data
    engine::Color Color;                 // skeleton x slot x attachment colour, straight alpha
    std::string_view SpritePath;         // sprites only
    float Width = 0, Height = 0;         // sprites only: size in bone units
    uint32_t FirstVertex = 0;            // into DrawList::Vertices
    uint32_t VertexCount = 0;
    std::span<const uint16_t> Triangles; // relative to FirstVertex
};

struct DrawList {
    std::vector<DrawItem> Items;
    std::vector<Vec2> Vertices;          // world space

    std::span<const Vec2> VerticesOf(const DrawItem& item) const {
        return {Vertices.data() + item.FirstVertex, item.VertexCount};
    }
    void Clear() { Items.clear(); Vertices.clear(); }
};

}  // namespace engine
