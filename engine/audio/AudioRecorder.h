// AudioRecorder: tees the master mix into a WAV file (stereo, 48 kHz, 32-bit float).
//
// Two ways in. Offline, the thread that renders calls Write with each block.
// With a device thread, the audio thread calls Capture, which only copies the
// block into a lock-free ring, and the main thread calls Drain every frame to
// write what arrived; the audio thread never touches the file.
//
//   AudioRecorder rec(true);
//   rec.Start("mix.wav");            // main thread
//   rec.Capture(block, 512, first);  // audio thread, every block
//   rec.Drain();                     // main thread, every frame
//   rec.Stop();                      // writes what is left, closes the file
//
// Plain WAV keeps every tool able to read it: the float format with the fmt
// chunk's size field (18 bytes; sox warns when it is missing, and about the
// extensible form too), a fact chunk and the data. The sizes in the header are
// brought up to date every second of audio and at the end, so a run killed
// while recording leaves a file that reads up to its last second. Its 4 GiB
// limit is about three hours: the recording stops there, with an error.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/SpscRing.h"

namespace engine {

class AudioRecorder {
public:
    explicit AudioRecorder(bool threaded);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    // Main thread.
    bool Start(const std::string& path);  // false (logged, naming the file) when it cannot be written
    void Stop();
    bool IsRecording() const { return file != nullptr; }
    const std::string& Path() const { return path; }
    int64_t FirstFrame() const { return firstFrame; }   // output sample the file begins with; -1 before the first block
    int64_t FramesWritten() const { return framesWritten; }
    void Drain();  // threaded mode: writes the blocks the audio thread captured

    // Offline: the rendering thread is the main thread.
    void Write(const float* stereo, int frames, int64_t first);
    // Threaded: audio thread; never blocks, never allocates.
    void Capture(const float* stereo, int frames, int64_t first);

private:
    struct BlockHeader {
        uint32_t generation;
        int frames;
        int64_t first;
    };
    bool WriteFile(const float* stereo, int64_t frames, int64_t first);
    bool WriteSizes();  // the header's sizes for what is written so far; the position stays at the end
    void Close();

    const bool threaded;
    std::FILE* file = nullptr;
    int64_t framesInHeader = 0;
    std::string path;
    int64_t firstFrame = -1;
    int64_t framesWritten = 0;
    uint32_t generation = 0;                     // main thread: the current recording
    std::atomic<uint32_t> armed{0};              // generation the audio thread captures for; 0: none
    std::atomic<int64_t> dropped{0};             // frames the ring had no room for
    SpscRing<float> samples;
    SpscRing<BlockHeader> headers;
    std::vector<float> scratch;
};

}  // namespace engine
