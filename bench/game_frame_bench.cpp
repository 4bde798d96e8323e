// The real game's stage, as a player sees it: the pop theme with its decor,
// five performers dancing to their beats, the grid, the cycle bar and the
// banner, driven there through the automation protocol as a headless session
// is. Each iteration is one frame: the engine's step, the drawing at
// 1080 x 1920 in the software renderer, and (ReadBack) the frame read back as
// a screenshot reads it. Goal: at most 6 ms a frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/Automation.h"
#include "app/Drawing.h"
#include "app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/gfx/Renderer.h"
#include "engine/ui/SceneRenderer.h"

namespace {

struct GameOnStage {
    std::filesystem::path dir;
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::Automation> automation;
    std::unique_ptr<engine::gfx::Renderer> renderer;
    std::unique_ptr<app::Drawing> drawing;
    std::string failure;

    explicit GameOnStage(int threads) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        engine::Log::SetEcho(false);
        char pattern[] = "/tmp/quiv-bench-XXXXXX";
        dir = mkdtemp(pattern);
        std::ofstream(dir / "prefs.json") << R"({"format":"quiv-prefs","version":1,"values":{"RewardDay":["int",0]}})";  // no daily bonus
        app::Options options;
        options.headless = true;
        options.dataDir = dir.string();
        options.seed = 1;
        runtime = std::make_unique<app::Runtime>(options);
        automation = std::make_unique<app::Automation>(*runtime);
        renderer = std::make_unique<engine::gfx::Renderer>(1080, 1920, threads);
        drawing = std::make_unique<app::Drawing>(*runtime, *renderer, false);
        runtime->OpenFirstScreenSet();
        // Past the splash, the app-open ad closed, the first theme, a beat of the first row onto each performer.
        const char* script[] = {"wait 6.6",
                                "ads close",
                                "wait 0.5",
                                "click Canvas/Home/Theme_0",
                                "wait 1",
                                "drag 140 1360 120 577 0.2",
                                "drag 340 1360 330 622 0.2",
                                "drag 540 1360 540 637 0.2",
                                "drag 740 1360 750 622 0.2",
                                "drag 940 1360 960 577 0.2",
                                "wait 1.3"};
        for (const char* line : script) {
            const std::string answer = automation->Execute(line);
            if (answer.find("\"ok\":true") == std::string::npos) failure += std::string(line) + ": " + answer + "\n";
        }
    }
    ~GameOnStage() {
        drawing.reset();
        renderer.reset();
        automation.reset();
        runtime.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    void Frame(bool readBack) {
        automation->Execute("step 1");
        runtime->Ui().Scene()->Draw();
        if (readBack) benchmark::DoNotOptimize(renderer->ReadPixels());
    }
};

void GameStageFrame(benchmark::State& state, bool readBack) {
    GameOnStage game(int(state.range(0)));
    if (!game.failure.empty()) return state.SkipWithError(game.failure.c_str());
    game.Frame(readBack);  // sprites rasterised once, as the first frame of a screen does
    for (auto _ : state) game.Frame(readBack);
    state.counters["voices"] = double(game.runtime->Audio().Stats().voices);
}

void BM_GameStageFrameDrawn(benchmark::State& state) { GameStageFrame(state, false); }
void BM_GameStageFrameDrawnAndReadBack(benchmark::State& state) { GameStageFrame(state, true); }

}  // namespace

// state.range(0): worker threads of the renderer (0: its own choice by frame size, 1: the caller's thread only).
BENCHMARK(BM_GameStageFrameDrawn)->ArgName("threads")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GameStageFrameDrawnAndReadBack)->ArgName("threads")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
