// A texture repeating past its edges: the pieces of a scrolled rectangle, and
// what they draw: every pixel covered exactly once, and the texture running on
// across each cut without a seam, at any offset.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/gfx/Geometry.h"
#include "engine/gfx/Renderer.h"
#include "tests/engine/gfx/GfxTestSupport.h"

namespace {
using engine::Rect;
using engine::gfx::RepeatPiece;

// Each row gives a uv, the uvs expected of its pieces and the x where each piece starts in a
// rectangle 100 wide. Cuts fall where u passes a whole number, and each piece's uv is brought back
// into 0 to 1 by taking off the floor. For uv x 0.5 and width 2, u passes 1 and 2, so the cuts lie
// at (1 - 0.5) / 2 × 100 = 25 and (2 - 0.5) / 2 × 100 = 75. A start of -0.5 has floor -1 and so
// becomes 0.5.
TEST(RepeatPiecesTest, CutsWhereTheUvCrossesWholeTextures) {
    struct Case { Rect uv; std::vector<Rect> uvs; std::vector<float> xs; } cases[] = {
        {{0, 0, 1, 1}, {{0, 0, 1, 1}}, {0}},
        {{0.25f, 0, 1, 1}, {{0.25f, 0, 0.75f, 1}, {0, 0, 0.25f, 1}}, {0, 75}},
        {{-0.5f, 0, 1, 1}, {{0.5f, 0, 0.5f, 1}, {0, 0, 0.5f, 1}}, {0, 50}},
        {{0.5f, 0, 2, 1}, {{0.5f, 0, 0.5f, 1}, {0, 0, 1, 1}, {0, 0, 0.5f, 1}}, {0, 25, 75}},
        {{3.75f, 0, 0.5f, 1}, {{0.75f, 0, 0.25f, 1}, {0, 0, 0.25f, 1}}, {0, 50}},
    };
    for (const auto& c : cases) {
        std::vector<RepeatPiece> pieces;
        ASSERT_TRUE(engine::gfx::RepeatPieces({0, 0, 100, 50}, c.uv, pieces));
        ASSERT_EQ(pieces.size(), c.uvs.size()) << c.uv.x;
        float right = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i].uv.x, c.uvs[i].x, 1e-6) << c.uv.x << " piece " << i;
            EXPECT_NEAR(pieces[i].uv.w, c.uvs[i].w, 1e-6) << c.uv.x << " piece " << i;
            EXPECT_NEAR(pieces[i].rect.x, c.xs[i], 1e-4) << c.uv.x << " piece " << i;
            // Compared exactly, unlike the positions above: a rounding difference between one
            // piece's end and the next one's start would open a gap or an overlap on screen.
            EXPECT_EQ(pieces[i].rect.x, right) << "each piece starts exactly where the last ended";
            right = pieces[i].rect.x + pieces[i].rect.w;
            EXPECT_EQ(pieces[i].rect.y, 0);
            EXPECT_EQ(pieces[i].rect.h, 50);
        }
        // The last piece must end exactly on the rectangle's own edge, however many cuts came
        // before it.
        EXPECT_EQ(right, 100);
    }
    std::vector<RepeatPiece> pieces;
    // v runs from 0.5 to 1.5 and passes 1 halfway, so the height of 20 splits into two pieces of
    // 10. v grows down the texture while y grows up, so the first piece is the upper one.
    ASSERT_TRUE(engine::gfx::RepeatPieces({0, 0, 10, 20}, {0, 0.5f, 1, 1}, pieces));
    ASSERT_EQ(pieces.size(), 2u) << "down the texture too";
    EXPECT_EQ(pieces[0].rect.y + pieces[0].rect.h, 20) << "the top (y up) shows the uv's start";
    EXPECT_EQ(pieces[0].rect.y, 10);
    EXPECT_EQ(pieces[1].rect.y, 0);
    // Two pieces are left from the check above. They are removed so that the final check can show
    // that the refused calls added nothing.
    pieces.clear();
    EXPECT_FALSE(engine::gfx::RepeatPieces({0, 0, 10, 10}, {0, 0, 0, 1}, pieces)) << "an empty uv";
    EXPECT_FALSE(engine::gfx::RepeatPieces({0, 0, 10, 10}, {0, 0, 1000, 1}, pieces)) << "too many repeats";
    EXPECT_FALSE(engine::gfx::RepeatPieces({0, 0, 10, 10}, {NAN, 0, 1, 1}, pieces));
    EXPECT_TRUE(pieces.empty());
}

