// The game's sprites in content/sprites: every SVG rasterises through the
// texture cache, each theme has a tile pair for every loop of its recipe, and
// the looks the game switches between are all there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/TextureCache.h"
#include "tests/engine/gfx/GfxTestSupport.h"

namespace {
using namespace engine::gfx;
using engine::Color;
using engine::Vec2;
namespace fs = std::filesystem;

const std::string kContent = QUIV_SOURCE_DIR "/content";
const char* const kThemes[] = {"pop", "hiphop", "electro"};
const char* const kCategories[] = {"drums", "bass", "chords", "melody", "voice"};
constexpr int kView = 160;
constexpr Rgba8 kKey{0, 255, 0, 255};  // a backdrop no sprite uses

std::vector<std::string> AllSvgs() {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(kContent + "/sprites"))
        if (entry.is_regular_file() && entry.path().extension() == ".svg")
            out.push_back(fs::relative(entry.path(), kContent).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> LoopsOf(const std::string& theme) {
    std::ifstream in(kContent + "/music/" + theme + ".json");
    const auto recipe = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> names;
    if (recipe.is_discarded() || !recipe.contains("loops")) {
        ADD_FAILURE() << "music/" << theme << ".json is missing or not a recipe";
        return names;
    }
    for (const auto& loop : recipe["loops"]) names.push_back(loop.value("name", ""));
    return names;
}

struct Look {
    int ink = 0;            // pixels that differ from the backdrop
    double saturation = 0;  // mean (max - min) channel spread of those pixels, 0..255
    double light = 0;       // mean brightness of those pixels
};

struct ContentSprites : ::testing::Test {
    Renderer view{kView, kView, 1};
    TextureCache cache{view, kContent};

    // The sprite drawn as large as fits the view, over the key colour.
    Look Draw(const std::string& path) {
        const auto native = cache.NativeSize(path);
        if (!native) return {};
        const float scale = std::min(kView / native->x, kView / native->y);
        const Vec2 size{std::max(1.0f, native->x * scale), std::max(1.0f, native->y * scale)};
        view.Clear(Color{0, 1, 0, 1});
        view.DrawRect(cache.Get(path, size).get(), {0, 0, size.x, size.y});
        view.Present();
        const Image img = view.ReadPixels();
        Look look;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const Rgba8 p = img.At(x, y);
                if (gfxtest::Near(p, kKey, 3)) continue;
                ++look.ink;
                look.saturation += std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
                look.light += (p.r + p.g + p.b) / 3.0;
            }
        if (look.ink) look.saturation /= look.ink, look.light /= look.ink;
        return look;
    }
};

TEST_F(ContentSprites, EverySvgRasterisesAndDrawsSomething) {
    const auto svgs = AllSvgs();
    ASSERT_GT(svgs.size(), 100u);  // the tile icons alone are more; an empty list means a wrong folder
    engine::LogCapture log;
    for (const std::string& path : svgs) {
        const auto native = cache.NativeSize(path);
        ASSERT_TRUE(native) << path;
        EXPECT_GE(std::min(native->x, native->y), 32.0f) << path;
        // A file that fails comes back as the 1 x 1 placeholder.
        const auto texture = cache.Get(path, *native);
        EXPECT_EQ(texture->Size(), (PixelSize{int(std::lround(native->x)), int(std::lround(native->y))})) << path;
        // Nearly blank is as broken as missing; the thinnest sprite (a bar) still covers a good share.
        const Look look = Draw(path);
        EXPECT_GT(look.ink, kView * kView / 40) << path << " is nearly empty";
        cache.Clear();  // keep the budget for the big backdrops
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
}

TEST_F(ContentSprites, EveryThemeHasItsStageAndATilePairForEachLoopOfItsRecipe) {
    for (const char* theme : kThemes) {
        const std::string dir = std::string("sprites/") + theme + "/";
        for (const char* piece : {"background.svg", "loudspeaker.svg"})
            EXPECT_TRUE(fs::exists(kContent + "/" + dir + piece)) << dir << piece;
        const auto loops = LoopsOf(theme);
        EXPECT_GE(loops.size(), 5u) << theme;
        std::set<std::string> expected;
        for (const std::string& loop : loops) {
            for (const std::string& name : {"icon_" + loop + ".svg", "icon_" + loop + "_off.svg"}) {
                EXPECT_TRUE(fs::exists(kContent + "/" + dir + name)) << dir << name;
                expected.insert(name);
            }
        }
        // An icon no loop uses is left over from a renamed loop.
        for (const auto& entry : fs::directory_iterator(kContent + "/" + dir)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("icon_", 0) == 0) {
                EXPECT_TRUE(expected.count(name)) << dir << name << " belongs to no loop";
            }
        }
    }
}

TEST_F(ContentSprites, OffTilesAreDimmerVersionsOfTheirTiles) {
    for (const char* theme : kThemes) {
        for (const std::string& loop : LoopsOf(theme)) {
            const std::string on = std::string("sprites/") + theme + "/icon_" + loop + ".svg";
            const std::string off = std::string("sprites/") + theme + "/icon_" + loop + "_off.svg";
            const Look a = Draw(on), b = Draw(off);
            EXPECT_GT(a.saturation, b.saturation * 1.5) << off << " is not greyed enough";
            EXPECT_GE(a.light, b.light) << off << " is brighter than " << on;
            // Same tile outline: their ink covers nearly the same pixels.
            EXPECT_NEAR(a.ink, b.ink, kView * kView / 25) << off;
        }
    }
}

TEST_F(ContentSprites, PerformerAndInterfaceLooksAreAllThere) {
    std::vector<std::string> wanted = {"performer/empty.svg", "performer/highlight.svg"};
    for (const char* c : kCategories) {
        wanted.push_back(std::string("performer/idle_") + c + ".svg");
        wanted.push_back(std::string("performer/inactive_") + c + ".svg");
    }
    for (const char* t : kThemes) wanted.push_back(std::string("ui/theme_") + t + ".svg");
    for (const char* ui : {"logo", "back", "reset", "reset_idle", "win", "button", "panel", "bar_back", "bar_fill",
                           "cover", "toggle_audio_on", "toggle_audio_off", "toggle_headphone_on",
                           "toggle_headphone_off", "coin", "lock"})
        wanted.push_back(std::string("ui/") + ui + ".svg");
    for (const std::string& w : wanted) EXPECT_TRUE(fs::exists(kContent + "/sprites/" + w)) << w;

    // The muted look is the waiting one greyed out.
    for (const char* c : kCategories) {
        const Look idle = Draw(std::string("sprites/performer/idle_") + c + ".svg");
        const Look muted = Draw(std::string("sprites/performer/inactive_") + c + ".svg");
        EXPECT_GT(idle.saturation, muted.saturation * 1.3) << c;
    }
    // The level-break cover hides the whole screen: every pixel of its 9:16 frame is covered.
    EXPECT_GE(Draw("sprites/ui/cover.svg").ink, (kView * 9 / 16 - 1) * kView);
}

}  // namespace
