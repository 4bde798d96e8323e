#include "engine/audio/AudioRecorder.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "engine/audio/MixerRate.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr size_t kRingSeconds = 4;  // how long the main thread may stall before blocks are lost
static_assert(std::endian::native == std::endian::little, "WAV samples are written as they are in memory");

constexpr int kChannels = 2;
constexpr int kFrameBytes = kChannels * int(sizeof(float));
// RIFF header (12), fmt chunk (8 + 18), fact chunk (8 + 4), data chunk header (8).
constexpr long kFactAt = 12 + 8 + 18 + 8, kDataSizeAt = kFactAt + 4 + 4, kHeaderBytes = kDataSizeAt + 4;
constexpr int64_t kMostFrames = (int64_t(UINT32_MAX) - kHeaderBytes) / kFrameBytes;

void Put16(unsigned char*& p, uint16_t v) {
    std::memcpy(p, &v, 2);
    p += 2;
}
void Put32(unsigned char*& p, uint32_t v) {
    std::memcpy(p, &v, 4);
    p += 4;
}

// The header for `frames` frames of stereo 32-bit float at the mixer rate.
void Header(unsigned char (&h)[kHeaderBytes], int64_t frames) {
    const uint32_t data = uint32_t(frames * kFrameBytes);
    unsigned char* p = h;
    std::memcpy(p, "RIFF", 4), p += 4;
    Put32(p, uint32_t(kHeaderBytes - 8) + data);
    std::memcpy(p, "WAVEfmt ", 8), p += 8;
    Put32(p, 18);
    Put16(p, 3);  // IEEE float
    Put16(p, kChannels);
    Put32(p, uint32_t(kMixerRate));
    Put32(p, uint32_t(kMixerRate * kFrameBytes));
    Put16(p, kFrameBytes);
    Put16(p, 32);
    Put16(p, 0);  // no more format bytes; the field itself is what readers look for
    std::memcpy(p, "fact", 4), p += 4;
    Put32(p, 4);
    Put32(p, uint32_t(frames));
    std::memcpy(p, "data", 4), p += 4;
    Put32(p, data);
}
}  // namespace

AudioRecorder::AudioRecorder(bool t)
    : threaded(t),
      samples(threaded ? kRingSeconds * kMixerRate * 2 : 2),
      headers(threaded ? 4096 : 2),
      scratch(threaded ? 8192 : 0) {}

AudioRecorder::~AudioRecorder() { Stop(); }

bool AudioRecorder::Start(const std::string& p) {
    Stop();
    std::FILE* f = std::fopen(p.c_str(), "wb");
    unsigned char header[kHeaderBytes];
    Header(header, 0);
    if (!f || std::fwrite(header, 1, sizeof header, f) != sizeof header) {
        Log::Error("cannot write recording " + p + ": " + std::strerror(errno));
        if (f) std::fclose(f);
        return false;
    }
    file = f;
    framesInHeader = 0;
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
    Close();
}

bool AudioRecorder::WriteSizes() {
    unsigned char header[kHeaderBytes];
    Header(header, framesWritten);
    const bool ok = std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                    std::fseek(file, 0, SEEK_END) == 0 && std::fflush(file) == 0;
    if (ok) framesInHeader = framesWritten;
    return ok;
}

void AudioRecorder::Close() {
    if (!file) return;
    if (!WriteSizes() || std::fclose(file) != 0) Log::Error("recording " + path + ": cannot finish the file: " + std::strerror(errno));
    file = nullptr;
    armed.store(0, std::memory_order_release);
}

bool AudioRecorder::WriteFile(const float* stereo, int64_t frames, int64_t first) {
    if (!file) return false;
    if (firstFrame < 0) firstFrame = first;
    if (framesWritten + frames > kMostFrames) {
        Log::Error("recording " + path + " stopped: a WAV file holds at most 4 GiB (about three hours)");
        Close();
        return false;
    }
    if (std::fwrite(stereo, size_t(kFrameBytes), size_t(frames), file) != size_t(frames)) {
        Log::Error("recording " + path + " stopped: cannot write: " + std::strerror(errno));
        Close();
        return false;
    }
    framesWritten += frames;
    if (framesWritten - framesInHeader >= kMixerRate && !WriteSizes()) {
        Log::Error("recording " + path + " stopped: cannot write: " + std::strerror(errno));
        Close();
        return false;
    }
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
