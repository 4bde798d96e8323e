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
// What goes in: the plain sum of the voices, through a master bus of the
// recorder's own. By default that bus starts from the state the game's bus
// (`live`) has at the take's first sample, so the file is the mix as heard;
// with `ownBus` it starts fresh there instead: the file then depends only on
// what played from that sample on, so the same mix renders again to the sample
// (the stage's "Record"). With neither (no game bus, whose sum is then clamped
// already; the raw recording) the sum goes in as it is.
//
// Whole files (`whole`, for tools that write over an earlier output): the take
// goes into a temporary beside the path, and Stop renames it into place only once
// every frame is in, the file is closed and synced and reads back as long as it
// should; otherwise the temporary goes and what was at the path stays. Without it
// (the game's takes) the file grows in place, so a kill leaves what was written.
//
// Either way the file is aligned with the take and exactly as long: its sample i
// is the bus's answer to the take's sample i. The bus's look-ahead delays what
// it gives by MasterBus::kLookahead frames, so that many of its first frames are
// dropped and, at the stop, its last ones are pushed out with silence.
//
//   AudioRecorder rec(true, true, &bus);  // device thread, own writer thread
//   rec.Start("mix.flac", {.format = RecordFormat::Flac});  // main thread
//   rec.Capture(block, 512, first);  // audio thread, every block
//   if (!rec.Stop()) Log::Error(rec.Failure());  // writes what is left, closes the file
//
// Start, Stop and the read accessors are for the main thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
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
    bool lastWhole = false;
    bool ownBus = false;  // the plain sum through a bus of the recording's own (see above)
    bool whole = false;   // into place only when written whole (see above)
};

class AudioRecorder {
public:
    // threaded: blocks come from another thread through Capture. ownWriter: a
    // thread of the recorder drains them; without it the caller calls Drain.
    // live: the bus the mix goes out through, read only by the thread that renders.
    explicit AudioRecorder(bool threaded, bool ownWriter = false, const MasterBus* live = nullptr);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    // Main thread.
    bool Start(const std::string& path, RecordOptions options = {});  // false (logged, naming the file) when it cannot be written
    // True when the take was written whole and closed (false with Failure set, or when none ran);
    // once stopped, a Stop answers as the one that stopped it.
    bool Stop();
    // A whole take stops without going into place; any other's file is removed.
    void Abandon();
    // Why the take failed ("" while it has not): the file and the system's reason.
    std::string Failure() const;
    int FailureCode() const { return failureCode.load(std::memory_order_acquire); }  // its errno, 0 if none
    bool IsRecording() const { return (file != nullptr || wav != nullptr) && !failed.load(std::memory_order_acquire); }
    const std::string& Path() const { return path; }
    int64_t FirstFrame() const { return firstFrame.load(std::memory_order_acquire); }  // first sample of the take; -1 before the first block
    // In the file; while a bus runs, its look-ahead behind what was taken in, and level with it after Stop.
    int64_t FramesWritten() const { return framesWritten.load(std::memory_order_acquire); }
    int64_t FramesCaptured() const { return framesCaptured.load(std::memory_order_relaxed); }  // taken in so far, written or not
    void Drain();  // threaded without a writer thread: writes the blocks captured so far

    // Each block of the plain sum, before `live` processes it.
    // Offline: the rendering thread is the main thread. Threaded: the main thread
    // while no device thread renders (a lost device); blocks go through the ring.
    void Write(const float* stereo, int frames, int64_t first);
    // Threaded: audio thread; never blocks, never allocates.
    void Capture(const float* stereo, int frames, int64_t first);
    void Feed(const float* stereo, int frames, int64_t first, bool fromDevice) {
        if (fromDevice) Capture(stereo, frames, first);
        else Write(stereo, frames, first);
    }

private:
    struct BlockHeader {
        uint32_t generation;
        int frames;
        int64_t first;
        bool seeded;  // the take's first block: the writer's bus starts from `seed`
    };
    bool WriteFile(float* stereo, int64_t frames, int64_t first);
    bool Emit(float* stereo, int64_t frames);  // through the bus, if any, less what its look-ahead holds back
    bool FollowsLive() const { return live && !fresh.load(std::memory_order_relaxed); }
    bool WriteSizes();  // WAV: the header's sizes for what is written so far; the position stays at the end
    bool Finish(bool keep);  // Stop, or with keep false Abandon
    bool Close();  // false (Failure set) when the file could not be finished
    bool CheckWhole();  // the closed temporary reads back as long as what was written
    void Fail(const std::string& why, int code = 0);  // stops taking blocks; Stop closes the file
    bool Push(const float* stereo, int frames, int64_t first, uint32_t g);
    void DrainRing();
    void WriterLoop();

    const bool threaded, ownWriter;
    sf_private_tag* file = nullptr;  // FLAC, Ogg
    std::FILE* wav = nullptr;         // WAV
    int64_t framesInHeader = 0;
    std::string path;       // where the take goes
    std::string temporary;  // whole: where it is written until Stop; "" otherwise
    int fd = -1;            // whole: the temporary's descriptor, synced and closed by Close
    RecordFormat format = RecordFormat::Wav;
    bool lastWhole = false;
    mutable std::mutex failureLock;
    std::string failure;
    std::atomic<int> failureCode{0};
    const MasterBus* const live;
    std::unique_ptr<MasterBus> bus;   // the writer's
    std::unique_ptr<MasterBus> seed;  // `live` as the take's first block found it, copied by the thread that renders
    std::atomic<uint32_t> seededFor{0};  // the take `seed` was copied for
    int64_t skip = 0;                 // the writer: bus frames still to drop (its look-ahead)
    std::atomic<bool> fresh{false};   // ownBus: the bus starts fresh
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
