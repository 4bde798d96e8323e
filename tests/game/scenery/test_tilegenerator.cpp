// Tile positions: the worked examples of each grid, and the empty ones.
#include "game/scenery/TileGenerator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using engine::Vec2;
using engine::Vec3;
using game::TileGenerator;

// Compares generated tile centres with lists worked out by hand, for square grids in two and three
// dimensions and for hexagon grids. Each test walks a table of dimensions, sizes and expected
// points and passes the generator's result to one comparer for both vector types. Points are
// matched by index, so their order is part of what is checked. A wrong count leaves the comparer
// before any element is read, and the table goes on with its next case.
template <class V>
void ExpectPoints(const std::vector<V>& got, const std::vector<V>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-5) << what << " point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-5) << what << " point " << i;
        // Compiled for Vec3 alone, so the two-dimensional type needs no z member.
        if constexpr (std::is_same_v<V, Vec3>) {
            EXPECT_NEAR(got[i].z, want[i].z, 1e-5) << what << " point " << i;
        }
    }
}

TEST(TileGeneratorTest, SquareGridsIn2D) {
    // With n tiles on an axis the outer centre is at ((n - 1) x size + n x gap) / 2. Three columns
    // give (2 + 1.5) / 2 = 1.75 and two rows give (1 + 1) / 2 = 1, so the spacing differs between
    // the axes. A lone tile is an exception: it sits at 0, not at half the gap.
    struct Case { game::Int2 d; float size, gap; std::vector<Vec2> points; const char* what; } cases[] = {
        {{3, 2}, 1, 0.5f, {{1.75f, -1}, {0, -1}, {-1.75f, -1}, {1.75f, 1}, {0, 1}, {-1.75f, 1}}, "3 x 2: rows up, x down within a row"},
        {{1, 1}, 7, 3, {{0, 0}}, "one tile at the centre"},
        {{2, 1}, 1, 1, {{1.5f, 0}, {-1.5f, 0}}, "two tiles: size + 2 gaps apart"},
        {{3, 0}, 1, 0, {}, "no rows"},
        {{0, 3}, 1, 0, {}, "no columns"},
        {{-2, 3}, 1, 0, {}, "negative columns"},
    };
    for (const auto& c : cases) ExpectPoints(TileGenerator::GenerateSquareTilePos2D(c.d, c.size, c.gap), c.points, c.what);
}

TEST(TileGeneratorTest, SquareGridsIn3D) {
    // x runs fastest and falls, while z runs slowest and rises, so one layer is finished before
    // the next begins.
    struct Case { game::Int3 d; float size, gap; std::vector<Vec3> points; const char* what; } cases[] = {
        {{2, 1, 2}, 1, 0, {{0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}}, "two layers"},
        {{2, 1, 1}, 1, 0, {{0.5f, 0, 0}, {-0.5f, 0, 0}}, "one layer at z = 0"},
        {{2, 2, 0}, 1, 0, {}, "no layers"},
    };
    for (const auto& c : cases) ExpectPoints(TileGenerator::GenerateSquareTilePos(c.d, c.size, c.gap), c.points, c.what);
    // The product is 10^15 tiles, beyond a 32-bit int and any sensible allocation, so the answer
    // has to be empty before memory is reserved.
    EXPECT_TRUE(TileGenerator::GenerateSquareTilePos({100000, 100000, 100000}, 1, 0).empty()) << "too many to be a grid";
}

TEST(TileGeneratorTest, HexGridsInOffsetRowsColumnByColumn) {
    // Columns are 2 x inner apart and rows 1.5 x outer, here 2 and 1.8, and the second row is
    // shifted sideways by inner. The points are not centred for a single hexagon. A fraction in
    // the column count also moves the start: x begins at -1 for 1 column and at -1.5 for 1.5
    // columns.
    struct Case { Vec2 d; float inner, outer, gap; std::vector<Vec2> points; const char* what; } cases[] = {
        {{2, 2}, 1, 1.2f, 0, {{-1.5f, -1.2f}, {-0.5f, 0.6f}, {0.5f, -1.2f}, {1.5f, 0.6f}}, "the worked example"},
        {{1, 1}, 1, 1, 0, {{-1, -0.25f}}, "one hexagon"},
        {{0, 3}, 1, 1, 0, {}, "no columns"},
        {{2, 0}, 1, 1, 0, {}, "no rows"},
        {{1.5f, 1}, 1, 1, 0, {{-1.5f, -0.25f}, {0.5f, -0.25f}}, "a part column counts as a column"},
    };
    for (const auto& c : cases) ExpectPoints(TileGenerator::GenerateHexTilePos(c.d, c.inner, c.outer, c.gap), c.points, c.what);
}

}  // namespace
