// Small helpers shared by the audio tests: clips made from numbers, an offline
// system whose output is kept, and a stand-in for the scheduler's timed call.
#pragma once
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/TimedCallContext.h"

namespace audiotest {

// Mono clip whose sample i is f(i).
inline std::shared_ptr<const engine::AudioClip> MonoClip(int64_t frames, const std::function<float(int64_t)>& f,
                                                         const std::string& name = "test") {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int64_t i = 0; i < frames; ++i) s[size_t(i)] = f(i);
    return engine::AudioClip::FromSamples(name, 1, std::move(s));
}

// Every sample distinct and exactly representable: (i + 1) / 2^16.
inline float Ramp(int64_t i) { return float(i + 1) / 65536.0f; }

// Runs `body` as if the scheduler ran a timed call due at `due` (unscaled seconds).
inline void AsTimedCall(double due, const std::function<void()>& body) {
    const engine::TimedCallContext call{due, due, due};
    engine::SetCurrentTimedCall(&call);
    body();
    engine::SetCurrentTimedCall(nullptr);
}

// An offline system that keeps the left channel of everything it renders.
struct Recorded {
    explicit Recorded(engine::AudioConfig config = {}) : audio(config) {
        audio.SetTap([this](const float* stereo, int frames, int64_t) {
            for (int i = 0; i < frames; ++i) {
                left.push_back(stereo[2 * i]);
                right.push_back(stereo[2 * i + 1]);
            }
        });
    }
    engine::AudioSystem audio;
    std::vector<float> left, right;
};

// A forward loop of the sampler chunk, [start, end); end 0: none.
struct LoopMarker {
    int64_t start = 0, end = 0;
};

template <typename Sample>
bool WriteSoundAs(const std::string& path, int format, int rate, int channels, const std::vector<Sample>& samples,
                  LoopMarker loop) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    bool ok = true;
    if (loop.end > 0) {
        SF_INSTRUMENT instrument{};
        instrument.loop_count = 1;
        instrument.loops[0] = {.mode = SF_LOOP_FORWARD, .start = unsigned(loop.start), .end = unsigned(loop.end), .count = 0};
        ok = sf_command(f, SFC_SET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE;
    }
    const sf_count_t frames = sf_count_t(samples.size()) / channels;
    if constexpr (std::is_same_v<Sample, int16_t>) ok = ok && sf_writef_short(f, samples.data(), frames) == frames;
    else ok = ok && sf_writef_float(f, samples.data(), frames) == frames;
    sf_close(f);
    return ok;
}

// Writes interleaved samples with libsndfile; `format` is e.g. SF_FORMAT_FLAC | SF_FORMAT_PCM_16.
inline bool WriteSound(const std::string& path, int format, int rate, int channels, const std::vector<float>& samples,
                       LoopMarker loop = {}) {
    return WriteSoundAs(path, format, rate, channels, samples, loop);
}

// The same from 16-bit samples, written as they are (no float in between).
inline bool WriteSound16(const std::string& path, int format, int rate, int channels,
                         const std::vector<int16_t>& samples, LoopMarker loop = {}) {
    return WriteSoundAs(path, format, rate, channels, samples, loop);
}

inline std::vector<float> ReadSound(const std::string& path, SF_INFO& info) {
    info = SF_INFO{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<float> s(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    return s;
}

}  // namespace audiotest
