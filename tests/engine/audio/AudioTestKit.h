// Small helpers shared by the audio tests: clips made from numbers, an offline
// system whose output is kept, and a stand-in for the scheduler's timed call.
#pragma once
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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

// Writes interleaved samples with libsndfile; `format` is e.g. SF_FORMAT_FLAC | SF_FORMAT_PCM_16.
inline bool WriteSound(const std::string& path, int format, int rate, int channels, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const sf_count_t frames = sf_count_t(samples.size()) / channels;
    const bool ok = sf_writef_float(f, samples.data(), frames) == frames;
    sf_close(f);
    return ok;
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
