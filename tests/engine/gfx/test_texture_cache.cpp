// Sprite textures: SVG at the shown size, PNG as is, placeholders for bad files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/gfx/LruCache.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/TextureCache.h"
#include "tests/engine/gfx/GfxTestSupport.h"
#include "tests/kit/TempDir.h"

namespace {
using namespace engine::gfx;
using engine::Color;
using engine::Vec2;
using gfxtest::Near;

// The main fill colours of the two sprites below. Rendered pixels are compared with them through
// Near, which allows a small difference per channel.
constexpr Rgba8 kStarGold{0xFF, 0xC8, 0x3D, 255};
constexpr Rgba8 kButtonBlue{0x3A, 0x8D, 0xFF, 255};
constexpr Rgba8 kMagenta{255, 0, 255, 255};
// Both paths are relative to the root directory given to the cache.
const char* const kStar = "sprites/sandbox/star.svg";
const char* const kButton = "sprites/sandbox/button.svg";

// Binary mode keeps the bytes as given on every platform, and the temporary stream closes at the
// end of the statement, so the file is complete before a cache reads it.
void Write(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The cache is built on the renderer, so the order of these members matters: the renderer is
// constructed first and destroyed last.
struct TextureCacheTest : ::testing::Test {
    Renderer r{300, 300};
    TextureCache cache{r, QUIV_SOURCE_DIR "/content"};

    // Draws the texture at its own size at the origin and returns the frame.
    Image Shown(const std::shared_ptr<Texture>& t) {
        // Black behind the texture makes its transparent parts read back as black. Drawn at its
        // own size from the origin, pixel (x, y) of the frame shows texel (x, y).
        r.Clear(Color::Black());
        r.DrawRect(t.get(), {0, 0, float(t->Width()), float(t->Height())});
        r.Present();
        return r.ReadPixels();
    }
};

TEST_F(TextureCacheTest, SvgIsRasterisedAtEachShownSize) {
    const auto small = cache.Get(kStar, {64, 64});
    // The size is part of what identifies an entry, so the same file at a second size adds a
    // second texture instead of replacing or stretching the first.
    const auto large = cache.Get(kStar, {128, 128});
    ASSERT_TRUE(small && large);
    EXPECT_EQ(small->Size(), (PixelSize{64, 64}));
    EXPECT_EQ(large->Size(), (PixelSize{128, 128}));
    EXPECT_TRUE(cache.Holds(kStar, {64, 64}));
    EXPECT_TRUE(cache.Holds(kStar, {128, 128}));
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_TRUE(Near(Shown(small).At(32, 34), kStarGold));
    // The same spot as in the small star, with both coordinates doubled.
    EXPECT_TRUE(Near(Shown(large).At(64, 68), kStarGold));
    // Outside the star's points the sprite is transparent.
    EXPECT_EQ(Shown(large).At(2, 120), (Rgba8{0, 0, 0, 255}));
}

TEST_F(TextureCacheTest, SizesRoundToWholePixelsAndStretch) {
    const auto a = cache.Get(kButton, {200.4f, 79.6f});
    // 200.4 and 199.6 both round to 200, and 79.6 and 80.2 to 80, so the second request must
    // return the very same texture object. Without rounding, a size that wavers by a fraction of a
    // pixel would rasterise the file again.
    EXPECT_EQ(a, cache.Get(kButton, {199.6f, 80.2f}));
    EXPECT_EQ(a->Size(), (PixelSize{200, 80}));
    EXPECT_EQ(cache.Count(), 1u);
    // Stretched to a square, the button still fills it edge to edge at mid-height.
    const auto square = cache.Get(kButton, {100, 100});
    const Image img = Shown(square);
    EXPECT_TRUE(Near(img.At(50, 50), kButtonBlue));
    // The wider tolerance allows for smoothing this close to the button's edge.
    EXPECT_TRUE(Near(img.At(2, 50), kButtonBlue, 40));
    EXPECT_TRUE(Near(img.At(97, 50), kButtonBlue, 40));
}

TEST_F(TextureCacheTest, MissingFileIsReportedOnceAndDrawnMagenta) {
    engine::LogCapture log;
    // Repeated frames show that a failure is remembered: each path is asked for three times but
    // may be logged only once.
    for (int frame = 0; frame < 3; ++frame) {
        for (const char* path : {"sprites/missing.svg", "sprites/missing.png"}) {
            const auto t = cache.Get(path, {40, 40});
            // Even a missing file yields a texture, so callers can draw the result without
            // checking for null.
            ASSERT_TRUE(t) << path;
            r.Clear(Color::Black());
            r.DrawRect(t.get(), {0, 0, 40, 40});
            r.Present();
            EXPECT_EQ(r.ReadPixels().At(20, 20), kMagenta) << path;
        }
        // The size query gives no value rather than the placeholder's size, and it must not log
        // the missing file again.
        EXPECT_FALSE(cache.NativeSize("sprites/missing.svg"));
    }
    EXPECT_EQ(log.Count("sprites/missing.svg"), 1u);
    EXPECT_EQ(log.Count("sprites/missing.png"), 1u);
    EXPECT_TRUE(log.Contains("missing.svg: file not found"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
}

TEST_F(TextureCacheTest, BrokenFilesAreReportedOnceWithTheirProblem) {
    kit::TempDir dir{"gfx-broken"};
    Write(dir.File("junk.svg"), "this is not xml");
    // This has the first four bytes of a PNG signature and no image data after them.
    Write(dir.File("junk.png"), "\x89PNG but then nothing");
    // This one is well-formed and has something to draw, but no width, height or viewBox on its
    // root element, so no size can be worked out.
    Write(dir.File("nosize.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"10\" height=\"10\"/></svg>");
    TextureCache local(r, dir.path.string());
    struct Case {
        const char* file;
        const char* problem;
    };
    const Case cases[] = {
        {"junk.svg", "not a readable SVG"},
        {"junk.png", "not a readable image"},
        {"nosize.svg", "neither a size nor a viewBox"},
    };
    // Started before the first request for any of the files, since a problem is logged only at the
    // first one.
    engine::LogCapture log;
    for (const Case& c : cases) {
        // Two passes, each with a texture request and a size query, make four requests per file
        // for a single log entry.
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(Near(Shown(local.Get(c.file, {30, 30})).At(0, 0), kMagenta)) << c.file;
            EXPECT_FALSE(local.NativeSize(c.file)) << c.file;
        }
        EXPECT_EQ(log.Count(c.file), 1u) << c.file;
        EXPECT_TRUE(log.Contains(c.problem)) << c.file;
    }
}

TEST_F(TextureCacheTest, NativeSizeOfSvgAndRaster) {
    kit::TempDir dir{"gfx-native"};
    Write(dir.File("viewbox.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 30 45\"><rect width=\"30\" height=\"45\"/></svg>");
    {
        // The test makes its own raster by saving a plain green frame. 17 × 9 is unlike any size
        // asked for later, so a rescaled result would show.
        Renderer shot(17, 9);
        shot.Clear({0, 1, 0, 1});
        ASSERT_TRUE(shot.SavePng(dir.File("shot.png")));
    }
    const std::string abs = std::string(QUIV_SOURCE_DIR "/content/") + kButton;
    struct Case {
        std::string path;
        Vec2 size;
    };
    const Case cases[] = {
        {kStar, {128, 128}},
        {abs, {240, 96}},  // absolute paths bypass the root
        {dir.File("viewbox.svg"), {30, 45}},
        {dir.File("shot.png"), {17, 9}},
    };
    for (const Case& c : cases) {
        const auto size = cache.NativeSize(c.path);
        // The optional is dereferenced next, so an empty one has to end the test here.
        ASSERT_TRUE(size) << c.path;
        EXPECT_EQ(*size, c.size) << c.path;
    }
    // A raster keeps its own pixels whatever size it is shown at.
    const auto png = cache.Get(dir.File("shot.png"), {100, 100});
    EXPECT_EQ(png->Size(), (PixelSize{17, 9}));
    // (16, 8) is the last pixel of a 17 × 9 image, so the picture reaches its far corner.
    EXPECT_EQ(Shown(png).At(16, 8), (Rgba8{0, 255, 0, 255}));
}

TEST_F(TextureCacheTest, BudgetDropsTheLeastRecentlyUsedButHeldTexturesStayDrawable) {
    // At four bytes a pixel the budget is 80000 bytes, exactly two textures of 100 × 100.
    TextureCache small(r, QUIV_SOURCE_DIR "/content", 2 * 100 * 100 * 4);
    const auto held = small.Get(kStar, {100, 100});
    small.Get(kButton, {100, 100});
    small.Get(kStar, {100, 100});  // used again: now the most recent
    // This adds 99 × 99 × 4 = 39204 bytes, for a total of 119204. The button is now the least
    // recently used, and dropping it brings the total to 79204, within the budget.
    small.Get(kStar, {99, 99});
    EXPECT_TRUE(small.Holds(kStar, {100, 100}));
    EXPECT_FALSE(small.Holds(kButton, {100, 100}));
    EXPECT_LE(small.Bytes(), size_t(2 * 100 * 100 * 4));
    small.Clear();
    EXPECT_EQ(small.Count(), 0u);
    // Clearing the cache gives up only its own references. The shared pointer held here keeps the
    // texture alive, so it still draws.
    EXPECT_TRUE(Near(Shown(held).At(50, 53), kStarGold));
}

TEST(LruCacheTest, KeepsWithinCountAndBytesDroppingTheOldest) {
    struct Step {
        int key;
        size_t bytes;
        std::vector<int> held;  // after the step
    };
    // At most 3 entries and 10 bytes.
    LruCache<int, int> c(3, 10);
    // One cache runs through all the steps, so each row depends on those before it. At key 6 the
    // 20 bytes exceed the limit even with everything else gone, yet the newest entry is never the
    // one dropped. It goes at the next Put, when 20 + 1 is still over 10.
    const Step steps[] = {
        {1, 2, {1}},
        {2, 2, {1, 2}},
        {3, 2, {1, 2, 3}},
        {4, 2, {2, 3, 4}},   // count limit
        {5, 6, {3, 4, 5}},   // byte limit: 2 + 2 + 2 + 6 > 10, then 2 + 2 + 6 = 10
        {6, 20, {6}},        // larger than the budget: kept alone for its frame
        {7, 1, {7}},
    };
    for (const Step& s : steps) {
        c.Put(s.key, s.key * 10, s.bytes);
        // Keys not yet added and keys already dropped are checked too, so an entry that lingers
        // fails as surely as one that is lost.
        for (int k = 1; k <= 7; ++k) {
            const bool want = std::find(s.held.begin(), s.held.end(), k) != s.held.end();
            EXPECT_EQ(c.Contains(k), want) << "after " << s.key << ", key " << k;
        }
    }
    c.Put(8, 80, 1);
    c.Put(9, 90, 1);
    // With 7, 8 and 9 the cache is at its limit of three. Find counts as a use and moves 7 ahead
    // of 8 and 9, so the next Put drops 8 instead of 7.
    ASSERT_TRUE(c.Find(7));
    c.Put(10, 100, 1);  // 8 is now the oldest
    EXPECT_FALSE(c.Contains(8));
    EXPECT_EQ(*c.Find(7), 70);
    // Keys 7, 9 and 10 remain at one byte each, so the total also has to go down when an entry is
    // dropped.
    EXPECT_EQ(c.Bytes(), 3u);
}

}  // namespace
