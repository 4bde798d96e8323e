// Rendering a mix file offline (quiv-author render): a 10-minute mix of the pop stage, five
// loops built up and moved about (drops, swaps, mutes, a solo, a beat-off) all the way through.
// Goal: at least 200 times real time ("realtime" counter).
//
//   quiv_bench --benchmark_filter=MixRender
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tools/author/MixRender.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "game/takes/MixFile.h"

namespace {

// Sets both how long the script keeps adding actions and the length of the recording, so the two
// stay in step.
constexpr double kMinutes = 10;
constexpr int kRate = 48000;

// A moment on a 60-per-second frame clock. The sample position comes from the frame before, at 800
// samples a frame: frame 480 is 8 s, sample 383200.
game::StageMoment At(long long frame) {
    const double t = double(frame) / 60;
    return {frame, t, t, double(frame - 1) / 60, int64_t(std::llround(double(frame - 1) / 60 * kRate)), 0};
}

game::MixFile TenMinutes() {
    game::MixFile mix;
    mix.themeName = "pop";
    mix.themeTitle = "Pop";
    mix.latencyFrames = 1792;
    mix.setUp = At(420);
    for (int b = 0; b < 10; ++b) mix.beats.push_back({"pop", "", b});
    const char* names[] = {"beat", "hats", "claps", "bass", "keys", "shaker", "sub", "pad", "hook", "arp"};
    for (int b = 0; b < 10; ++b) mix.beats[size_t(b)].name = names[b];
    // Actions are appended as called, not sorted, so calls must come in frame order.
    auto act = [&](long long frame, game::StageActionKind kind, int performer, int beat = -1, bool on = false) {
        game::StageAction a{.kind = kind, .beatId = beat, .performer = performer, .on = on};
        a.at = At(frame);
        mix.actions.push_back(a);
    };
    long long f = 480;
    // Drops at frames 480 to 1440, 240 apart, leaving f at 1680 for the first round.
    for (int p = 0; p < 5; ++p, f += 240) act(f, game::StageActionKind::Drop, p, p);
    // Offsets within a round stay below the 700-frame stride, which keeps the list in time order.
    // The last round, 48, starts at frame 35280, well before the recording ends at 36450.
    for (int round = 0; f < 420 + kMinutes * 3600 - 600; ++round, f += 700) {
        act(f, game::StageActionKind::Drop, round % 5, 5 + round % 5);                      // a swap
        act(f + 150, game::StageActionKind::Mute, (round + 2) % 5, -1, true);
        act(f + 400, game::StageActionKind::Mute, (round + 2) % 5, -1, false);
        if (round % 4 == 1) {
            // Starts 50 frames after the unmute, so solo and mute never overlap.
            act(f + 450, game::StageActionKind::Solo, (round + 1) % 5, -1, true);
            act(f + 560, game::StageActionKind::Solo, (round + 1) % 5, -1, false);
        }
        // Round 3 clears performer 1, who gets a beat again at round 6's swap.
        if (round % 6 == 3) act(f + 600, game::StageActionKind::BeatOff, (round + 3) % 5);
        if (round % 6 == 4) act(f + 620, game::StageActionKind::Drop, (round + 3) % 5, round % 10);
    }
    // Starts at 7.5 s, sample 360000, half a second before the first drop, and runs 28800000
    // samples.
    mix.recording = {"bench.wav", "wav", int64_t(std::llround(7.5 * kRate)), int64_t(kMinutes * 60 * kRate)};
    return mix;
}

void BM_MixRenderTenMinutes(benchmark::State& state) {
    engine::Log::SetVerbose(false);
    // The process id keeps concurrent runs out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("quiv-mixbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string mixPath = (dir / "bench.quivmix").string(), out = (dir / "bench.flac").string();
    engine::AtomicFile::Write(mixPath, game::MixFileText(TenMinutes()));
    double seconds = 0;
    for (auto _ : state) {
        const author::RenderReport r = author::RenderMix(mixPath, out);
        if (!r.ok) {
            state.SkipWithError(r.error.c_str());
            // SkipWithError does not leave the loop by itself; breaking still reaches the folder's
            // removal below.
            break;
        }
        seconds += r.seconds;
    }
    // Summed seconds over wall time: two 600 s renders in 6 s give 200.
    state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MixRenderTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
