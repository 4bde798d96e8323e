// AudioSystem: the audio layer's front door — clips, players, the output device,
// the audio clock and recording.
//
// A process has one, owned by the engine; tests and tools make their own.
//
//   { engine::AudioStamp stamp;  ...the player commands of one action... }
//   audio.StampSample(id);       // later: the sample the mixer applied them at
//
// Timing model. Output sample n is unscaled engine time n / 48000, counted from
// the moment the system starts. A player command issued while a timed call runs
// takes effect at sample round(dueTime * 48000) + L, where dueTime is the call's
// ideal due time on the unscaled clock and L = LatencyFrames(), one constant for
// the whole run. A tick that comes later than L allows still lands in phase: the
// voices it starts are advanced by the lateness; every such start is counted
// (Stats().lateStarts) and logged with how late it was. Commands outside timed
// calls take effect at the next sample rendered.
//
// Devices.
//   Offline: no audio thread. The host calls Update(now) at the end of every
//            virtual frame and exactly the samples up to round(now * 48000) are
//            rendered on the calling thread; runs repeat to the sample.
//   Sdl:     SDL2 output; SDL's thread renders. The window host takes its unscaled
//            time from ClockSeconds(), which follows the samples rendered, so due
//            times map to samples without drift. Update(now) writes recorded blocks.
//            With no usable device it warns and falls back to None.
//   Jack:    a JACK client (JackAudioOutput.h); the server's thread renders a block of the
//            server's period each cycle, and the clock between blocks follows the server's
//            frame counter instead of the wall clock. Otherwise as Sdl: a server that goes
//            away is a lost device, and a new one is looked for every few seconds.
//   None:    silent. The mix still advances on the main thread from Update(now)
//            (players end, recordings work); ClockSeconds() is the wall clock.
//
// A lost device. When the SDL device goes away (the host forwards the window
// system's removal event to DeviceRemoved; Update also notices a device that
// SDL reports stopped, or that has not asked for sound for half a second), the
// system warns naming it, reopens the default output with the same format and
// buffer size, and the device renders on from the sample the mix had reached.
// While no device can be opened it runs as None, its clock going on from where
// the device's stopped, and tries again every few seconds. The clock never runs
// backwards and holds still only between the loss and the reopen; L stays the
// same for the whole run.
//
//   engine::AudioSystem audio({.device = engine::AudioConfig::Offline});
//   auto clip = audio.LoadClip("content/music/drums_1.ogg");
//   auto player = audio.CreatePlayer();
//   player->SetClip(clip);
//   player->Play();
//   audio.Update(1.0 / 60);   // renders the first 800 samples
//
// Main thread only, except where a device's own thread is said to run.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/AudioRecorder.h"
#include "engine/audio/MixerRate.h"

namespace engine {

class AudioCore;
class MasterBus;

struct AudioConfig {
    enum Device { Offline, Sdl, None, Jack };
    Device device = Offline;
    int bufferFrames = 512;     // SDL device buffer; a power of two in 64..8192 (JACK: the server's period)
    // L; -1: with a device, bufferFrames + 944 (a 60 Hz frame and 3 ms: 25 ms with 256 frames); offline,
    // bufferFrames + 1280 (a 60 Hz frame and 10 ms); at most 2400 (50 ms)
    int latencyFrames = -1;
    int maxPlayers = 256;       // size of the voice pool
    int commandCapacity = 16384;
    // The game's output bus (MasterBus.h): compressor, make-up and a -1 dBTP limiter, 1.3 ms late.
    // Off: the plain sum, clamped to full scale, exactly on the tick's samples.
    bool masterBus = false;
    // Tests script the device and the wall clock; empty: the SDL device and the steady clock.
    std::function<std::unique_ptr<AudioOutput>()> makeOutput = nullptr;
    std::function<int64_t()> wallClockNs = nullptr;  // called on the device's thread too
};

struct AudioStats {
    int rate = kMixerRate;
    int latencyFrames = 0;
    int64_t framesRendered = 0;
    int voices = 0;             // voices playing (muted ones too)
    int64_t lateStarts = 0;     // timed starts that came after their sample (each one is logged)
    int heardDelayFrames = 0;   // HeardDelayFrames()
    int64_t droppedCommands = 0;  // player commands a full queue refused (logged when it fills)
    // A device with a frame counter (JACK at 48 kHz): its frame = output sample + this; -1: none.
    int64_t deviceFrameOffset = -1;
};

class AudioSystem {
public:
    static constexpr int kRate = kMixerRate;
    // Offline listener of the master mix: each rendered block, after the master bus (or the clamp).
    using Tap = std::function<void(const float* stereo, int frames, int64_t firstFrame)>;

