// TileGenerator: centre positions of tiles for square grids (2D and 3D) and
// hexagonal grids, centred on the origin. Pure functions; each call returns a
// new list.
//
//   auto centres = game::TileGenerator::GenerateSquareTilePos2D({3, 2}, 1, 0.5f);
//   // (1.75, -1), (0, -1), (-1.75, -1), (1.75, 1), (0, 1), (-1.75, 1)
#pragma once
#include <vector>

#include "engine/core/Math.h"

namespace game {

struct Int2 {
    int x = 0, y = 0;
};
struct Int3 {
    int x = 0, y = 0, z = 0;
};

class TileGenerator {
public:
    // Rows go up from negative y; within a row x goes down from positive x. Neighbouring centres
    // are tileSize + tileGap x n / (n - 1) apart along an axis of n tiles.
    static std::vector<engine::Vec2> GenerateSquareTilePos2D(Int2 tileFloorDimension, float tileSize, float tileGap);
    // Layers of the 2D grid along z, from negative z.
    static std::vector<engine::Vec3> GenerateSquareTilePos(Int3 tileFloorDimension, float tileSize, float tileGap);
    // Hexagons in offset rows, column by column: W columns (x of the dimension) of H rows (y).
    static std::vector<engine::Vec2> GenerateHexTilePos(engine::Vec2 tileFloorDimension, float tileInnerRadius,
                                                        float tileOuterRadius, float tileGap);
};

}  // namespace game
