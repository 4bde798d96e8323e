// ClipStream: an audio file read a block at a time, as AudioClip would decode it.
//
// For work that must not hold whole clips (the offline mix): the frames come out
// at the mixer rate (48 kHz), resampled as they are read, and are the same to the
// bit as a loaded clip's Samples() followed by its Tail(): the same sanitising,
// the same resampler and settings, the same length. Memory stays a few blocks,
// except for a clip that carries a tail (AudioClip.h): its tail is folded as the
// file is read and comes out last, so it is held (at most the loop's length);
// a resampled clip with a tail is also read once ahead to count its frames,
// since its loop point scales with its length.
//
// Errors (an unreadable file, a damaged header, a clip longer than 30 minutes,
// no audio) are logged naming the file; Open then returns null, Read returns -1.
//
//   auto in = engine::ClipStream::Open("drums.ogg");
//   if (!in) return;                   // logged
//   std::vector<float> block(4096 * in->Channels());
//   for (int64_t n; (n = in->Read(block.data(), 4096)) > 0;) Use(block.data(), n);
//
// One thread per stream; different streams may run on different threads.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/MixerRate.h"

struct sf_private_tag;  // libsndfile's file handle
struct soxr;            // libsoxr's resampler

namespace engine {

class ClipStream {
public:
    static std::unique_ptr<ClipStream> Open(const std::string& path);
    ~ClipStream();
    ClipStream(const ClipStream&) = delete;
    ClipStream& operator=(const ClipStream&) = delete;

    int Channels() const { return channels; }  // 1 or 2
    const std::string& Path() const { return path; }
    // Up to `frames` frames into `out` (frames * Channels() floats); fewer only at the end; 0 at the
    // end; -1 on an error (logged).
    int64_t Read(float* out, int64_t frames);
    // As Read, but the frames are added onto `mix`, a stereo block (frames * 2 floats; a mono
    // stream's sample goes to both sides), each as mix[j] += sample: the same sums, to the bit, as a
    // Read followed by those adds, without the block between them.
    int64_t AddTo(float* mix, int64_t frames);

private:
    explicit ClipStream(std::string path) : path(std::move(path)) {}
    bool Start(sf_private_tag* file, int channels, int rate, int64_t loopFrames);
    // The next frames at the mixer rate, before the tail is split off: false on an error.
    bool Produce();
    // Up to `frames` of the file's own frames into `to`, as floats (sanitised): 0 at its end, -1 on an
    // error (logged).
    // add (for a 16-bit file only): widened onto the stereo mix `to`, as AddTo does.
    int64_t ReadFile(float* to, int64_t frames, bool add = false);
    bool Fail(const std::string& message);

    std::string path;
    sf_private_tag* file = nullptr;
    soxr* resampler = nullptr;
    int channels = 1, rate = kMixerRate;
    int64_t loopIn = -1;        // the loop's end as the file marks it; -1: none
    int64_t loop = -1;          // at the mixer rate; -1: no loop (or not known yet)
    int64_t inFrames = 0;       // read from the file so far
    int64_t produced = 0;       // frames at the mixer rate so far
    bool fileEnded = false, flushed = false, failed = false;
    bool integerSamples = false;  // whole-number PCM: its floats need no sanitising
    bool pcm16 = false;           // read as int16 and converted here
    std::vector<int16_t> shorts;      // read ahead from a 16-bit file
    int64_t shortsAt = 0, shortsEnd = 0;  // frames: the next one, the end of what was read
    std::vector<float> raw, ready;    // the file's frames; frames at the mixer rate not yet handed out
    std::vector<float> held;          // resampled past the length read so far: handed out later
    size_t readyAt = 0;
    std::vector<float> tail;          // the folded tail
    std::vector<float> scratch;       // AddTo's frames from Read
    int64_t tailAt = 0;
};

}  // namespace engine
