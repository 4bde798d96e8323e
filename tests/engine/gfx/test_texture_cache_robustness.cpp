// Damaged sprite files: each is reported once, naming the file, and drawn as
// the placeholder; a sprite that does load has a usable size.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/TextureCache.h"
#include "tests/engine/gfx/GfxTestSupport.h"
#include "tests/kit/Damaged.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace {
using namespace engine::gfx;

struct TextureCacheRobustnessTest : ::testing::Test {
    kit::QuietLog quiet;
    kit::TempDir dir{"sprites-robust"};
    Renderer r{64, 64};
};

TEST_F(TextureCacheRobustnessTest, ADamagedSpriteIsNamedOnceAndDrawnAsThePlaceholderOrHasAUsableSize) {
    const std::string star = kit::ReadFile(QUIV_SOURCE_DIR "/content/sprites/sandbox/star.svg");
    std::string png;
    {
        Renderer small(5, 3);
        small.Clear(engine::Color::Black());
        small.Present();
        ASSERT_TRUE(small.SavePng(dir.File("valid.png")));
        png = dir.Read("valid.png");
    }
    struct Case {
        std::string ext;
        std::string text, what;
    };
    std::vector<Case> cases;
    for (auto& c : robust::DamagedTexts(star, 61, 32, 64)) cases.push_back({"svg", std::move(c.text), "svg: " + c.what});
    for (auto& c : robust::DamagedTexts(png, 62, 32, 64)) cases.push_back({"png", std::move(c.text), "png: " + c.what});
    // Sizes no sprite has: the cache must not be asked to allocate or stretch by them.
    for (const char* size : {"width=\"1e30\" height=\"1e30\"", "width=\"1e400\" height=\"4\"", "width=\"-5\" height=\"-5\"",
                             "width=\"0\" height=\"0\"", "viewBox=\"0 0 1e39 1e39\"", "viewBox=\"0 0 nan nan\"",
                             "width=\"4096000\" height=\"1\""})
        cases.push_back({"svg", std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + size + "><rect width=\"1\" height=\"1\"/></svg>",
                         std::string("svg: ") + size});
    size_t n = 0;
    // Refused: reported once by name and drawn as the placeholder. Loaded: a usable size.
    robust::Sweep(cases, [&](const Case& c, robust::Tally& tally) {
        const std::string name = "s" + std::to_string(n++) + "." + c.ext;
        dir.Write(name, c.text);
        TextureCache cache{r, dir.string()};
        engine::LogCapture log;
        const auto size = cache.NativeSize(name);
        const auto texture = cache.Get(name, {24, 24});
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->Width() >= 1 && texture->Width() <= TextureCache::kMaxSide);
        EXPECT_TRUE(texture->Height() >= 1 && texture->Height() <= TextureCache::kMaxSide);
        cache.Get(name);  // asked again: no second report
        if (size) {
            EXPECT_TRUE(std::isfinite(size->x) && std::isfinite(size->y) && size->x > 0 && size->y > 0)
                << size->x << "x" << size->y;
        }
        if (log.Count(engine::LogLevel::Error) > 0) {
            tally.Refused();
            EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
            EXPECT_NE(log.Lines().back().text.find(dir.File(name)), std::string::npos) << log.Lines().back().text;
        } else {
            tally.Loaded();
            EXPECT_TRUE(size) << "neither loaded nor reported";
        }
    });
}

}  // namespace
