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
// lateness, so it plays in phase with what started on time. Such late starts are
// counted, and each one's lateness is queued for the main thread to report.
//
// A Stamp command touches no voice: the mixer notes the sample it applied it at,
// for the main thread to read back (NextStamp). The audio system queues one behind
// a group of commands pushed together, so it tells on which sample the untimed ones
// among them took effect (AudioSystem::BeginStamp).
//
// A clip may store floats or 16-bit PCM (AudioClip.h); the mixer reads either
// form directly, widening int16 to x / 32768 (exact), so a 16-bit clip mixes to
// the same bits as the float clip of its values.
//
// A pitched voice reads its clip by linear interpolation between neighbouring
// frames. The bus is a plain sum of voice x gain (a mono clip feeds both channels at
// full level). The only limiting is a clamp to full scale, so a sample within
// [-1, 1] leaves the mixer untouched.
//
// No clicks. A voice's gain is its volume, or 0 while muted; a change of either
// ramps linearly over kRampFrames (5 ms) from the sample the command takes effect
// (at once while the voice makes no sound). A pass cut off while it sounds (Stop,
// a new clip, Play over a playing pass, Release) fades out over the same time
// under whatever starts there; a start is never faded in, so a loop restarted on
// its boundary is a plain, sample-exact start. A clip with a tail is music that
// rings: one stopped for good (Stop, a new clip or Release with no Play of the
// voice on the same sample) is released instead, over kReleaseFrames (200 ms), and
// the tail of its pass before rings on to its own end under the silence; a Play on
// the stop's sample (the tick's restart) makes it the 5 ms fade again, so the
// restart is exactly what it was. When a pass of a clip with a tail
// (AudioClip.h) reaches its end, the tail rings from the next sample under what
// plays next: the same loop again, or another verse put on the voice at that
// sample. A loop that repeats itself thus sounds exactly as its tail folded onto
// its start, and a switch of verses carries the old verse's tail, not the new
// one's. Tails and fades play at the voice's pitch; a tail follows the voice's
// gain, a fade keeps the gain the voice had when it was cut.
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

#include "engine/audio/MixerRate.h"
#include "engine/audio/SpscRing.h"

namespace engine {

class AudioClip;

struct AudioCommand {
    enum class Kind : uint8_t { SetClip, SetVolume, SetPitch, SetLoop, SetMute, Play, Stop, Pause, Resume, SetPosition, Release, Stamp };
    static constexpr int64_t kImmediate = std::numeric_limits<int64_t>::min();  // the next sample rendered

    Kind kind = Kind::Stop;
    bool timed = false;   // the sample came from a timed call: lateness is made up for
    bool flag = false;    // SetLoop, SetMute
    uint32_t voice = 0;
    uint64_t seq = 0;     // issue order, increasing over the whole run (0 is never used); a Stamp's id
    int64_t sample = kImmediate;
    double value = 0.0;   // SetVolume, SetPitch, SetPosition (clip frames)
    const AudioClip* clip = nullptr;  // SetClip; the sender keeps the clip alive until the command is applied
};

enum class VoicePlayState : uint8_t { Stopped, Playing, Paused };

// A Stamp command as applied: its id (seq) and the output sample it took effect at.
struct AppliedStamp {
    uint64_t id = 0;
    int64_t sample = 0;
};

// Published by the mixer after each block; read by the main thread.
struct VoiceState {
    std::atomic<uint64_t> appliedSeq{0};  // the last command of this voice that has taken effect
    std::atomic<VoicePlayState> state{VoicePlayState::Stopped};
    std::atomic<double> position{0.0};    // clip frames
    // Clips the voice still reads for a tail or a fade, besides its own clip: kept alive until they go.
    std::atomic<const AudioClip*> ringing[2] = {nullptr, nullptr};
};

class Mixer {
public:
    static constexpr int kRate = kMixerRate;
    static constexpr int kRampFrames = 240;  // 5 ms: gain changes and fades
    static constexpr int kReleaseFrames = 9600;  // 200 ms: a ringing loop stopped for good

    Mixer(int voices, int commandCapacity);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    static constexpr int kStampCapacity = 4096;  // applied stamps waiting for the main thread

