// AudioRecorder: tees the master mix into a sound file (stereo, 48 kHz) as
// WAV (32-bit float), FLAC (24-bit) or Ogg Vorbis (the last two through libsndfile).
//
// WAV is written here so every tool reads it: the float format with the fmt
// chunk's size field (18 bytes; sox warns when it is missing, and about the
// extensible form too), a fact chunk and the data. Its sizes are brought up to
// date every second of audio and at the end, so a run killed while recording
// leaves a file that reads up to its last second. Its 4 GiB limit is about
// three hours: the recording stops there, with an error.
//
// Two ways in. Offline, the thread that renders calls Write with each block
// and the file is written there and then. With a device thread, the audio
// thread calls Capture, which only copies the block into a lock-free ring; a
// writer thread of the recorder's own (or, without one, the caller through
// Drain) takes the blocks out and encodes them. The audio thread never touches
// the file and never waits; memory stays the ring's, however long the take.
//
// What goes in. By default the mix as heard (after the game's master bus).
// With `ownBus` the recorder takes the plain sum of the voices instead and runs
// it through a master bus of its own, started fresh at the first sample: the
// file then depends only on what played from that sample on, so the same mix
// renders again to the sample (the stage's "Record"). Such a file is
// MasterBus::kLookahead frames longer than the take: the bus's delay, flushed
// with silence at the stop.
//
//   AudioRecorder rec(true, true);   // device thread, own writer thread
//   rec.Start("mix.flac", {.format = RecordFormat::Flac});  // main thread
//   rec.Capture(block, 512, first);  // audio thread, every block
//   rec.Stop();                      // writes what is left, closes the file
//
// Start, Stop and the read accessors are for the main thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/audio/SpscRing.h"

struct sf_private_tag;  // libsndfile's file handle

namespace engine {

class MasterBus;

enum class RecordFormat { Wav, Flac, Ogg };

// "wav", "flac", "ogg" (any case); none otherwise.
std::optional<RecordFormat> RecordFormatNamed(std::string_view name);
const char* RecordFormatName(RecordFormat format);    // "wav", "flac", "ogg"
const char* RecordExtension(RecordFormat format);     // ".wav", ".flac", ".ogg"
// By the file name's extension (.wav, .flac, .ogg, .oga); none for any other.
std::optional<RecordFormat> RecordFormatOfPath(const std::string& path);

struct RecordOptions {
    RecordFormat format = RecordFormat::Wav;
    bool ownBus = false;  // the plain sum through a bus of the recording's own (see above)
};

class AudioRecorder {
public:
    // threaded: blocks come from another thread through Capture. ownWriter: a
    // thread of the recorder drains them; without it the caller calls Drain.
    explicit AudioRecorder(bool threaded, bool ownWriter = false);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    // Main thread.
    bool Start(const std::string& path, RecordOptions options = {});  // false (logged, naming the file) when it cannot be written
    void Stop();
    bool IsRecording() const { return (file != nullptr || wav != nullptr) && !failed.load(std::memory_order_acquire); }
    bool WantsRaw() const { return raw.load(std::memory_order_relaxed); }
    const std::string& Path() const { return path; }
    int64_t FirstFrame() const { return firstFrame.load(std::memory_order_acquire); }  // first sample of the take; -1 before the first block
    int64_t FramesWritten() const { return framesWritten.load(std::memory_order_acquire); }
    int64_t FramesCaptured() const { return framesCaptured.load(std::memory_order_relaxed); }  // taken in so far, written or not
    void Drain();  // threaded without a writer thread: writes the blocks captured so far

    // Offline: the rendering thread is the main thread. Threaded: the main thread
    // while no device thread renders (a lost device); blocks go through the ring.
    void Write(const float* stereo, int frames, int64_t first);
    // Threaded: audio thread; never blocks, never allocates.
    void Capture(const float* stereo, int frames, int64_t first);
    // The audio system's taps: a block before the master bus (raw) or after it; each is taken only in its mode.
    void Feed(const float* stereo, int frames, int64_t first, bool isRaw, bool fromDevice) {
        if (isRaw != WantsRaw()) return;
        if (fromDevice) Capture(stereo, frames, first);
        else Write(stereo, frames, first);
    }

private:
    struct BlockHeader {
        uint32_t generation;
        int frames;
        int64_t first;
    };
    bool WriteFile(float* stereo, int64_t frames, int64_t first);  // through the own bus first, if any
    bool WriteSizes();  // WAV: the header's sizes for what is written so far; the position stays at the end
    void Close();
    void Fail(const std::string& why);  // stops taking blocks; Stop closes the file
    bool Push(const float* stereo, int frames, int64_t first, uint32_t g);
    void DrainRing();
    void WriterLoop();

    const bool threaded, ownWriter;
    sf_private_tag* file = nullptr;  // FLAC, Ogg
    std::FILE* wav = nullptr;         // WAV
    int64_t framesInHeader = 0;
    std::string path;
    std::unique_ptr<MasterBus> bus;
    std::atomic<bool> raw{false};
    std::atomic<bool> failed{false};
    std::atomic<int64_t> firstFrame{-1};
    std::atomic<int64_t> framesWritten{0};
    std::atomic<int64_t> framesCaptured{0};
    uint32_t generation = 0;                     // main thread: the current recording
    std::atomic<uint32_t> armed{0};              // generation the audio thread captures for; 0: none
    std::atomic<int64_t> dropped{0};             // frames the ring had no room for
    std::atomic<bool> writerStop{false};
    std::thread writer;
    SpscRing<float> samples;
    SpscRing<BlockHeader> headers;
    std::vector<float> scratch;
};

}  // namespace engine
