#include "engine/audio/AudioRecorder.h"

#include <sndfile.h>  // writing the WAV file

#include <algorithm>

#include "engine/audio/MixerRate.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr size_t kRingSeconds = 4;  // how long the main thread may stall before blocks are lost
}  // namespace

AudioRecorder::AudioRecorder(bool t)
    : threaded(t),
      samples(threaded ? kRingSeconds * kMixerRate * 2 : 2),
      headers(threaded ? 4096 : 2),
      scratch(threaded ? 8192 : 0) {}

AudioRecorder::~AudioRecorder() { Stop(); }

bool AudioRecorder::Start(const std::string& p) {
    Stop();
    SF_INFO info{};
    info.samplerate = kMixerRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
    if (!f) {
        Log::Error("cannot write recording " + p + ": " + sf_strerror(nullptr));
        return false;
    }
    file = f;
    path = p;
    firstFrame = -1;
    framesWritten = 0;
    if (threaded) {
        if (++generation == 0) ++generation;  // 0 means "not recording"
        dropped.store(0, std::memory_order_relaxed);
        armed.store(generation, std::memory_order_release);
    }
    return true;
}

void AudioRecorder::Stop() {
    if (threaded) {
        armed.store(0, std::memory_order_release);
        Drain();  // a block in flight now lands later and is thrown away
    }
    if (!file) return;
    sf_close(file);
    file = nullptr;
}

bool AudioRecorder::WriteFile(const float* stereo, int64_t frames, int64_t first) {
    if (!file) return false;
    if (firstFrame < 0) firstFrame = first;
    if (sf_writef_float(file, stereo, frames) != frames) {
        Log::Error("recording " + path + " stopped: cannot write: " + sf_strerror(file));
        sf_close(file);
        file = nullptr;
        armed.store(0, std::memory_order_release);
        return false;
    }
    framesWritten += frames;
    return true;
}

void AudioRecorder::Write(const float* stereo, int frames, int64_t first) {
    if (file && frames > 0) WriteFile(stereo, frames, first);
}

void AudioRecorder::Capture(const float* stereo, int frames, int64_t first) {
    const uint32_t g = armed.load(std::memory_order_acquire);
    if (g == 0 || frames <= 0) return;
    // Room for both parts first, so a block never goes in half.
    if (samples.FreeSpace() < size_t(frames) * 2 || headers.FreeSpace() < 1) {
        dropped.fetch_add(frames, std::memory_order_relaxed);
        return;
    }
    samples.Push(stereo, size_t(frames) * 2);
    headers.Push({g, frames, first});
}

void AudioRecorder::Drain() {
    if (!threaded) return;
    BlockHeader h;
    while (headers.Pop(h)) {
        const bool keep = file && h.generation == generation;
        size_t left = size_t(h.frames) * 2;
        int64_t first = h.first;
        while (left > 0) {
            const size_t n = samples.Pop(scratch.data(), std::min(left, scratch.size()));
            if (n == 0) break;  // cannot happen: the samples go in before their header
            if (keep) WriteFile(scratch.data(), int64_t(n / 2), first);
            first += int64_t(n / 2);
            left -= n;
        }
    }
    const int64_t lost = dropped.exchange(0, std::memory_order_relaxed);
    if (lost > 0 && file)
        Log::Warning("recording " + path + ": " + std::to_string(lost) +
                     " frames were lost because the main thread fell behind");
}

}  // namespace engine