    explicit AudioSystem(AudioConfig config = {});
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // A new player; when the pool is used up, a silent one (logged).
    std::shared_ptr<AudioPlayer> CreatePlayer();
    // Decoded once and shared while anyone holds it; null (logged, naming the file) when unusable.
    // Safe from a loading worker too.
    std::shared_ptr<const AudioClip> LoadClip(const std::string& path);
    // The path a loaded clip came from; "" for one made in memory or no longer cached.
    std::string PathOf(const AudioClip& clip);

    // End of every frame. Offline and None: renders up to round(unscaledNow * 48000).
    // Sdl: writes what the recorder captured. Always: frees what the mixer let go of.
    void Update(double unscaledNow);
    // Offline and None: renders up to output sample `frame` (exclusive); never backwards.
    void RenderUntilFrame(int64_t frame);
    void RenderUntil(double unscaledNow);

    // The unscaled engine time the audio follows (see the header comment).
    double ClockSeconds() const;
    int LatencyFrames() const;
    // How far what is heard trails the clock, in frames: what a timed call starts lands L after its
    // due time, the device plays a block about one buffer after it renders it (the buffer it granted,
    // now), and the master bus holds the mix MasterBus::kLookahead frames. Offline nothing is heard: 0,
    // so what headless runs show stays on the tick. The same while a lost device is away.
    int HeardDelayFrames() const;
    // Sets it instead (tests of what follows the heard sound); -1: what the device adds again.
    void SetHeardDelayFrames(int frames) { heardDelayOverride = frames; }
    AudioConfig::Device Device() const { return device; }  // the one in use: None while a lost device is away
    static const char* DeviceName(AudioConfig::Device device);  // "offline", "sdl", "none", "jack"
    std::string OutputName() const;  // the open device's name for messages; "" without one
    int BufferFrames() const { return bufferFrames; }
    AudioStats Stats() const;

    // Tees the master mix into a sound file (stereo 48 kHz; WAV float, FLAC or Ogg Vorbis,
    // AudioRecorder.h) from the next sample rendered. With a device, a writer thread encodes it.
    // The file is aligned with the samples it covers and as long as the take: the bus's
    // look-ahead is made up for, not appended.
    bool StartRecording(const std::string& path, RecordOptions options = {});  // false (logged) when the file cannot be written
    bool StopRecording();  // true when the take was written whole
    std::string RecordingFailure() const;  // why the take failed (AudioRecorder::Failure)
    int RecordingFailureCode() const;      // its errno, 0 if none
    bool IsRecording() const;
    int64_t RecordingFirstFrame() const;  // output sample the file starts at; -1 before any
    int64_t RecordingFrames() const;      // frames taken in so far (the running time of the take)
    const std::string& RecordingPath() const;
    // The same for the plain sum of the voices before the master bus (what SetRawTap hears), for
    // checks of exactness; it runs beside a recording of what is heard.
    bool StartRawRecording(const std::string& path);
    void StopRawRecording();
    bool IsRawRecording() const;
    int64_t RawRecordingFirstFrame() const;

    // Offline and None only; runs on the rendering thread.
    void SetTap(Tap tap);
    // The same, before the master bus: the plain sum of the voices, for checks of exactness.
    void SetRawTap(Tap tap);
    bool HasMasterBus() const { return bus != nullptr; }

