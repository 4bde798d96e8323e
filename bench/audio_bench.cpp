// Audio costs: the mixer per voice-frame (goal: at most 1 ns at 64 voices, pitched or not; the *16
// variants mix int16 clips, as the game's loops are kept), and clip decoding.
//
//   quiv_bench --benchmark_filter='Mixer|ClipDecode'
#include <benchmark/benchmark.h>
#include <sndfile.h>  // writing the decode fixtures
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

namespace {
using engine::AudioCommand;
using Kind = engine::AudioCommand::Kind;

std::vector<float> Tone(int64_t frames, int channels, int rate) {
    std::vector<float> s(size_t(frames) * size_t(channels));
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[size_t(i * channels + c)] = 0.2f * float(std::sin(2 * M_PI * (220.0 + 110 * c) * double(i) / rate));
    return s;
}

// Every voice loops its own 10 s clip from its own offset, the way a full mix of beats plays.
// `pcm16`: the clips are kept as int16, as the game's 16-bit loops are.
void Mix(benchmark::State& state, int channels, float pitch, bool pcm16 = false) {
    const int voices = int(state.range(0));
    constexpr int kBlock = 512;
    std::vector<std::shared_ptr<const engine::AudioClip>> clips;
    engine::Mixer mixer(voices, 4096);
    uint64_t seq = 0;
    // One tone, each voice its own copy of it: the voices read memory of their own, as beats do.
    const auto tone = Tone(10 * engine::kMixerRate, channels, engine::kMixerRate);
    std::vector<int16_t> ints(tone.size());
    for (size_t k = 0; k < tone.size(); ++k) ints[k] = int16_t(std::lround(tone[k] * 32767.0f));
    for (int v = 0; v < voices; ++v) {
        clips.push_back(pcm16 ? engine::AudioClip::FromPcm16("tone", channels, ints)
                              : engine::AudioClip::FromSamples("tone", channels, tone));
        const uint32_t voice = uint32_t(v);
        mixer.Push({.kind = Kind::SetClip, .voice = voice, .seq = ++seq, .clip = clips.back().get()});
        mixer.Push({.kind = Kind::SetLoop, .flag = true, .voice = voice, .seq = ++seq});
        mixer.Push({.kind = Kind::SetVolume, .voice = voice, .seq = ++seq, .value = 0.5});
        mixer.Push({.kind = Kind::SetPitch, .voice = voice, .seq = ++seq, .value = pitch});
        mixer.Push({.kind = Kind::Play, .voice = voice, .seq = ++seq});
        mixer.Push({.kind = Kind::SetPosition, .voice = voice, .seq = ++seq, .value = 7919.0 * v});
    }
    std::vector<float> out(2 * kBlock);
    for (auto _ : state) {
        mixer.Render(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["per_voice_frame"] =
        benchmark::Counter(double(voices) * kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void MixerStereo(benchmark::State& state) { Mix(state, 2, 1.0f); }
void MixerMono(benchmark::State& state) { Mix(state, 1, 1.0f); }
void MixerStereoPitched(benchmark::State& state) { Mix(state, 2, 1.06f); }
void MixerMonoPitched(benchmark::State& state) { Mix(state, 1, 1.06f); }
BENCHMARK(MixerStereo)->Arg(1)->Arg(8)->Arg(32)->Arg(64);
BENCHMARK(MixerMono)->Arg(1)->Arg(8)->Arg(32)->Arg(64);
BENCHMARK(MixerStereoPitched)->Arg(1)->Arg(8)->Arg(32)->Arg(64);
BENCHMARK(MixerMonoPitched)->Arg(1)->Arg(8)->Arg(32)->Arg(64);
void MixerStereo16(benchmark::State& state) { Mix(state, 2, 1.0f, true); }
void MixerMono16(benchmark::State& state) { Mix(state, 1, 1.0f, true); }
void MixerStereoPitched16(benchmark::State& state) { Mix(state, 2, 1.06f, true); }
void MixerMonoPitched16(benchmark::State& state) { Mix(state, 1, 1.06f, true); }
BENCHMARK(MixerStereo16)->Arg(1)->Arg(8)->Arg(32)->Arg(64);
BENCHMARK(MixerMono16)->Arg(1)->Arg(8)->Arg(32)->Arg(64);
BENCHMARK(MixerStereoPitched16)->Arg(1)->Arg(8)->Arg(32)->Arg(64);
BENCHMARK(MixerMonoPitched16)->Arg(1)->Arg(8)->Arg(32)->Arg(64);

// Ten seconds of stereo in each format; the 44.1 kHz one is resampled on load.
struct DecodeFixture {
    std::filesystem::path dir;
    DecodeFixture() {
        dir = std::filesystem::temp_directory_path() / ("quiv-bench-audio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    ~DecodeFixture() { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, int format, int rate) {
        const std::string path = (dir / name).string();
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 2;
        info.format = format;
        const auto s = Tone(int64_t(rate) * 10, 2, rate);
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        if (f) {
            sf_writef_float(f, s.data(), sf_count_t(s.size() / 2));
            sf_close(f);
        }
        return path;
    }
};

void ClipDecode(benchmark::State& state, const char* name, int format, int rate) {
    DecodeFixture fixture;
    const std::string path = fixture.Write(name, format, rate);
    int64_t frames = 0;
    for (auto _ : state) {
        auto clip = engine::AudioClip::Load(path);
        if (!clip) {
            state.SkipWithError("decode failed");
            break;
        }
        frames = clip->Frames();
        benchmark::DoNotOptimize(clip);
    }
    // Audio seconds decoded per wall second.
    state.counters["x_realtime"] = benchmark::Counter(double(frames) / engine::kMixerRate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(ClipDecode, wav16, "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, engine::kMixerRate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ClipDecode, flac16, "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, engine::kMixerRate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ClipDecode, ogg, "a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, engine::kMixerRate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ClipDecode, wav16_44k1_resampled, "b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100)->Unit(benchmark::kMillisecond);

}  // namespace