    // Main thread.
    bool Push(const AudioCommand& command);  // false when the queue is full
    // All or none: the audio thread takes them in one go, so untimed ones among them share a sample.
    bool Push(const AudioCommand* commands, size_t count);
    // The next Stamp applied, oldest first; false when none is waiting. (A main thread that reads
    // them every frame never finds the queue full; past it, the newest are dropped.)
    bool NextStamp(AppliedStamp& stamp) { return stamps.Pop(stamp); }
    const VoiceState& State(int voice) const { return published[size_t(voice)]; }
    int VoiceCount() const { return int(voices.size()); }
    int64_t FramesRendered() const { return framesRendered.load(std::memory_order_acquire); }
    int ActiveVoices() const { return activeCount.load(std::memory_order_relaxed); }
    // Silences the master output from the next block on, ramping over kRampFrames (no click); the voices keep advancing.
    void SetMasterMute(bool muted) { masterMuted.store(muted, std::memory_order_relaxed); }
    // Timed starts (Play, Resume) that arrived after their sample, since construction.
    int64_t LateStarts() const { return lateStarts.load(std::memory_order_relaxed); }
    // The next late start's lateness in frames, oldest first; false when none is queued.
    // (Past a queue's worth between two reads the count goes on; only the figures are dropped.)
    bool NextLateStart(int64_t& frames) { return lateness.Pop(frames); }
    bool MasterMuted() const { return masterMuted.load(std::memory_order_relaxed); }

    // Audio thread: renders the next `frames` stereo frames into `out` (2 * frames floats, overwritten).
    void Render(float* out, int frames);
    // Before the first Render: false leaves the sum unclamped, for a bus after the mixer that limits it.
    void SetClamp(bool on) { clamp = on; }

private:
    // A clip's samples in the form it stores them (AudioClip.h): exactly one is set, or none.
    struct ClipData {
        const float* floats = nullptr;
        const int16_t* pcm16 = nullptr;
        explicit operator bool() const { return floats || pcm16; }
    };
    // What still sounds of an earlier pass: a tail playing to its end, or a cut pass fading out.
    struct Ring {
        const AudioClip* clip = nullptr;  // null: silent
        ClipData data;
        int64_t frames = 0;
        int channels = 1;
        uint64_t position = 0;  // fixed point, as a voice's
        bool loop = false;      // a cut pass of a looping voice fades on round its start
        bool fixedGain = false; // false: follows the voice's gain
        float gain = 1.0f;      // when fixedGain
        int fadeLeft = -1;      // frames of fade to go; -1: no fade
        int fadeFrames = kRampFrames;  // the fade's whole length: kRampFrames (linear) or kReleaseFrames (a curve)
        int64_t releasedAt = -1;       // the sample a release began: a Play then makes it a plain cut again
    };
    // A voice's place in its clip is a whole number of 2^-32 frames: sums of them are exact, so a
    // voice at pitch p is at exactly start + j * p after j output frames, however long it plays.
    struct Voice {
        const AudioClip* clip = nullptr;
        ClipData data;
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
        float gain = 1.0f;      // applied now; the target is volume, or 0 while muted
        float rampFrom = 1.0f;
        int rampDone = 0, rampLeft = 0;
        Ring tail, cut;
    };
    struct Pending {
        int64_t at;  // the sample it is applied at (never before it was received)
        AudioCommand command;
    };

    void Drain(int64_t now);
    void Apply(const AudioCommand& c, int64_t now);
    void NoteLate(int64_t frames);
    void Advance(Voice& v, int64_t outputFrames);
    void SetGainTarget(Voice& v);
    void Cut(Voice& v, int64_t now, bool release);  // a sounding pass fades out (or is released) under what comes next
    static void Restarted(Voice& v, int64_t now);   // a Play on a release's sample: the release is a plain cut
    void PassEnded(Voice& v);    // wraps or stops the voice and starts its clip's tail
    void MixVoice(Voice& v, float* out, int frames);
    void MixFollowing(Voice& v, float* out, int frames, float gain);  // body and tail; out null: advance only
    void MixBody(Voice& v, float* out, int frames, float gain);       // never past the end of the pass
    void MixRing(Voice& v, Ring& r, float* out, int frames, float gain);
    template <typename T>
    void MixBodyOf(Voice& v, const T* d, const T* next, float* out, int frames, float gain);
    template <typename T>
    static void MixRingOf(const Ring& r, const T* d, uint64_t step, float* out, int frames, float gain);
    void RebuildActive();
    void Publish();

    SpscRing<AudioCommand> queue;
    std::vector<Voice> voices;
    std::vector<VoiceState> published;
    std::vector<Pending> pending;    // sorted latest first, so the next one is at the back
    std::vector<int> active;         // voices that are playing or still ringing
    std::vector<float> scratch;      // one ramp's worth of a voice, before its gain
    bool activeDirty = false;
    int64_t renderPos = 0;
    std::atomic<int64_t> framesRendered{0};
    std::atomic<int> activeCount{0};
    int playingCount = 0;
    std::atomic<bool> masterMuted{false};
    float masterGain = 1.0f;  // render thread: follows masterMuted by kRampFrames ramps
    std::atomic<int64_t> lateStarts{0};
    SpscRing<int64_t> lateness{64};
    SpscRing<AppliedStamp> stamps{kStampCapacity};
    bool clamp = true;
};

}  // namespace engine
