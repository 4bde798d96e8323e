// Cost of the engine's frame: object tree walk, hooks and tweens.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"

namespace {

struct Ticker : engine::Component {
    QUIV_COMPONENT(Ticker)
public:
    float t = 0;
protected:
    void OnFrame() override { t += float(engine::Time::Delta()); }
};

// One frame of 10,000 objects (each with a component that runs every frame) and 2,000 running tweens.
void BM_Frame10kObjects2kTweens(benchmark::State& state) {
    engine::Engine e(engine::EngineConfig{.tweenCapacity = 2000});
    std::vector<engine::Object*> objects;
    for (int r = 0; r < 100; ++r) {
        engine::Object& row = e.CreateObject("Row" + std::to_string(r));
        objects.push_back(&row);
        for (int i = 0; i < 99; ++i) {
            engine::Object& o = e.CreateObject("Item", &row);
            o.AddComponent<Ticker>();
            objects.push_back(&o);
        }
    }
    for (int i = 0; i < 2000; ++i)
        e.Tweens().MoveLocalY(*objects[size_t(i) * 5], 100, 1e6);  // long enough never to end
    e.Step();
    for (auto _ : state) e.Step();
    state.counters["objects"] = double(e.ObjectCount());
    state.counters["tweens"] = double(e.Tweens().Running());
}
BENCHMARK(BM_Frame10kObjects2kTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
