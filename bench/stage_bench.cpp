// The mixing stage's own costs: setting up and tearing down a full theme (15
// tiles copied from the template), and one frame of a stage with seven loops
// in the mix (ticks, offline mixing of the frame's samples, the performers'
// skeleton graphics), so a frame's budget can be checked against 16.7 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonLoader.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/Font.h"
#include "engine/gfx/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "game/layout/LayoutKit.h"
#include "game/layout/StageLayout.h"
#include "game/stage/BeatController.h"
#include "game/stage/BeatItem.h"
#include "game/stage/HumanItem.h"

namespace {

game::BeatCatalogueData Catalogue(int beats, int performers) {
    auto dance = engine::LoadSkeletonData(std::string(QUIV_CONTENT_DIR) + "/skeletons/dancer.json");
    game::BeatCatalogueData c;
    game::ThemeBeat theme;
    theme.Name = "bench";
    for (int i = 0; i < beats; ++i) {
        game::BeatItemData b;
        b.Name = "b" + std::to_string(i);
        b.animActive = dance;
        for (int v = 0; v < 2; ++v) {
            std::vector<float> s(size_t(2 * 36000), 0.01f);  // 0.75 s stereo
            b.Verses.push_back(engine::AudioClip::FromSamples(b.Name, 2, std::move(s)));
            b.VersePaths.push_back("");
        }
        theme.Beats.push_back(std::move(b));
    }
    c.listThemeBeats.push_back(std::move(theme));
    game::ThemeHuman humans;
    for (int i = 0; i < performers; ++i) humans.Humans.push_back({"Human_" + std::to_string(i + 1), -420.0f + 140.0f * float(i), 200});
    c.listThemeHumans.push_back(humans);
    return c;
}

struct Stage {
    engine::AudioSystem audio{{.device = engine::AudioConfig::Offline}};
    std::unique_ptr<engine::Engine> e = std::make_unique<engine::Engine>();
    game::BeatController* beats = nullptr;
    explicit Stage(int beatCount) {
        engine::Log::SetEcho(false);
        engine::SetCurrentAudio(&audio);
        e->AddSystem(engine::Engine::Phase::FrameEnd, [this] { audio.Update(e->GetClock().UnscaledTime()); });
        engine::Object& canvas = game::kit::CanvasWithCamera(*e, "InGame");
        game::BuildStage(*e, canvas, Catalogue(beatCount, 7));
        e->Step();
        beats = game::BeatController::Instance();
    }
    ~Stage() {
        e.reset();
        engine::SetCurrentAudio(nullptr);
    }
};

void BM_StageSetUpAndTearDown(benchmark::State& state) {
    Stage s(15);
    for (auto _ : state) {
        s.beats->SetUp(0);
        s.beats->StopAll();
        s.e->Step();  // the rows go at the end of the frame
    }
}
BENCHMARK(BM_StageSetUpAndTearDown)->Unit(benchmark::kMicrosecond);

// Seven performers playing; with `draw`, the frame is also drawn in the software renderer at 1080 x 1920.
void StageFrame(benchmark::State& state, bool draw) {
    Stage s(15);
    engine::gfx::Renderer renderer(1080, 1920);
    renderer.SetFont(std::make_shared<engine::gfx::Font>());
    engine::UiSystem ui(*s.e);
    if (draw) ui.AttachRenderer(renderer, true);
    s.beats->SetUp(0);
    s.e->Step();
    std::vector<game::BeatItem*> tiles;
    for (engine::Object* row : s.beats->beatGrid->Children())
        for (engine::Object* t : row->Children()) tiles.push_back(t->GetComponent<game::BeatItem>());
    const auto& humans = s.beats->listThemeHumans[0].Humans;
    for (size_t i = 0; i < humans.size(); ++i) {
        engine::PointerEventData d;
        d.CurrentRaycast = &humans[i]->GetObject();
        tiles[i]->OnPointerUp(d);
    }
    for (int i = 0; i < 60; ++i) s.e->Step();  // past the first tick, 0.5 s after the drops
    for (auto _ : state) {
        s.e->Step();
        if (draw) benchmark::DoNotOptimize(renderer.ReadPixels());  // the recorded draws run here
    }
    state.counters["voices"] = double(s.audio.Stats().voices);
}
void BM_StageFrameWithSevenLoops(benchmark::State& state) { StageFrame(state, false); }
void BM_StageFrameWithSevenLoopsDrawn(benchmark::State& state) { StageFrame(state, true); }
BENCHMARK(BM_StageFrameWithSevenLoops)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageFrameWithSevenLoopsDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
