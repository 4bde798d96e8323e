// Cost of the ads report (the automation's `ads` command) by the number of remote configuration keys:
// linear (an ordered JSON object found each key by walking the ones before it).
#include <benchmark/benchmark.h>

#include "engine/sdk/Analytics.h"
#include "engine/sdk/ServiceSettings.h"

namespace {

void BM_AnalyticsReportByRemoteKeys(benchmark::State& state) {
    using engine::sdk::Analytics;
    engine::sdk::AnalyticsSettings settings;
    settings.fetchOutcome = "success";
    settings.fetchLatency = 0;
    for (int64_t i = 0; i < state.range(0); ++i) settings.remote["key_" + std::to_string(i)] = i;
    Analytics& a = Analytics::Get();
    a.Reset(settings, std::nullopt);
    a.FetchAsync(0, nullptr);
    a.Pump(1e9);
    a.FetchAndActivateAsync();
    if (a.Report()["active"].size() != size_t(state.range(0))) state.SkipWithError("the keys did not become active");
    for (auto _ : state) benchmark::DoNotOptimize(a.Report());
    state.SetComplexityN(state.range(0));
    a.Reset({}, std::nullopt);
}
BENCHMARK(BM_AnalyticsReportByRemoteKeys)->RangeMultiplier(4)->Range(1 << 8, 1 << 16)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
