// Catalogue: what loading content/catalogue.json costs at start. The paths-only
// read is what quiv-author and the fast tests pay; the full read decodes every
// verse clip and skeleton, as the game does (it needs the generated loops, and
// reports the decoded sample memory as a counter).
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/content/CatalogueLoader.h"

namespace {

const std::optional<std::string>& Text() {
    static const std::optional<std::string> text = engine::Resources::ReadText("catalogue.json");
    return text;
}

void Read(benchmark::State& state, game::CatalogueCheck check) {
    engine::Log::SetEcho(false);
    if (!Text()) {
        state.SkipWithError("content/catalogue.json cannot be read");
        return;
    }
    size_t problems = 0, bytes = 0, clips = 0;
    for (auto _ : state) {
        game::CatalogueReport report = game::ReadCatalogue(*Text(), "catalogue.json", check);
        problems = report.Problems.size();
        bytes = clips = 0;
        for (const auto& t : report.Catalogue.listThemeBeats)
            for (const auto& b : t.Beats)
                for (const auto& v : b.Verses)
                    if (v) {
                        bytes += v->SampleBytes();
                        ++clips;
                    }
        benchmark::DoNotOptimize(report);
    }
    state.counters["problems"] = double(problems);
    state.counters["clips"] = double(clips);
    state.counters["sampleMB"] = double(bytes) / (1024.0 * 1024.0);
}

void BM_CataloguePathsOnly(benchmark::State& state) { Read(state, game::CatalogueCheck::PathsOnly); }
void BM_CatalogueFull(benchmark::State& state) { Read(state, game::CatalogueCheck::Full); }

BENCHMARK(BM_CataloguePathsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueFull)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