TEST(RepeatPiecesTest, AScrolledRepeatCoversEveryPixelOnceAndRunsOnAcrossTheCut) {
    // 16 columns of distinct colours; drawn at half opacity over black, so a gap shows black and
    // a pixel drawn twice shows brighter.
    constexpr int kTexW = 16, kW = 203, kH = 8;
    engine::gfx::Image tex(kTexW, 2);
    for (int x = 0; x < kTexW; ++x)
        for (int y = 0; y < 2; ++y) {
            uint8_t* p = &tex.rgba[size_t(y * kTexW + x) * 4];
            // Red rises and green falls by 15 a column, and blue alternates. At half opacity
            // neighbours still differ by at least 7 in red and by 80 in blue, well beyond the
            // tolerance of 2 used to recognise a column.
            p[0] = uint8_t(15 * x), p[1] = uint8_t(240 - 15 * x), p[2] = uint8_t(x % 2 ? 200 : 40), p[3] = 255;
        }
    // The target is 20 pixels wider than kW, which leaves untouched columns on both sides of the
    // rectangle for the checks at the end.
    engine::gfx::Renderer r(kW + 20, kH, 1);
    auto texture = r.CreateTexture(tex);
    ASSERT_TRUE(texture);
    const float left = 10.37f;  // a rectangle on fractional pixels
    // 0.99999994f is the largest float below 1. With it and 0.9999f the first piece is a sliver
    // much narrower than a pixel, and 0.0001f can leave such a sliver at the other end. Those are
    // the places where rounding could lose or double a column.
    for (float offset : {0.0f, 0.0001f, 0.25f, 0.4999f, 0.73f, 0.9999f, 0.99999994f}) {
        for (float width : {1.0f, 0.8f, 2.35f}) {
            r.Clear(engine::Color::Black());
            std::vector<RepeatPiece> pieces;
            // The rectangle spans x from 10.37 to 212.63, so neither outer edge falls on a pixel
            // boundary. The v range is exactly one texture, which leaves cuts in u alone.
            ASSERT_TRUE(engine::gfx::RepeatPieces({left, 0, float(kW) - 0.74f, float(kH)}, {offset, 0, width, 1}, pieces));
            for (const RepeatPiece& p : pieces)  // y up to the screen's y down: the rect spans the whole height
                r.DrawQuad(texture.get(), engine::gfx::QuadCorners({p.rect.x, float(kH) - (p.rect.y + p.rect.h), p.rect.w, p.rect.h}),
                           engine::gfx::UvCorners(p.uv), {1, 1, 1, 0.5f});
            r.Present();
            const engine::gfx::Image img = r.ReadPixels();
            int exact = 0, pixels = 0;
            // A pixel is covered when its centre, x + 0.5, lies inside the rectangle. That gives
            // first = ceil(9.87) = 10 and last = ceil(212.13) = 213, with last itself excluded:
            // 203 pixels.
            const int first = int(std::ceil(left - 0.5f)), last = int(std::ceil(left + float(kW) - 0.74f - 0.5f));
            for (int x = first; x < last; ++x) {
                // The texel this pixel's centre falls on, on a texture repeating without end.
                const double u = double(offset) + (x + 0.5 - left) / (kW - 0.74) * width;
                const int want = int(std::floor((u - std::floor(u)) * kTexW)) % kTexW;
                const engine::gfx::Rgba8 got = img.At(x, kH / 2);
                int column = -1;
                // The drawn colour is turned back into a column number. Blue over black should be
                // 20 or 100; a gap gives 0 and a second draw 30 or 150, so neither matches a
                // column and the result stays -1.
                for (int c = 0; c < kTexW; ++c)
                    if (gfxtest::Near(got, {uint8_t(15 * c / 2), uint8_t((240 - 15 * c) / 2), uint8_t((c % 2 ? 200 : 40) / 2), 255}, 2))
                        column = c;
                ASSERT_NE(column, -1) << "offset " << offset << " width " << width << ": pixel " << x
                                      << " is a gap or drawn twice (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ")";
                // A centre close to a column's edge may round to either side, so the neighbouring
                // column passes. Columns 0 and 15 are neighbours too, because the texture repeats;
                // their distance is kTexW - 1.
                const int apart = std::abs(column - want);
                EXPECT_TRUE(apart <= 1 || apart == kTexW - 1) << "offset " << offset << " width " << width << ": pixel " << x;
                exact += column == want;
                ++pixels;
            }
            // The slack of one column must stay rare. Of 203 pixels, 203 × 97 / 100 = 196 in whole
            // numbers, so at least 197 have to match exactly; a texture shifted along a whole
            // piece would fail here.
            EXPECT_GT(exact, pixels * 97 / 100) << "offset " << offset << " width " << width;
            EXPECT_EQ(img.At(first - 1, kH / 2), (engine::gfx::Rgba8{0, 0, 0, 255})) << "nothing outside the rectangle";
            EXPECT_EQ(img.At(last, kH / 2), (engine::gfx::Rgba8{0, 0, 0, 255}));
        }
    }
}

}  // namespace

