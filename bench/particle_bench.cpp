// Confetti at scale: a burst of 10,000 particles thrown, flown and gone, then
// thrown again. The effect keeps its particles in one store of MaxParticles
// places, so once the first burst has sized it no burst allocates.
//  - BM_ParticleBurstRecycled: one whole burst (Play, then 1/60 s steps until
//    the last particle is gone); "allocations" counts the heap allocations of
//    all timed bursts (goal: 0).
// This file replaces the global operator new of the benchmark program with a
// counting one (one relaxed atomic add per allocation).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/ui/ParticleEffect.h"

namespace {
std::atomic<long long> allocations{0};
}  // namespace

// GCC sees malloc inside the replaced operator new and free in the replaced delete and warns of a
// mismatch that is not one: both sides are replaced together here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

void BM_ParticleBurstRecycled(benchmark::State& state) {
    engine::Engine e;
    engine::Rand().Reseed(1);
    auto& fx = e.CreateObject("Confetti").AddComponent<engine::ParticleEffect>();
    fx.MaxParticles = 10000;
    fx.Burst = 10000;
    fx.Duration = 0.2f;
    fx.Lifetime = {0.3f, 0.6f};
    const float dt = 1.0f / 60;
    auto burst = [&] {
        fx.Play();
        while (fx.IsPlaying()) fx.Advance(dt);
    };
    burst();  // warm: the store takes its size
    const long long before = allocations.load();
    for (auto _ : state) {
        burst();
        benchmark::DoNotOptimize(fx.Particles().data());
    }
    const long long made = allocations.load() - before;
    state.counters["allocations"] = double(made);
    state.counters["particles"] = benchmark::Counter(double(state.iterations()) * 10000, benchmark::Counter::kIsRate);
    if (made != 0) state.SkipWithError("a warm burst allocated");
}
BENCHMARK(BM_ParticleBurstRecycled)->Unit(benchmark::kMillisecond);

}  // namespace
