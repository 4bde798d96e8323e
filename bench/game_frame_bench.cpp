// The real game's stage, as a player sees it: the pop theme with its decor,
// five performers dancing to their beats, the grid, the cycle bar and the
// banner, driven there through the automation protocol as a headless session
// is (the setting-up checks it got there: no full-screen ad, five beats on five
// performers). Each iteration is one frame: the engine's step, the drawing at
// 1080 x 1920 in the software renderer, and (ReadBack) the frame read back as
// a screenshot reads it. Goal: at most 6 ms a frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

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
        SetTheStage();
    }
    // Past the splash (and an app-open ad, should one come), the first theme, then five unlocked beats
    // dropped onto the five performers; then checked: no full-screen ad up, a beat on every performer,
    // all five sounding.
    void SetTheStage() {
        auto ask = [this](const std::string& line) {
            const std::string answer = automation->Execute(line);
            auto json = nlohmann::json::parse(answer, nullptr, false);
            if (!json.is_object() || json["ok"] != true) failure += line + ": " + answer + "\n";
            return json;
        };
        ask("wait 6.6");
        if (ask("ads")["fullScreen"].is_object()) ask("ads close");
        ask("wait 0.5");
        ask("click Canvas/Home/Theme_0");
        ask("wait 1");
        const std::string stage = "Canvas/Stage/Stage/Themes/Theme_pop/";
        const auto items = ask("inspect BeatItem")["components"];
        const auto tree = ask("tree")["objects"];
        auto centre = [](const nlohmann::json& r) { return std::to_string(r[0].get<float>() + r[2].get<float>() / 2) + " " +
                                                           std::to_string(r[1].get<float>() + r[3].get<float>() / 2); };
        std::vector<std::string> tiles, performers;  // centres: the unlocked tiles (BeatItems in tree order), the performers
        size_t k = 0;
        for (const auto& o : tree) {
            bool tile = false;
            for (const auto& c : o["components"]) tile = tile || c == "BeatItem";
            if (tile && k < items.size()) {
                const auto& item = items[k++];
                if (item["active"] == true && item["fields"]["locked"] == false && o["rect"].is_array()) tiles.push_back(centre(o["rect"]));
            }
            for (int h = 1; h <= 5; ++h)
                if (o["path"] == stage + "Human_" + std::to_string(h) && o["rect"].is_array()) performers.push_back(centre(o["rect"]));
        }
        if (tiles.size() < 5 || performers.size() != 5) {
            failure += std::to_string(tiles.size()) + " unlocked tiles and " + std::to_string(performers.size()) + " performers on the stage\n";
            return;
        }
        for (size_t i = 0; i < 5; ++i) ask("drag " + tiles[i] + " " + performers[i] + " 0.2");
        ask("wait 1.3");
        // A dropped beat comes in at the conductor's next cycle: on until all five sound.
        for (int i = 0; i < 20 * 60 && runtime->Audio().Stats().voices < 5; ++i) ask("step 1");
        if (runtime->Audio().Stats().voices < 5) failure += "fewer than five beats sound\n";
        if (const auto ads = ask("ads"); !ads["fullScreen"].is_null()) failure += "a full-screen ad is up: " + ads["fullScreen"].dump() + "\n";
        std::set<std::string> playing;
        const auto placed = ask("inspect BeatItem");
        for (const auto& item : placed["components"])
            if (item["fields"]["human"].is_string() && item["fields"]["locked"] == false) playing.insert(item["fields"]["human"].get<std::string>());
        if (playing.size() != 5) failure += std::to_string(playing.size()) + " performers have a beat, not 5\n";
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
