// The offscreen renderer: quads, polygons, fills, clipping, screenshots.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/gfx/Geometry.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Window.h"
#include "tests/engine/gfx/GfxTestSupport.h"
#include "tests/kit/TempDir.h"

namespace {
using namespace engine::gfx;
using engine::Color;
using engine::Rect;
using engine::Vec2;
using gfxtest::Near;

constexpr Rgba8 kBlack{0, 0, 0, 255};
constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kGreen{0, 255, 0, 255};
constexpr Color kRedF{1, 0, 0, 1};

struct RendererTest : ::testing::Test {
    Renderer r{200, 200};
    void SetUp() override {
        ASSERT_TRUE(r.Ok());
        r.Clear(Color::Black());
    }
    Image Frame() {
        r.Present();
        return r.ReadPixels();
    }
    // Quarters red, green / blue, white. (Not smaller: SDL's software triangles
    // sample textures of a few texels too coarsely to tell their quarters apart.)
    std::shared_ptr<Texture> Checker() {
        Image img(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                img.Set(x, y, y < 32 ? (x < 32 ? kRed : kGreen) : (x < 32 ? Rgba8{0, 0, 255, 255} : Rgba8{255, 255, 255, 255}));
        return r.CreateTexture(img);
    }
};

TEST_F(RendererTest, OffscreenTargetHasTheAskedSize) {
    EXPECT_TRUE(r.Offscreen());
    EXPECT_EQ(r.OutputSize(), (PixelSize{200, 200}));
    EXPECT_EQ(Frame().Size(), (PixelSize{200, 200}));
}

TEST_F(RendererTest, FlatQuadCoversItsRectangleOnly) {
    r.DrawRect(nullptr, {20, 30, 50, 40}, kRedF);
    const Image img = Frame();
    EXPECT_EQ(img.At(20, 30), kRed);
    EXPECT_EQ(img.At(69, 69), kRed);
    EXPECT_EQ(img.At(70, 50), kBlack);
    EXPECT_EQ(img.At(40, 70), kBlack);
    EXPECT_EQ(img.At(19, 29), kBlack);
}

TEST_F(RendererTest, TexturedQuadMapsUvsAndRotates) {
    auto tex = Checker();
    ASSERT_TRUE(tex);
    // Upright: each quarter becomes a 50x50 block.
    r.DrawRect(tex.get(), {0, 0, 100, 100});
    // Turned 180° about its centre: the red texel lands bottom-right.
    r.DrawQuad(tex.get(), QuadCorners(Vec2{150, 150}, Vec2{100, 100}, 180), UvCorners(), Color::White());
    const Image img = Frame();
    EXPECT_EQ(img.At(25, 25), kRed);
    EXPECT_EQ(img.At(75, 25), kGreen);
    EXPECT_EQ(img.At(75, 75), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(img.At(175, 175), kRed);
    EXPECT_EQ(img.At(125, 175), kGreen);
    EXPECT_EQ(img.At(125, 125), (Rgba8{255, 255, 255, 255}));
}

TEST_F(RendererTest, OneTextureTintedTwiceInAFrameKeepsBothTints) {
    Image white(4, 4, {255, 255, 255, 255});
    auto tex = r.CreateTexture(white);
    r.DrawRect(tex.get(), {0, 0, 50, 50}, kRedF);
    r.DrawRect(tex.get(), {60, 0, 50, 50}, {0, 1, 0, 1});
    r.DrawRect(tex.get(), {120, 0, 50, 50}, {1, 1, 1, 0.5f});
    // A rotated draw after the tinted ones is not tinted by them.
    r.DrawQuad(tex.get(), QuadCorners(Vec2{50, 150}, Vec2{40, 40}, 45), UvCorners(), Color::White());
    const Image img = Frame();
    EXPECT_EQ(img.At(25, 25), kRed);
    EXPECT_EQ(img.At(85, 25), kGreen);
    EXPECT_TRUE(Near(img.At(145, 25), {128, 128, 128, 255}));
    EXPECT_EQ(img.At(50, 150), (Rgba8{255, 255, 255, 255}));
}

TEST_F(RendererTest, PolygonWithVertexColours) {
    // A triangle, all red, and a diamond blending corner colours.
    r.DrawMesh(Polygon({{10, 10}, {90, 10}, {10, 90}}, {kRedF}), nullptr);
    r.DrawMesh(Polygon({{150, 110}, {190, 150}, {150, 190}, {110, 150}}, {{0, 0, 1, 1}}), nullptr);
    const Image img = Frame();
    EXPECT_EQ(img.At(20, 20), kRed);
    EXPECT_EQ(img.At(80, 80), kBlack);  // beyond the hypotenuse
    EXPECT_EQ(img.At(150, 150), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(img.At(115, 115), kBlack);
}

struct RadialCase {
    float amount;
    bool clockwise;
    bool topRight, bottomRight, bottomLeft, topLeft;
};

TEST_F(RendererTest, RadialFillSweepsFromTheTop) {
    const RadialCase cases[] = {
        {0.25f, true, true, false, false, false},
        {0.25f, false, false, false, false, true},
        {0.5f, true, true, true, false, false},
        {0.75f, false, false, true, true, true},
        {1.0f, true, true, true, true, true},
        {0.0f, true, false, false, false, false},
    };
    for (const RadialCase& c : cases) {
        r.Clear(Color::Black());
        r.DrawMesh(RadialFill({0, 0, 100, 100}, kFullUv, c.amount, c.clockwise, kRedF), nullptr);
        const Image img = Frame();
        SCOPED_TRACE(::testing::Message() << "amount " << c.amount << (c.clockwise ? " clockwise" : " counter-clockwise"));
        EXPECT_EQ(img.At(75, 25) == kRed, c.topRight);
        EXPECT_EQ(img.At(75, 75) == kRed, c.bottomRight);
        EXPECT_EQ(img.At(25, 75) == kRed, c.bottomLeft);
        EXPECT_EQ(img.At(25, 25) == kRed, c.topLeft);
        EXPECT_EQ(img.At(150, 150), kBlack);  // never outside its box
    }
}

TEST_F(RendererTest, RadialFillCutsTheTextureRatherThanSqueezingIt) {
    auto tex = Checker();
    // Half, clockwise: the right column of the texture (green above white) shows where it belongs.
    r.DrawMesh(RadialFill({0, 0, 100, 100}, kFullUv, 0.5f, true, Color::White()), tex.get());
    const Image img = Frame();
    EXPECT_EQ(img.At(75, 25), kGreen);
    EXPECT_EQ(img.At(75, 75), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(img.At(25, 25), kBlack);
}

TEST_F(RendererTest, ClipCutsQuadsAndTrianglesAndNests) {
    r.PushClip({50, 50, 100, 100});
    r.DrawRect(nullptr, {0, 0, 200, 200}, kRedF);
    r.PushClip({0, 0, 75, 75});  // cut by the outer clip to 50..75
    r.DrawQuad(nullptr, QuadCorners(Vec2{100, 100}, Vec2{190, 190}, 30), UvCorners(), {0, 1, 0, 1});
    r.PopClip();
    r.PopClip();
    r.DrawRect(nullptr, {190, 0, 10, 10}, kRedF);  // no clip any more
    const Image img = Frame();
    EXPECT_EQ(img.At(49, 100), kBlack);
    EXPECT_EQ(img.At(150, 100), kBlack);
    EXPECT_EQ(img.At(100, 100), kRed);
    EXPECT_EQ(img.At(60, 60), kGreen);
    EXPECT_EQ(img.At(80, 60), kRed);
    EXPECT_EQ(img.At(30, 30), kBlack);
    EXPECT_EQ(img.At(195, 5), kRed);
}

TEST_F(RendererTest, EmptyClipDrawsNothingAndClearIgnoresClips) {
    r.PushClip({10, 10, 20, 20});
    r.PushClip({100, 100, 20, 20});  // disjoint: nothing may show
    r.DrawRect(nullptr, {0, 0, 200, 200}, kRedF);
    r.DrawMesh(Polygon({{0, 0}, {200, 0}, {0, 200}}, {kRedF}), nullptr);
    EXPECT_EQ(gfxtest::CountInk(Frame(), kBlack, 0, 0, 0, 0).outside, 0);
    r.PopClip();
    r.Clear({0, 1, 0, 1});
    EXPECT_EQ(Frame().At(150, 150), kGreen);
    r.PopClip();
}

TEST_F(RendererTest, TrianglesSharingAnEdgeCoverEachPixelOnce) {
    // Half-transparent meshes: a pixel drawn twice would be brighter than 128, one missed would be black.
    const Color half{1, 1, 1, 0.5f};
    const Mesh shapes[] = {
        RadialFill({10, 10, 90, 80}, kFullUv, 1.0f, true, half),  // a fan of five triangles
        Polygon({{150, 20}, {190, 60}, {170, 110}, {120, 95}, {112, 40}}, {half}),
    };
    for (const Mesh& m : shapes) r.DrawMesh(m, nullptr);
    r.DrawQuad(nullptr, QuadCorners(Vec2{100, 150}, Vec2{120, 50}, 23), UvCorners(), half);
    // Corners on pixel centres put every edge, the diagonal too, through pixel centres.
    const Mesh square = Polygon({{166.5f, 120.5f}, {196.5f, 120.5f}, {196.5f, 150.5f}, {166.5f, 150.5f}}, {half});
    r.DrawMesh(square, nullptr);
    const Image img = Frame();
    // Top and left edges through pixel centres are in, bottom and right ones out: exactly 30 x 30.
    EXPECT_EQ(gfxtest::CountInk(img, kBlack, 166, 120, 200, 200).inside, 30 * 30);
    int covered = 0, wrong = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const Rgba8 p = img.At(x, y);
            if (p == kBlack) continue;
            ++covered;
            wrong += p != Rgba8{128, 128, 128, 255};
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_NEAR(covered, 90 * 80 + 4625 + 120 * 50 + 30 * 30, 60);  // the areas (the pentagon by the shoelace formula)
}

TEST(RendererMeshTest, AJitteredGridHasNoSeams) {
    // Many triangles at awkward coordinates: each edge between two of them must
    // split its pixels exactly, whatever the rounding of either side.
    Renderer r(240, 240, 1);
    r.Clear(Color::Black());
    Mesh grid;
    constexpr int kCells = 12;
    for (int y = 0; y <= kCells; ++y)
        for (int x = 0; x <= kCells; ++x) {
            const bool inner = x > 0 && x < kCells && y > 0 && y < kCells;
            const float jx = inner ? std::sin(float(x * 7 + y * 13)) * 6.3f : 0, jy = inner ? std::cos(float(x * 11 + y * 5)) * 6.1f : 0;
            grid.vertices.push_back({{20.0f + float(x) * 16.7f + jx, 20.0f + float(y) * 16.7f + jy}, {1, 1, 1, 0.5f}, {}});
        }
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x) {
            const int a = y * (kCells + 1) + x, b = a + 1, c = a + kCells + 1, d = c + 1;
            for (int i : {a, b, d, a, d, c}) grid.indices.push_back(i);
        }
    r.DrawMesh(grid, nullptr);
    r.Present();
    const Image img = r.ReadPixels();
    int wrong = 0;
    for (int y = 25; y < 215; ++y)
        for (int x = 25; x < 215; ++x) wrong += img.At(x, y) != Rgba8{128, 128, 128, 255};
    EXPECT_EQ(wrong, 0);
}

TEST(RendererMeshTest, RandomQuadsSplitTheirDiagonalExactly) {
    // Both halves of a quad meet on a diagonal at arbitrary coordinates; rounding
    // on either side must still give each pixel to exactly one of them.
    Renderer r(32, 32, 1);
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    int bad = 0;
    for (int i = 0; i < 3000 && bad == 0; ++i) {
        // Corners in order on a circle: always a convex quad.
        const float cx = 8 + next() * 16, cy = 8 + next() * 16, radius = 3 + next() * 5;
        std::vector<Vec2> corners;
        for (int k = 0; k < 4; ++k) {
            const float angle = (float(k) + next() * 0.8f) * 1.5707963f;
            corners.push_back({cx + std::cos(angle) * radius, cy + std::sin(angle) * radius});
        }
        r.Clear(Color::Black());
        r.DrawMesh(Polygon(corners, {{1, 1, 1, 0.5f}}), nullptr);
        r.Present();
        const Image img = r.ReadPixels();
        for (int p = 0; p < 32 * 32; ++p) {
            const Rgba8 c = img.At(p % 32, p / 32);
            bad += c != kBlack && c != Rgba8{128, 128, 128, 255};
        }
    }
    EXPECT_EQ(bad, 0);
}

TEST(RendererThreadsTest, PictureIsTheSameForAnyNumberOfThreads) {
    auto draw = [](int threads) {
        Renderer r(320, 700, threads);
        r.Clear({0.1f, 0.1f, 0.3f, 1});
        Image img(40, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) img.Set(x, y, {uint8_t(x * 6), uint8_t(y * 6), 128, uint8_t(x < 4 ? 0 : 200)});
        auto tex = r.CreateTexture(img);
        for (int i = 0; i < 60; ++i) {
            const Vec2 at{float(i * 37 % 320), float(i * 53 % 700)};
            r.DrawQuad(tex.get(), QuadCorners(at, Vec2{50.0f + float(i % 5) * 13, 44}, float(i * 29)), UvCorners(), {1, 0.8f, 0.9f, 0.9f});
            r.DrawMesh(Polygon({at, at + Vec2{30, 5}, at + Vec2{12, 40}}, {{1, 0, 0, 0.7f}, {0, 1, 0, 1}, {0, 0, 1, 0.4f}}), nullptr);
        }
        r.PushClip({20, 100, 200, 400});
        r.DrawRect(tex.get(), {0, 90, 300, 300}, {0.5f, 1, 1, 0.6f});
        r.PopClip();
        r.Present();
        return r.ReadPixels();
    };
    const Image one = draw(1);
    for (int threads : {2, 3, 8}) EXPECT_TRUE(draw(threads).rgba == one.rgba) << threads << " threads";
}

TEST_F(RendererTest, MisuseIsSkippedAndReportedOnce) {
    engine::LogCapture log;
    const std::vector<Vertex> v = {{{0, 0}, kRedF, {}}, {{100, 0}, kRedF, {}}, {{0, 100}, kRedF, {}}};
    const std::vector<int> outOfRange = {0, 1, 3};
    const std::vector<int> notTriangles = {0, 1};
    r.DrawTriangles(v, outOfRange, nullptr);
    r.DrawTriangles(v, notTriangles, nullptr);
    r.PopClip();
    r.PopClip();
    EXPECT_EQ(gfxtest::CountInk(Frame(), kBlack, 0, 0, 0, 0).outside, 0);
    EXPECT_EQ(log.Count("is not a list of triangles"), 1u);
    EXPECT_EQ(log.Count("PopClip without a PushClip"), 1u);
}

TEST_F(RendererTest, TextureOfAnotherRendererIsRefusedAndOutlivesItSafely) {
    engine::LogCapture log;
    std::shared_ptr<Texture> stray;
    {
        Renderer other(8, 8);
        stray = other.CreateTexture(Image(2, 2, kGreen));
        r.DrawRect(stray.get(), {0, 0, 100, 100});
    }
    r.DrawRect(stray.get(), {0, 0, 100, 100});
    EXPECT_EQ(Frame().At(50, 50), kBlack);
    EXPECT_EQ(log.Count("another (or a closed) renderer"), 1u);
    stray.reset();  // its renderer is gone; this must not free anything twice (ASan watches)
}

TEST_F(RendererTest, SavePngLoadsBackWithTheSamePixels) {
    kit::TempDir dir{"gfx-png"};
    r.DrawRect(nullptr, {10, 10, 60, 30}, kRedF);
    r.DrawMesh(RadialFill({100, 100, 80, 80}, kFullUv, 0.6f, true, {0.2f, 0.4f, 0.8f, 1}), nullptr);
    r.DrawRect(nullptr, {0, 150, 50, 50}, {1, 1, 1, 0.5f});
    r.Present();
    const Image shot = r.ReadPixels();
    const std::string file = dir.File("frame.png");
    ASSERT_TRUE(r.SavePng(file));

    SDL_Surface* loaded = IMG_Load(file.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(rgba->w, shot.width);
    ASSERT_EQ(rgba->h, shot.height);
    int differing = 0;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        differing += std::memcmp(row, &shot.rgba[size_t(y) * size_t(shot.width) * 4], size_t(shot.width) * 4) != 0;
    }
    SDL_FreeSurface(rgba);
    EXPECT_EQ(differing, 0);
}

TEST_F(RendererTest, SavePngToAnUnwritablePlaceFailsWithTheName) {
    engine::LogCapture log;
    EXPECT_FALSE(r.SavePng("/nonexistent-dir/shot.png"));
    EXPECT_TRUE(log.Contains("/nonexistent-dir/shot.png"));
}

TEST(RendererSetupTest, UnusableSizeFallsBackToTheReferenceScreen) {
    engine::LogCapture log;
    Renderer r(0, -5);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.OutputSize(), (PixelSize{1080, 1920}));
    EXPECT_TRUE(log.Contains("0x-5"));
}

TEST(WindowTest, OpensWithARendererOnTheDummyDriver) {
    auto window = Window::Create("Quiv test");
    ASSERT_TRUE(window) << "the dummy video driver should open windows";
    EXPECT_EQ(window->Size(), (PixelSize{432, 768})) << "540x960 fitted to the dummy driver's 1024x768 screen";
    {
        Renderer r(window->Handle(), false);
        ASSERT_TRUE(r.Ok());
        EXPECT_FALSE(r.Offscreen());
        r.Clear(Color::Black());
        r.DrawRect(nullptr, {10, 10, 20, 20}, kRedF);
        EXPECT_EQ(r.ReadPixels().At(15, 15), kRed);
        r.Present();
        // The dummy driver has no GPU: the frame reaches the window through its surface.
        SDL_Surface* shown = SDL_GetWindowSurface(window->Handle());
        ASSERT_NE(shown, nullptr);
        Uint32 pixel = 0;
        ASSERT_EQ(SDL_ConvertPixels(1, 1, shown->format->format, static_cast<uint8_t*>(shown->pixels) + 15 * shown->pitch + 15 * 4,
                                    shown->pitch, SDL_PIXELFORMAT_RGBA32, &pixel, 4), 0);
        EXPECT_EQ(std::memcmp(&pixel, &kRed, 4), 0);
    }
}

}  // namespace

// Every drawing path at once: upright rects at texel scale and scaled, sampled inside and
// clamped at the edges, white, tinted and translucent tints, opaque, translucent and clear
// texels, flat fills, shaded and textured triangles, clips, and a frame left translucent
// (so reading it back divides by alpha). The hash pins the picture to the last pixel: a
// faster path must draw exactly what the plain one drew.
TEST(RendererExactnessTest, AMixedSceneIsPinnedToTheLastPixel) {
    auto draw = [](int threads) {
        Renderer r(333, 517, threads);
        uint32_t seed = 7;
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u, float(seed >> 8) / float(1u << 24); };
        auto texture = [&](int w, int h, int kind) {
            Image img(w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint8_t a = kind == 0 ? 255 : kind == 1 ? uint8_t((x * 7 + y * 3) % 256) : uint8_t((x / 5 + y / 3) % 3 == 0 ? 0 : 255);
                    img.Set(x, y, {uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x ^ y) & 255), a});
                }
            return r.CreateTexture(img);
        };
        const std::shared_ptr<Texture> textures[] = {texture(64, 48, 0), texture(37, 91, 1), texture(120, 120, 2), texture(333, 200, 0)};
        r.Clear({0.2f, 0.3f, 0.4f, 0.8f});
        for (int i = 0; i < 160; ++i) {
            const Texture* tex = i % 9 == 8 ? nullptr : textures[i % 4].get();
            const Color tint = i % 3 == 0 ? Color::White() : Color{next(), next(), next(), i % 5 == 0 ? 1.0f : next()};
            const float w = tex && i % 2 ? float(tex->Width()) : 10 + 150 * next(), h = tex && i % 2 ? float(tex->Height()) : 10 + 150 * next();
            const Vec2 at{next() * 380 - 20, next() * 560 - 20};
            const float u0 = i % 7 == 0 ? -0.1f : 0.2f * next(), v0 = i % 11 == 0 ? -0.2f : 0.2f * next();
            const Rect uv{u0, v0, i % 13 == 0 ? 1.3f : 1 - u0, 1 - v0};
            // Full-width covers: opaque ones hide what lies under them, translucent ones do not.
            if (i == 60) r.DrawRect(textures[3].get(), {0, 64, 333, 200}, {0.9f, 0.8f, 0.7f, 1});
            if (i == 100) r.DrawRect(nullptr, {0, 300, 333, 97}, {0.3f, 0.6f, 0.1f, 1});
            if (i == 120) r.DrawRect(textures[1].get(), {0, 0, 333, 517}, Color::White());
            if (i == 130) r.DrawRect(nullptr, {0, 0, 333, 517}, {0.5f, 0.2f, 0.9f, 0.3f});
            if (i % 17 == 0) r.PushClip({at.x + 5, at.y + 3, w * 0.6f, h * 0.7f});
            if (i % 4 == 3) r.DrawQuad(tex, QuadCorners(at + Vec2{w / 2, h / 2}, {w, h}, next() * 360), UvCorners(uv), tint);
            else r.DrawQuad(tex, QuadCorners(Rect{std::round(at.x) + (i % 6 == 0 ? 0.3f : 0), std::round(at.y), w, h}), UvCorners(uv), tint);
            if (i % 17 == 0) r.PopClip();
            if (i % 5 == 1) {
                // Drawn from the generator in a fixed order: the colours, then the points. (Both
                // as arguments of one call, the order would be the compiler's: GCC and clang differ.)
                const std::vector<Color> colors{{next(), next(), next(), next()}, {1, 1, 1, 1}, {next(), 0, 1, 0.5f}, {0, next(), 0, 1}};
                const std::vector<Vec2> points{at, at + Vec2{60 * next(), 7}, at + Vec2{25, 70 * next()}, at + Vec2{-10, 30}};
                r.DrawMesh(Polygon(points, colors), i % 2 ? textures[1].get() : nullptr);
            }
        }
        r.Present();
        return r.ReadPixels();
    };
    auto hash = [](const Image& img) {
        uint64_t h = 1469598103934665603ull;  // FNV-1a
        for (uint8_t b : img.rgba) h = (h ^ b) * 1099511628211ull;
        return h;
    };
    const Image one = draw(1);
    // Taken from the renderer before its four-pixel paths; GCC and clang draw the same.
    EXPECT_EQ(hash(one), 1507713900686110700ull);
    EXPECT_TRUE(draw(4).rgba == one.rgba);
}