    // Stamps: on which output sample the mixer applied what one action sent. Between BeginStamp and
    // EndStamp (nested ones join the outermost) the players' commands are held and then queued
    // together with a stamp, so the audio thread takes them in one go and its untimed ones share a
    // sample, which StampSample gives once the mixer has applied them (the audio thread reports it
    // through a lock-free queue, AppliedStamp). Offline, that is when the frame is rendered.
    uint64_t BeginStamp();  // the stamp's id
    void EndStamp();
    uint64_t OpenStamp() const;  // the id of the stamp open now; 0 when none
    // The sample stamp `id` took effect at; none while the mixer has not applied it yet (or, for
    // an id among the oldest of more than kStampsKept, any more).
    std::optional<int64_t> StampSample(uint64_t id);
    static constexpr size_t kStampsKept = 8192;
    // Untimed commands sent from now on take effect at output sample `sample` (or at once, when
    // it has gone by) instead of at the next one rendered; AudioCommand::kImmediate undoes it. An
    // offline render puts what a take's mixer applied back on its sample so.
    void SetUntimedSample(int64_t sample);

    // Silences the whole mix (a full-screen ad is up) while every voice keeps its place.
    void SetMasterMute(bool muted);
    bool MasterMuted() const;

    // The window system says output device `id` went away; a device other than ours is ignored.
    void DeviceRemoved(uint32_t id);

private:
    static void RenderFromDevice(void* self, float* stereo, int frames);
    void PublishClock(int64_t first, int frames);
    int64_t WallNs() const { return wallClockNs ? wallClockNs() : SteadyNs(); }
    static int64_t SteadyNs();
    void WatchDevice();
    void ReportLateStarts();  // logs each timed start the mixer found late
    void TakeStamps();        // what the mixer applied, into `stamps`
    void LoseDevice(const std::string& what);
    void TryReopen();
    bool Threaded() const { return device == AudioConfig::Sdl || device == AudioConfig::Jack; }

    AudioConfig::Device device;
    const AudioConfig::Device wanted;  // the device configured, brought back after a loss
    const bool wantsDevice;      // configured for SDL: keeps trying to get one
    const int askedBufferFrames;
    int bufferFrames;
    std::function<int64_t()> wallClockNs;
    std::shared_ptr<AudioCore> core;
    std::unique_ptr<AudioRecorder> recorder, rawRecorder;
    std::unique_ptr<MasterBus> bus;
    std::unique_ptr<AudioOutput> output;
    std::mutex clipsMutex;
    std::unordered_map<std::string, std::weak_ptr<const AudioClip>> clips;
    std::vector<float> scratch;  // rendering on the main thread
    Tap tap, rawTap;

    // None: the clock runs on wall time from silentBase, reached at silentSinceNs.
    double silentBase = 0.0;
    int64_t silentSinceNs = 0;
    int64_t deviceStartNs = 0;   // when the device in use was started
    int64_t nextTryNs = 0;       // None, wanting a device: when to try opening one again
    bool reopenFailing = false;  // said once per run of failures
    int64_t reportedLate = 0;    // late starts logged so far
    int heardDelayOverride = -1;
    std::deque<AppliedStamp> stamps;  // applied, in id order, the newest kStampsKept

    // Device clock, written by the audio thread (a sequence lock: the writer never waits).
    std::atomic<uint32_t> clockSeq{0};
    std::atomic<int64_t> clockFrame{0};      // frames rendered before the latest block
    std::atomic<int64_t> clockWallNs{-1};    // when that block began, steady clock
    std::atomic<int> clockBlock{0};
    std::atomic<int64_t> deviceOffset{-1};   // the device's frame of the latest block less its first sample
    mutable double clockLast = 0.0;          // main thread: the clock never runs backwards
};

// Holds a stamp open on the current audio system (CurrentAudio) for its scope; nothing without one.
class AudioStamp {
public:
    AudioStamp();
    ~AudioStamp();
    AudioStamp(const AudioStamp&) = delete;
    AudioStamp& operator=(const AudioStamp&) = delete;
    uint64_t Id() const { return id; }

private:
    AudioSystem* audio;
    uint64_t id = 0;
};

// For its scope, untimed commands on `audio` take effect at `sample` (when it is 0 or more).
class UntimedAt {
public:
    UntimedAt(AudioSystem& audio, int64_t sample);
    ~UntimedAt();
    UntimedAt(const UntimedAt&) = delete;
    UntimedAt& operator=(const UntimedAt&) = delete;

private:
    AudioSystem& audio;
    bool set;
};

}  // namespace engine
