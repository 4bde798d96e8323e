// A busy frame at the reference resolution in the offscreen renderer: 300
// rotated SVG sprites (48 to 192 px, a third of them 2.5 times as wide),
// 50 labels in both scripts and 7 figures of 40 coloured polygons (stand-ins
// for skeletons). Goal: at most 8 ms a frame. The upright variant shows what
// rotation costs; threads:1 shows the cost on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Font.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/TextureCache.h"

namespace {
using namespace engine::gfx;
using engine::Color;
using engine::Rect;
using engine::Vec2;

// Small deterministic generator so every run draws the same scene.
struct Lcg {
    uint32_t s = 12345;
    float Next() {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1u << 24);
    }
    float In(float a, float b) { return a + (b - a) * Next(); }
};

struct Sprite {
    const char* path;
    Vec2 at, size;
    float degrees, spin;
};

struct Label {
    std::string text;
    Rect box;
    TextStyle style;
};

struct Scene {
    std::vector<Sprite> sprites;
    std::vector<Label> labels;
    std::vector<Mesh> figures;  // one mesh per polygon
    std::vector<Vec2> figureAt;

    explicit Scene(bool rotated) {
        Lcg rng;
        const char* paths[] = {"sprites/sandbox/star.svg", "sprites/sandbox/button.svg"};
        const float sizes[] = {48, 64, 80, 96, 128, 160, 192};
        for (int i = 0; i < 300; ++i) {
            const float side = sizes[i % 7];
            const bool button = i % 3 == 0;
            sprites.push_back({paths[button ? 1 : 0], {rng.In(0, 1080), rng.In(0, 1920)},
                               button ? Vec2{side * 2.5f, side} : Vec2{side, side}, rotated ? rng.In(0, 360) : 0,
                               rotated ? rng.In(-90, 90) : 0});
        }
        const char* texts[] = {"每日奖励", "Daily Bonus", "<b>领取</b> 100 <color=#FFD700>金币</color>", "Level <size=48>12</size>",
                               "Watch an ad to double your reward", "明天再来领取更多奖励"};
        for (int i = 0; i < 50; ++i) {
            TextStyle s;
            s.size = 24 + (i % 4) * 8;
            s.horizontal = HAlign(i % 3);
            s.vertical = VAlign::Middle;
            labels.push_back({texts[i % 6], {rng.In(0, 760), rng.In(0, 1800), 320, 120}, s});
        }
        for (int f = 0; f < 7; ++f) {
            const Vec2 base{150.0f + float(f % 4) * 260, 500.0f + float(f / 4) * 700};
            figureAt.push_back(base);
            for (int p = 0; p < 40; ++p) {
                const Vec2 c = base + Vec2{rng.In(-100, 100), rng.In(-250, 250)};
                const float r = rng.In(15, 45);
                const int n = 4 + p % 5;
                std::vector<Vec2> pts;
                std::vector<Color> cols;
                for (int k = 0; k < n; ++k) {
                    const float a = float(k) * 6.2831853f / float(n);
                    pts.push_back(c + Vec2{std::cos(a) * r, std::sin(a) * r * 1.6f});
                    cols.push_back({rng.Next(), rng.Next(), rng.Next(), 1});
                }
                figures.push_back(Polygon(pts, cols));
            }
        }
    }

    void Draw(Renderer& r, TextureCache& cache, float t) {
        r.Clear({0.12f, 0.10f, 0.22f, 1});
        for (const Sprite& s : sprites) {
            const auto tex = cache.Get(s.path, s.size);
            r.DrawQuad(tex.get(), QuadCorners(s.at, s.size, s.degrees + s.spin * t), UvCorners(), Color::White());
        }
        for (const Mesh& m : figures) r.DrawMesh(m, nullptr);
        for (const Label& l : labels) r.DrawText(l.text, l.box, l.style);
        r.Present();
    }
};

// state.range(0): worker threads of the renderer (0: its own choice by frame size, 1: the caller's thread only).
void Frame(benchmark::State& state, bool rotated) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    Renderer r(1080, 1920, int(state.range(0)));
    TextureCache sprites(r, QUIV_CONTENT_DIR);
    r.SetFont(std::make_shared<Font>());
    Scene scene(rotated);
    scene.Draw(r, sprites, 0);  // rasterises sprites and text runs once, as the first frame of a screen does
    int frame = 0;
    for (auto _ : state) scene.Draw(r, sprites, float(++frame) / 60.0f);
}

void BM_BusyFrameRotated(benchmark::State& state) { Frame(state, true); }
void BM_BusyFrameUpright(benchmark::State& state) { Frame(state, false); }

}  // namespace

BENCHMARK(BM_BusyFrameRotated)->ArgName("threads")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BusyFrameUpright)->ArgName("threads")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
