// Per-frame cost of the skeletal animation runtime for a full stage: seven
// dancers, each updated, applied, posed and turned into a draw list.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationState.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonLoader.h"
#include "engine/core/Log.h"

namespace {

struct Dancer {
    engine::Skeleton Skeleton;
    engine::AnimationState State;
    engine::DrawList List;
    explicit Dancer(const std::shared_ptr<const engine::SkeletonData>& data) : Skeleton(data), State(data) {}
};

void BM_SevenDancersFrame(benchmark::State& bench) {
    engine::Log::SetEcho(false);
    auto data = engine::LoadSkeletonData(std::string(QUIV_CONTENT_DIR) + "/skeletons/dancer.json");
    if (!data) {
        bench.SkipWithError("dancer.json did not load");
        return;
    }
    const bool mixing = bench.range(0) != 0;
    std::vector<std::unique_ptr<Dancer>> dancers;
    const char* dances[] = {"Idle", "Sound_1", "Sound_2"};
    for (int i = 0; i < 7; ++i) {
        auto& d = dancers.emplace_back(std::make_unique<Dancer>(data));
        d->State.DefaultMix = 0.2f;
        d->State.SetAnimation(0, dances[i % 3], true);
        d->Skeleton.X = float(i) * 150;
        if (i % 2) d->Skeleton.SetSkin("neon");
    }
    constexpr float kFrame = 1.0f / 60;
    int frame = 0;
    for (auto _ : bench) {
        // With mixing on, every dancer switches dance each 12 frames, so a crossfade is always running.
        if (mixing && ++frame % 12 == 0)
            for (size_t i = 0; i < dancers.size(); ++i) dancers[i]->State.SetAnimation(0, dances[(size_t(frame) / 12 + i) % 3], false);
        for (auto& d : dancers) {
            d->State.Update(kFrame);
            d->State.Apply(d->Skeleton);
            d->Skeleton.UpdateWorldTransform();
            d->Skeleton.BuildDrawList(d->List);
            benchmark::DoNotOptimize(d->List.Vertices.data());
        }
    }
    bench.SetLabel(mixing ? "switching dances (always mixing)" : "steady loops");
}
BENCHMARK(BM_SevenDancersFrame)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace
