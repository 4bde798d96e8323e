// Preference store: the cost of a flush (and of the load at start) with about
// 1 MB of values, 10,000 keys holding ~100-byte texts. The flush includes the
// two fsyncs, so the figure depends on the disk under $TMPDIR.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"

namespace {
namespace fs = std::filesystem;

struct TempFolder {
    TempFolder() {
        std::string templ = (fs::temp_directory_path() / "quiv-prefs-bench-XXXXXX").string();
        if (::mkdtemp(templ.data())) path = templ;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    std::string path;
};

void Fill(engine::PrefStore& s) {
    for (int i = 0; i < 10000; ++i)
        s.SetString("com.quiv.game.key" + std::to_string(i), "value " + std::to_string(i) + std::string(94, 'x'));
}

void BM_PrefsFlush1MB(benchmark::State& state) {
    engine::Log::SetEcho(false);
    TempFolder dir;
    engine::PrefStore s;
    s.Load(dir.path);
    Fill(s);
    int n = 0;
    for (auto _ : state) {
        s.SetInt("counter", ++n);  // one change, so the flush writes
        if (!s.Save()) state.SkipWithError("save failed");
    }
    const auto bytes = int64_t(fs::file_size(s.FilePath()));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_PrefsFlush1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrefsLoad1MB(benchmark::State& state) {
    engine::Log::SetEcho(false);
    TempFolder dir;
    {
        engine::PrefStore s;
        s.Load(dir.path);
        Fill(s);
        s.Save();
    }
    for (auto _ : state) {
        engine::PrefStore s;
        if (!s.Load(dir.path) || s.Size() != 10000) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(s.Size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(fs::path(dir.path) / "prefs.json")));
}
BENCHMARK(BM_PrefsLoad1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
