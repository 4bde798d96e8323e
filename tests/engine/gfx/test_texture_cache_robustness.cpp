// Damaged sprite files: each is reported once, naming the file, and drawn as
// the placeholder; a sprite that does load has a usable size.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/TextureCache.h"
#include "tests/RobustnessKit.h"
#include "tests/engine/gfx/GfxTestSupport.h"

namespace {
using namespace engine::gfx;
namespace fs = std::filesystem;

struct TextureCacheRobustnessTest : ::testing::Test {
    static void SetUpTestSuite() { gfxtest::Headless(); }
    void SetUp() override {
        engine::Log::SetEcho(false);
        dir = fs::temp_directory_path() / ("quiv-sprites-robust-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        engine::Log::SetEcho(true);
    }
    fs::path dir;
    Renderer r{64, 64};
};

TEST_F(TextureCacheRobustnessTest, ADamagedSpriteIsNamedOnceAndDrawnAsThePlaceholderOrHasAUsableSize) {
    std::stringstream star, png;
    star << std::ifstream(QUIV_SOURCE_DIR "/content/sprites/sandbox/star.svg", std::ios::binary).rdbuf();
    {
        Renderer small(5, 3);
        small.Clear(engine::Color::Black());
        small.Present();
        ASSERT_TRUE(small.SavePng((dir / "valid.png").string()));
        png << std::ifstream(dir / "valid.png", std::ios::binary).rdbuf();
    }
    std::vector<std::pair<std::string, robust::Damaged>> cases;
    for (auto& c : robust::DamagedTexts(star.str(), 61, 32, 64)) cases.push_back({"svg", std::move(c)});
    for (auto& c : robust::DamagedTexts(png.str(), 62, 32, 64)) cases.push_back({"png", std::move(c)});
    // Sizes no sprite has: the cache must not be asked to allocate or stretch by them.
    for (const char* size : {"width=\"1e30\" height=\"1e30\"", "width=\"1e400\" height=\"4\"", "width=\"-5\" height=\"-5\"",
                             "width=\"0\" height=\"0\"", "viewBox=\"0 0 1e39 1e39\"", "viewBox=\"0 0 nan nan\"",
                             "width=\"4096000\" height=\"1\""})
        cases.push_back({"svg", {std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + size + "><rect width=\"1\" height=\"1\"/></svg>",
                                 size}});
    size_t n = 0;
    for (const auto& [ext, c] : cases) {
        const std::string name = "s" + std::to_string(n++) + "." + ext;
        std::ofstream(dir / name, std::ios::binary) << c.text;
        TextureCache cache{r, dir.string()};
        engine::LogCapture log;
        const auto size = cache.NativeSize(name);
        const auto texture = cache.Get(name, {24, 24});
        ASSERT_NE(texture, nullptr) << c.what;
        EXPECT_TRUE(texture->Width() >= 1 && texture->Width() <= TextureCache::kMaxSide) << c.what;
        EXPECT_TRUE(texture->Height() >= 1 && texture->Height() <= TextureCache::kMaxSide) << c.what;
        cache.Get(name);  // asked again: no second report
        if (size) {
            EXPECT_TRUE(std::isfinite(size->x) && std::isfinite(size->y) && size->x > 0 && size->y > 0)
                << ext << ": " << c.what << ": " << size->x << "x" << size->y;
        }
        if (log.Count(engine::LogLevel::Error) > 0) {
            EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u) << c.what;
            EXPECT_NE(log.Lines().back().text.find((dir / name).string()), std::string::npos) << log.Lines().back().text;
        } else {
            EXPECT_TRUE(size) << ext << ": " << c.what << ": neither loaded nor reported";
        }
    }
}

}  // namespace