namespace {

// A quad of two triangles whose uvs run past the texture: cut into cells, each drawn once.
TEST(RepeatMeshTest, ATexturedQuadScrolledPastItsEdgesIsCoveredOnceWithUvsInside) {
    constexpr int kTexW = 16, kW = 190, kH = 40;
    engine::gfx::Image tex(kTexW, kTexW);
    for (int y = 0; y < kTexW; ++y)
        for (int x = 0; x < kTexW; ++x) {
            uint8_t* p = &tex.rgba[size_t(y * kTexW + x) * 4];
            // Blue is the same in every texel, so coverage can be read from it without knowing
            // which texel a pixel shows.
            p[0] = uint8_t(15 * x), p[1] = uint8_t(15 * y), p[2] = 128, p[3] = 255;
        }
    engine::gfx::Renderer r(kW + 20, kH + 20, 1);
    auto texture = r.CreateTexture(tex);
    ASSERT_TRUE(texture);
    // Each offset makes u pass at least one whole number over its span of 1.6. The second and
    // third also cut in v: 0.5 to 1.2 passes 1, and 3.75 to 4.45 passes 4. The third starts below
    // zero in u.
    for (engine::Vec2 offset : {engine::Vec2{0.37f, 0}, engine::Vec2{0.9999f, 0.5f}, engine::Vec2{-2.25f, 3.75f}}) {
        const float x0 = 10.3f, y0 = 10.6f, x1 = x0 + kW, y1 = y0 + kH;
        const engine::Color half{1, 1, 1, 0.5f};
        const engine::gfx::Vertex quad[4] = {{{x0, y0}, half, offset},
                                             {{x1, y0}, half, {offset.x + 1.6f, offset.y}},
                                             {{x1, y1}, half, {offset.x + 1.6f, offset.y + 0.7f}},
                                             {{x0, y1}, half, {offset.x, offset.y + 0.7f}}};
        // Both triangles share the diagonal from corner 0 to corner 2, so the pieces cut from each
        // must also meet there without overlap.
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        engine::gfx::Mesh cut;
        ASSERT_TRUE(engine::gfx::RepeatMesh(quad, indices, cut));
        EXPECT_GT(cut.indices.size(), 6u) << "cut at the whole units";
        for (const auto& v : cut.vertices) {
            EXPECT_GE(v.uv.x, -1e-5f);
            EXPECT_LE(v.uv.x, 1 + 1e-5f);
            EXPECT_GE(v.uv.y, -1e-5f);
            EXPECT_LE(v.uv.y, 1 + 1e-5f);
        }
        r.Clear(engine::Color::Black());
        r.DrawMesh(cut, texture.get());
        r.Present();
        const engine::gfx::Image img = r.ReadPixels();
        // The quad spans 10.3 to 200.3 across and 10.6 to 50.6 down, so the pixels scanned lie
        // wholly inside it and its outer edges play no part.
        for (int y = 11; y < 50; ++y)
            for (int x = 11; x < 200; ++x) {
                const engine::gfx::Rgba8 got = img.At(x, y);
                // Half of a texel over black: blue is always 64; a gap shows 0 and a pixel drawn twice 96.
                ASSERT_NEAR(got.b, 64, 2) << "offset " << offset.x << "," << offset.y << ": pixel " << x << "," << y;
            }
    }
    // One mesh serves both refused calls, so finding it empty afterwards shows that neither left
    // vertices behind.
    engine::gfx::Mesh none;
    const engine::gfx::Vertex wide[3] = {{{0, 0}, {}, {0, 0}}, {{1, 0}, {}, {500, 0}}, {{0, 1}, {}, {0, 1}}};
    const int tri[3] = {0, 1, 2}, bad[3] = {0, 1, 7};
    EXPECT_FALSE(engine::gfx::RepeatMesh(wide, tri, none)) << "too many repeats";
    EXPECT_FALSE(engine::gfx::RepeatMesh(wide, bad, none)) << "a bad index";
    EXPECT_TRUE(none.vertices.empty());
}

}  // namespace
