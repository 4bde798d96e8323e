// What the keyboard focus costs a frame in the real game, headless (logic only,
// no drawing): the home screen and the stage with five beats, without the focus
// and with it shown (a key pressed: the home screen's walker checks each frame
// that its control is still in reach; on the stage the stage's focus frames its
// item and the walker stands aside). Goal: the focus adds under 0.1 ms a frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "engine/core/Log.h"

namespace {

struct Game {
    std::filesystem::path dir;
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::Automation> automation;
    std::string failure;

    explicit Game(const std::vector<std::string>& script) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        engine::Log::SetEcho(false);
        char pattern[] = "/tmp/quiv-bench-XXXXXX";
        dir = mkdtemp(pattern);
        std::ofstream(dir / "prefs.json") << R"({"format":"quiv-prefs","version":1,"values":{"RewardDay":["int",0]}})";  // no daily bonus
        // No ad covers the game (the rewarded videos aside): the frames measured are the game's.
        std::ofstream(dir / "services.json") << R"({"mediation": {"formats": {"interstitial": {"fill": 0}, "banner": {"fill": 0},
            "mrec": {"fill": 0}, "appOpen": {"fill": 0}}},
            "direct": {"formats": {"appOpen": {"fill": 0}, "interstitial": {"fill": 0}, "banner": {"fill": 0}}}})";
        app::Options options;
        options.headless = true;
        options.dataDir = dir.string();
        options.seed = 1;
        runtime = std::make_unique<app::Runtime>(options);
        automation = std::make_unique<app::Automation>(*runtime);
        runtime->OpenFirstScreenSet();
        for (const std::string& line : script) {
            const std::string answer = automation->Execute(line);
            if (answer.find("\"ok\":true") == std::string::npos) failure += line + ": " + answer + "\n";
        }
    }
    ~Game() {
        automation.reset();
        runtime.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

void Frames(benchmark::State& state, std::vector<std::string> script) {
    if (state.range(0)) script.push_back("key tab");  // the focus shown
    script.push_back("wait 0.5");
    Game game(script);
    if (!game.failure.empty()) return state.SkipWithError(game.failure.c_str());
    for (auto _ : state) game.automation->Execute("step 1");
}

const std::vector<std::string> kHome = {"wait 7"};

void BM_HomeFrameWithKeyFocus(benchmark::State& state) { Frames(state, kHome); }

void BM_StageFrameWithKeyFocus(benchmark::State& state) {
    std::vector<std::string> script = kHome;
    for (const char* line : {"click Canvas/Home/Theme_0", "wait 1", "drag 140 1360 120 577 0.2", "drag 340 1360 330 622 0.2",
                             "drag 540 1360 540 637 0.2", "drag 740 1360 750 622 0.2", "drag 940 1360 960 577 0.2", "wait 1.3"})
        script.emplace_back(line);
    Frames(state, script);
}

}  // namespace

// state.range(0): 0 no key pressed, 1 the focus shown.
BENCHMARK(BM_HomeFrameWithKeyFocus)->ArgName("focus")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageFrameWithKeyFocus)->ArgName("focus")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
