// Mixer: the voice pool that renders the master mix, stereo float at 48 kHz.
//
// The mixer belongs to the audio thread (the SDL callback, or the main thread
// itself in offline mode). The main thread talks to it only through Push
// (a lock-free command queue) and reads each voice's state back through the
// atomics of State(voice). Render never locks and never allocates: the voice
// pool, the queue and the list of waiting commands are sized at construction.
//
// Every command carries the output sample it takes effect at. Render cuts its
// block at those samples, so a command lands on its exact sample whatever the
// block size. A command whose sample has already gone by is applied at once; a
// timed one is then made up for: a voice it starts or moves is advanced by the
// lateness, so it plays in phase with what started on time.
//
// A pitched voice reads its clip by linear interpolation between neighbouring
// frames. The bus is a plain sum of voice x volume (a mono clip feeds both channels at
// full level). The only limiting is a clamp to full scale, so a sample within
// [-1, 1] leaves the mixer untouched.
//
//   Mixer mixer(64, 4096);
//   mixer.Push({.kind = AudioCommand::Kind::SetClip, .voice = 0, .seq = 1, .clip = clip.get()});
//   mixer.Push({.kind = AudioCommand::Kind::Play, .voice = 0, .seq = 2, .sample = 4800});
//   mixer.Render(buffer, 512);   // 512 stereo frames
#pragma once
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/audio/SpscRing.h"

namespace engine {

class AudioClip;

struct AudioCommand {
    enum class Kind : uint8_t { SetClip, SetVolume, SetPitch, SetLoop, SetMute, Play, Stop, Pause, Resume, SetPosition, Release };
    static constexpr int64_t kImmediate = std::numeric_limits<int64_t>::min();  // the next sample rendered

    Kind kind = Kind::Stop;
    bool timed = false;   // the sample came from a timed call: lateness is made up for
    bool flag = false;    // SetLoop, SetMute
    uint32_t voice = 0;
    uint64_t seq = 0;     // issue order, increasing over the whole run (0 is never used)
    int64_t sample = kImmediate;
    double value = 0.0;   // SetVolume, SetPitch, SetPosition (clip frames)
    const AudioClip* clip = nullptr;  // SetClip; the sender keeps the clip alive until the command is applied
};

enum class VoicePlayState : uint8_t { Stopped, Playing, Paused };

// Published by the mixer after each block; read by the main thread.
struct VoiceState {
    std::atomic<uint64_t> appliedSeq{0};  // the last command of this voice that has taken effect
    std::atomic<VoicePlayState> state{VoicePlayState::Stopped};
    std::atomic<double> position{0.0};    // clip frames
};

class Mixer {
public:
    static constexpr int kRate = 48000;

    Mixer(int voices, int commandCapacity);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Main thread.
    bool Push(const AudioCommand& command);  // false when the queue is full
    const VoiceState& State(int voice) const { return published[size_t(voice)]; }
    int VoiceCount() const { return int(voices.size()); }
    int64_t FramesRendered() const { return framesRendered.load(std::memory_order_acquire); }
    int ActiveVoices() const { return activeCount.load(std::memory_order_relaxed); }

    // Audio thread: renders the next `frames` stereo frames into `out` (2 * frames floats, overwritten).
    void Render(float* out, int frames);

private:
    // A voice's place in its clip is a whole number of 2^-32 frames: sums of them are exact, so a
    // voice at pitch p is at exactly start + j * p after j output frames, however long it plays.
    struct Voice {
        const AudioClip* clip = nullptr;
        const float* data = nullptr;
        int64_t frames = 0;
        int channels = 1;
        uint64_t position = 0;  // clip frames, fixed point
        uint64_t step = uint64_t(1) << 32;  // the pitch: clip frames per output frame, fixed point
        float volume = 1.0f;
        bool loop = false;
        bool mute = false;
        VoicePlayState state = VoicePlayState::Stopped;
        uint64_t appliedSeq = 0;
        bool changed = false;   // publish at the end of the block
    };
    struct Pending {
        int64_t at;  // the sample it is applied at (never before it was received)
        AudioCommand command;
    };

    void Drain(int64_t now);
    void Apply(const AudioCommand& c, int64_t now);
    void Advance(Voice& v, int64_t outputFrames);
    void MixVoice(Voice& v, float* out, int frames);
    void RebuildActive();
    void Publish();

    SpscRing<AudioCommand> queue;
    std::vector<Voice> voices;
    std::vector<VoiceState> published;
    std::vector<Pending> pending;    // sorted latest first, so the next one is at the back
    std::vector<int> active;         // voices that are playing
    bool activeDirty = false;
    int64_t renderPos = 0;
    std::atomic<int64_t> framesRendered{0};
    std::atomic<int> activeCount{0};
};

}  // namespace engine
