// The window path: one frame of the stage with seven loops playing, drawn,
// handed to the window and shown (draw + upload + present), at 540 x 960 and
// 1080 x 1920, with the renderer a window gets on a machine without a GPU.
// Without a display, SDL's dummy video driver stands in for the window system
// (its window surface is plain memory, so "present" costs what the copy costs).
// Goal: 60 frames a second at 540 x 960 using at most a quarter of one core
// for drawing: `cpu_ms` (every thread of the process, the rasteriser's
// workers included) at most 4.2 ms, i.e. `core_at_60fps` at most 0.25.
// `threads` counts the process's threads while it draws.
//
//   ./build/quiv_bench --benchmark_filter=Window
//   SDL_RENDER_DRIVER=opengl ./build/quiv_bench --benchmark_filter=Window   (Mesa's llvmpipe, on a display)
#include <SDL.h>  // the window the frames are shown in
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Runtime.h"
#include "engine/anim/SkeletonLoader.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/Font.h"
#include "engine/gfx/Renderer.h"
#include "engine/ui/SceneRenderer.h"
#include "engine/ui/UiSystem.h"
#include "game/layout/LayoutKit.h"
#include "game/layout/StageLayout.h"
#include "game/stage/BeatController.h"
#include "game/stage/BeatItem.h"
#include "game/stage/HumanItem.h"

namespace {

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

int ThreadCount() {
    std::error_code ec;
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec); !ec && it != std::filesystem::directory_iterator(); ++it) ++n;
    return n;
}

game::BeatCatalogueData Catalogue() {
    auto dance = engine::LoadSkeletonData(std::string(QUIV_CONTENT_DIR) + "/skeletons/dancer.json");
    game::BeatCatalogueData c;
    game::ThemeBeat theme;
    theme.Name = "bench";
    for (int i = 0; i < 15; ++i) {
        game::BeatItemData b;
        b.Name = "b" + std::to_string(i);
        b.animActive = dance;
        std::vector<float> s(size_t(2 * 36000), 0.01f);
        b.Verses.push_back(engine::AudioClip::FromSamples(b.Name, 2, std::move(s)));
        b.VersePaths.push_back("");
        theme.Beats.push_back(std::move(b));
    }
    c.listThemeBeats.push_back(std::move(theme));
    game::ThemeHuman humans;
    for (int i = 0; i < 7; ++i) humans.Humans.push_back({"Human_" + std::to_string(i + 1), -420.0f + 140.0f * float(i), 200});
    c.listThemeHumans.push_back(humans);
    return c;
}

void BM_WindowFrame(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    app::SizeLibraryThreads();  // as the game does
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) setenv("SDL_VIDEODRIVER", "dummy", 0);
    engine::Log::SetEcho(false);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError((std::string("no video: ") + SDL_GetError()).c_str());
        return;
    }
    // Made here, not through the engine's Window: a window there fits the (dummy) screen.
    SDL_Window* window = SDL_CreateWindow("Quiv bench", 0, 0, width, height, 0);
    if (!window) {
        state.SkipWithError((std::string("no window: ") + SDL_GetError()).c_str());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    {
        engine::gfx::Renderer renderer(window, false);
        renderer.SetFont(std::make_shared<engine::gfx::Font>());
        engine::AudioSystem audio{{.device = engine::AudioConfig::Offline}};
        engine::SetCurrentAudio(&audio);
        auto e = std::make_unique<engine::Engine>();
        e->SetScreenSize({float(width), float(height)});
        e->AddSystem(engine::Engine::Phase::FrameEnd, [&] { audio.Update(e->GetClock().UnscaledTime()); });
        engine::UiSystem ui(*e);
        ui.AttachRenderer(renderer, false);
        engine::Object& canvas = game::kit::CanvasWithCamera(*e, "InGame");
        game::BuildStage(*e, canvas, Catalogue());
        e->Step();
        auto* beats = game::BeatController::Instance();
        beats->SetUp(0);
        e->Step();
        std::vector<game::BeatItem*> tiles;
        for (engine::Object* row : beats->beatGrid->Children())
            for (engine::Object* t : row->Children()) tiles.push_back(t->GetComponent<game::BeatItem>());
        const auto& humans = beats->listThemeHumans[0].Humans;
        for (size_t i = 0; i < humans.size(); ++i) {
            engine::PointerEventData d;
            d.CurrentRaycast = &humans[i]->GetObject();
            tiles[i]->OnPointerUp(d);
        }
        for (int i = 0; i < 60; ++i) e->Step();  // past the first tick: the performers dance
        ui.Scene()->Draw();                      // sprites rasterised at their sizes before timing
        double cpu = 0;
        int threads = 0;
        for (auto _ : state) {
            e->Step();  // the frame's logic, not timed: this measures the drawing
            const double wall0 = WallSeconds(), cpu0 = ProcessCpuSeconds();
            ui.Scene()->Draw();  // clear, draw, upload to the window, present
            cpu += ProcessCpuSeconds() - cpu0;
            state.SetIterationTime(WallSeconds() - wall0);
            threads = ThreadCount();
        }
        const double frames = double(state.iterations());
        state.counters["cpu_ms"] = frames > 0 ? 1000 * cpu / frames : 0;
        state.counters["core_at_60fps"] = frames > 0 ? 60 * cpu / frames : 0;
        state.counters["threads"] = threads;
        state.SetLabel(renderer.Offscreen() ? "offscreen" : "window");
        ui.DetachRenderer();
        e.reset();
        engine::SetCurrentAudio(nullptr);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
// What one more Present of a drawn frame costs (the upload to the window and the show alone).
void BM_WindowPresent(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) setenv("SDL_VIDEODRIVER", "dummy", 0);
    engine::Log::SetEcho(false);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("Quiv bench", 0, 0, width, height, 0);
    if (window) {
        engine::gfx::Renderer renderer(window, false);
        renderer.Clear({0.2f, 0.1f, 0.3f, 1});
        renderer.DrawRect(nullptr, {10, 10, float(width) / 2, float(height) / 2}, {1, 0, 0, 1});
        double cpu = 0;
        for (auto _ : state) {
            const double wall0 = WallSeconds(), cpu0 = ProcessCpuSeconds();
            renderer.Present();
            cpu += ProcessCpuSeconds() - cpu0;
            state.SetIterationTime(WallSeconds() - wall0);
        }
        const double frames = double(state.iterations());
        state.counters["cpu_ms"] = frames > 0 ? 1000 * cpu / frames : 0;
        SDL_DestroyWindow(window);
    } else {
        state.SkipWithError("no window");
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_WindowPresent)->Args({540, 960})->Args({1080, 1920})->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_WindowFrame)->Args({540, 960})->Args({1080, 1920})->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
