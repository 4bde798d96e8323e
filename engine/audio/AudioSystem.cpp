#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/audio/AudioCore.h"
#include "engine/audio/AudioRecorder.h"
#include "engine/audio/AudioSource.h"  // CurrentAudio
#include "engine/audio/JackAudioOutput.h"
#include "engine/audio/MasterBus.h"
#include "engine/audio/SdlAudioOutput.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kScratchFrames = 4096;
constexpr int64_t kRetryNs = 3'000'000'000;   // how often to look for a device while there is none
constexpr int64_t kStalledNs = 500'000'000;   // a device silent this long is treated as gone

int CheckedBufferFrames(int asked) {
    int frames = 64;
    while (frames < asked && frames < 8192) frames <<= 1;
    if (frames != asked) Log::Warning("audio: buffer of " + std::to_string(asked) + " frames is not a power of two in 64..8192; using " + std::to_string(frames));
    return frames;
}

constexpr int kFrameSamples = AudioSystem::kRate / 60;   // one 60 Hz frame
constexpr int kFrameWorkSamples = AudioSystem::kRate / 100;  // 10 ms for the frame's own work
// A device's callback takes a block when the clock reaches it, and a tick's commands are sent
// at the start of the frame after the tick fell due: they must come within L - buffer of the
// due time. That is at most a frame, and the few milliseconds the frame takes to get to its
// timed calls.
constexpr int kDeviceSchedulingSamples = 144;  // 3 ms

int LatencyFor(const AudioConfig& config, int bufferFrames) {
    if (config.latencyFrames >= 0) return std::min(config.latencyFrames, AudioSystem::kRate);
    // A device: one buffer, one frame and the scheduling; 25 ms with a 256-frame buffer.
    if (config.device == AudioConfig::Sdl || config.device == AudioConfig::Jack)
        return std::min(bufferFrames + kFrameSamples + kDeviceSchedulingSamples, AudioSystem::kRate / 20);
    // Offline the mix is rendered after the frame: one buffer, one frame and the frame's own work.
    return std::min(bufferFrames + kFrameSamples + kFrameWorkSamples, AudioSystem::kRate / 20);
}

}  // namespace

AudioSystem::AudioSystem(AudioConfig config)
    : device(config.device),
      wanted(config.device),
      wantsDevice(config.device == AudioConfig::Sdl || config.device == AudioConfig::Jack),
      askedBufferFrames(CheckedBufferFrames(config.bufferFrames)),
      bufferFrames(askedBufferFrames),
      wallClockNs(std::move(config.wallClockNs)) {
    silentSinceNs = WallNs();
    if (config.maxPlayers < 1 || config.maxPlayers > 4096) {
        Log::Warning("audio: " + std::to_string(config.maxPlayers) + " players is out of 1..4096; using 256");
        config.maxPlayers = 256;
    }
    if (config.commandCapacity < 256 || config.commandCapacity > (1 << 20)) {
        Log::Warning("audio: a command queue of " + std::to_string(config.commandCapacity) + " is out of 256..1048576; using 16384");
        config.commandCapacity = 16384;
    }
    scratch.resize(size_t(kScratchFrames) * 2);
    if (config.masterBus) bus = std::make_unique<MasterBus>();
    // Threaded whenever a device may render; the main thread writes directly while there is none.
    recorder = std::make_unique<AudioRecorder>(wantsDevice, true, bus.get());
    rawRecorder = std::make_unique<AudioRecorder>(wantsDevice);
    if (wantsDevice) {
        if (config.makeOutput) output = config.makeOutput();
        else if (wanted == AudioConfig::Jack) output = std::make_unique<JackAudioOutput>();
        else output = std::make_unique<SdlAudioOutput>();
        // Opened paused: L depends on the buffer the device grants, and the core must exist before the first callback.
        if (output->Open(bufferFrames, &AudioSystem::RenderFromDevice, this)) {
            if (output->BufferFrames() != bufferFrames && wanted == AudioConfig::Jack)
                Log::Info("audio: " + output->Name() + " runs " + std::to_string(output->BufferFrames()) + "-frame periods");
            else if (output->BufferFrames() != bufferFrames)
                Log::Warning("audio: the device took a buffer of " + std::to_string(output->BufferFrames()) + " frames");
            bufferFrames = output->BufferFrames();
            core = std::make_shared<AudioCore>(config.maxPlayers, config.commandCapacity, LatencyFor(config, bufferFrames));
            core->GetMixer().SetClamp(!bus);
            deviceStartNs = WallNs();
            output->Start();
            return;
        }
        Log::Warning("audio: " + output->Error() + "; the game goes on silent");
        device = AudioConfig::None;
        reopenFailing = true;
        nextTryNs = silentSinceNs + kRetryNs;
    }
    core = std::make_shared<AudioCore>(config.maxPlayers, config.commandCapacity, LatencyFor(config, bufferFrames));
    core->GetMixer().SetClamp(!bus);
}

AudioSystem::~AudioSystem() {
    output.reset();  // the callback has stopped once this returns
    recorder->Stop();
    rawRecorder->Stop();
}

int64_t AudioSystem::SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void AudioSystem::RenderFromDevice(void* self, float* stereo, int frames) {
    auto* audio = static_cast<AudioSystem*>(self);
    Mixer& mixer = audio->core->GetMixer();
    const int64_t first = mixer.FramesRendered();
    audio->PublishClock(first, frames);
    if (const int64_t at = audio->output->BlockDeviceFrame(); at >= 0)
        audio->deviceOffset.store(at - first, std::memory_order_relaxed);
    mixer.Render(stereo, frames);
    audio->rawRecorder->Capture(stereo, frames, first);
    audio->recorder->Feed(stereo, frames, first, true);  // before the bus: the recorder runs its own copy
    if (audio->bus) audio->bus->Process(stereo, frames);
}

void AudioSystem::PublishClock(int64_t first, int frames) {
    const uint32_t s = clockSeq.load(std::memory_order_relaxed);
    clockSeq.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    clockFrame.store(first, std::memory_order_relaxed);
    clockWallNs.store(WallNs(), std::memory_order_relaxed);
    clockBlock.store(frames, std::memory_order_relaxed);
    clockSeq.store(s + 2, std::memory_order_release);
}

double AudioSystem::ClockSeconds() const {
    if (device == AudioConfig::Offline) return double(core->GetMixer().FramesRendered()) / kRate;
    if (device == AudioConfig::None) {
        clockLast = std::max(clockLast, silentBase + double(WallNs() - silentSinceNs) * 1e-9);
        return clockLast;
    }
    int64_t frame = 0, wall = 0;
    int block = 0;
    for (;;) {
        const uint32_t s1 = clockSeq.load(std::memory_order_acquire);
        if (s1 & 1u) continue;
        frame = clockFrame.load(std::memory_order_relaxed);
        wall = clockWallNs.load(std::memory_order_relaxed);
        block = clockBlock.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (clockSeq.load(std::memory_order_relaxed) == s1) break;
    }
    if (wall < 0) return clockLast;  // no block rendered yet: the clock has not started
    // A device that counts its frames (JACK) says how far into the block it is: no wall clock at all.
    if (const int64_t into = output->FramesIntoBlock(); into >= 0) {
        clockLast = std::max(clockLast, double(frame + std::min<int64_t>(into, block)) / kRate);
        return clockLast;
    }
    // Between callbacks, interpolate on the wall clock, but never past the block the
    // device already has: the samples stay the master and nothing drifts.
    const double since = std::clamp(double(WallNs() - wall) * 1e-9, 0.0, double(block) / kRate);
    clockLast = std::max(clockLast, double(frame) / kRate + since);
    return clockLast;
}

int AudioSystem::LatencyFrames() const { return core->LatencyFrames(); }

int AudioSystem::HeardDelayFrames() const {
    if (heardDelayOverride >= 0) return heardDelayOverride;
    if (!wantsDevice) return 0;
    return core->LatencyFrames() + bufferFrames + (bus ? MasterBus::kLookahead : 0);
}

std::shared_ptr<AudioPlayer> AudioSystem::CreatePlayer() {
    const int voice = core->AcquireVoice();
    if (voice < 0)
        Log::Error("audio: all " + std::to_string(core->GetMixer().VoiceCount()) +
                   " players are in use; the new player stays silent");
    return std::shared_ptr<AudioPlayer>(new AudioPlayer(core, voice));
}

std::shared_ptr<const AudioClip> AudioSystem::LoadClip(const std::string& path) {
    // Screen sets may load their clips on the loading worker while the main thread plays.
    std::lock_guard lock(clipsMutex);
    if (auto it = clips.find(path); it != clips.end())
        if (auto clip = it->second.lock()) return clip;
    std::shared_ptr<const AudioClip> clip = AudioClip::Load(path);
    if (clip) clips[path] = clip;
    std::erase_if(clips, [](const auto& entry) { return entry.second.expired(); });
    return clip;
}

std::string AudioSystem::PathOf(const AudioClip& clip) {
    std::lock_guard lock(clipsMutex);
    for (const auto& [path, weak] : clips)
        if (auto c = weak.lock(); c.get() == &clip) return path;
    return {};
}

void AudioSystem::Update(double unscaledNow) {
    ReportLateStarts();
    TakeStamps();
    if (Threaded()) WatchDevice();
    if (Threaded()) {
        recorder->Drain();
        rawRecorder->Drain();
    } else {
        RenderUntil(unscaledNow);
        if (wantsDevice && WallNs() >= nextTryNs) TryReopen();
    }
    core->Sweep();
}

uint64_t AudioSystem::BeginStamp() { return core->BeginStamp(); }
void AudioSystem::EndStamp() { core->EndStamp(); }
uint64_t AudioSystem::OpenStamp() const { return core->OpenStamp(); }
void AudioSystem::SetUntimedSample(int64_t sample) { core->SetUntimedSample(sample); }

void AudioSystem::TakeStamps() {
    for (AppliedStamp s; core->GetMixer().NextStamp(s);) {
        stamps.push_back(s);
        if (stamps.size() > kStampsKept) stamps.pop_front();
    }
}

std::optional<int64_t> AudioSystem::StampSample(uint64_t id) {
    TakeStamps();
    // Applied in the order they were sent: ids increase along the list.
    const auto it = std::lower_bound(stamps.begin(), stamps.end(), id,
                                     [](const AppliedStamp& s, uint64_t v) { return s.id < v; });
    if (it == stamps.end() || it->id != id) return std::nullopt;
    return it->sample;
}

AudioStamp::AudioStamp() : audio(CurrentAudio()) {
    if (audio) id = audio->BeginStamp();
}
AudioStamp::~AudioStamp() {
    if (audio) audio->EndStamp();
}

UntimedAt::UntimedAt(AudioSystem& a, int64_t sample) : audio(a), set(sample >= 0) {
    if (set) audio.SetUntimedSample(sample);
}
UntimedAt::~UntimedAt() {
    if (set) audio.SetUntimedSample(AudioCommand::kImmediate);
}

void AudioSystem::ReportLateStarts() {
    Mixer& mixer = core->GetMixer();
    const int64_t count = mixer.LateStarts();
    for (int64_t frames; mixer.NextLateStart(frames);) {
        ++reportedLate;
        Log::Warning("audio: a sound started " + std::to_string(frames) + " frames (" + std::to_string(frames * 1000 / kRate) +
                     " ms) after its sample; it plays in phase, without its first " + std::to_string(frames) +
                     " frames; late starts so far: " + std::to_string(reportedLate));
    }
    if (count > reportedLate) {  // more came than the mixer could queue figures for
        Log::Warning("audio: " + std::to_string(count - reportedLate) + " more sounds started late; late starts so far: " + std::to_string(count));
        reportedLate = count;
    }
}

void AudioSystem::DeviceRemoved(uint32_t id) {
    // Only a device that really stopped: an event may arrive late, after a reopen gave the id to a new device.
    if (Threaded() && id != 0 && id == output->Id() && output->Lost()) LoseDevice("was removed");
}

void AudioSystem::WatchDevice() {
    if (output->Lost()) return LoseDevice("stopped");
    // A device that neither plays nor says it stopped would hold the clock forever.
    const int64_t last = std::max(clockWallNs.load(std::memory_order_relaxed), deviceStartNs);
    const int64_t limit = std::max(kStalledNs, int64_t(4) * bufferFrames * 1'000'000'000 / kRate);
    if (WallNs() - last > limit) LoseDevice("has not asked for sound for " + std::to_string((WallNs() - last) / 1'000'000) + " ms");
}

void AudioSystem::LoseDevice(const std::string& what) {
    const double now = ClockSeconds();  // the last the device played, before it is let go of
    if (wanted == AudioConfig::Jack)
        Log::Warning("audio: the JACK server of \"" + output->Name() + "\" went away (" + what + "); the game goes on, looking for a server again");
    else
        Log::Warning("audio: the output device \"" + output->Name() + "\" " + what + "; reopening the default output");
    output->Close();     // its thread has ended: from here the main thread renders the mix
    recorder->Drain();   // what it captured goes into the file before anything rendered here
    rawRecorder->Drain();
    device = AudioConfig::None;
    silentBase = now;
    silentSinceNs = WallNs();
    reopenFailing = false;
    TryReopen();  // usually another device is there at once (headphones out: the speakers)
}

void AudioSystem::TryReopen() {
    nextTryNs = WallNs() + kRetryNs;
    if (!output->Open(askedBufferFrames, &AudioSystem::RenderFromDevice, this)) {
        if (!reopenFailing)
            Log::Warning("audio: " + output->Error() + "; silent for now, trying again every " +
                         std::to_string(kRetryNs / 1'000'000'000) + " s");
        reopenFailing = true;
        return;
    }
    reopenFailing = false;
    const int granted = output->BufferFrames();
    if (granted != bufferFrames) {
        // L stays: every sound of the run keeps the same delay. A larger buffer may make ticks land late (still in phase).
        const int latency = core->LatencyFrames();
        Log::Warning("audio: \"" + output->Name() + "\" took a buffer of " + std::to_string(granted) + " frames (was " +
                     std::to_string(bufferFrames) + "); the loop latency stays " + std::to_string(latency) + " frames" +
                     (granted + kFrameSamples > latency ? ", so ticks may start late" : ""));
        bufferFrames = granted;
    }
    // Bring the mix up to the clock, so the device starts on the sample the clock has reached.
    const double now = ClockSeconds();
    RenderUntil(now);
    device = wanted;
    deviceStartNs = WallNs();
    Log::Warning("audio: sound goes on through \"" + output->Name() + "\"");
    output->Start();
}

void AudioSystem::RenderUntil(double unscaledNow) {
    if (!std::isfinite(unscaledNow)) {
        Log::Warning("audio: render time is not a number; nothing rendered");
        return;
    }
    RenderUntilFrame(std::llround(std::max(0.0, unscaledNow) * kRate));
}

void AudioSystem::RenderUntilFrame(int64_t frame) {
    if (Threaded()) return;  // the device renders
    Mixer& mixer = core->GetMixer();
    for (int64_t first = mixer.FramesRendered(); first < frame; first = mixer.FramesRendered()) {
        const int n = int(std::min<int64_t>(kScratchFrames, frame - first));
        mixer.Render(scratch.data(), n);
        if (rawTap) rawTap(scratch.data(), n, first);
        rawRecorder->Write(scratch.data(), n, first);
        recorder->Feed(scratch.data(), n, first, false);
        if (bus) bus->Process(scratch.data(), n);
        if (tap) tap(scratch.data(), n, first);
    }
}

AudioStats AudioSystem::Stats() const {
    const Mixer& mixer = core->GetMixer();
    return {kRate,
            core->LatencyFrames(),
            mixer.FramesRendered(),
            mixer.ActiveVoices(),
            mixer.LateStarts(),
            HeardDelayFrames(),
            core->DroppedCommands(),
            Threaded() ? deviceOffset.load(std::memory_order_relaxed) : -1};
}

const char* AudioSystem::DeviceName(AudioConfig::Device d) {
    switch (d) {
        case AudioConfig::Offline: return "offline";
        case AudioConfig::Sdl: return "sdl";
        case AudioConfig::None: return "none";
        case AudioConfig::Jack: return "jack";
    }
    return "none";
}

std::string AudioSystem::OutputName() const { return Threaded() && output ? output->Name() : std::string(); }

void AudioSystem::SetMasterMute(bool muted) { core->GetMixer().SetMasterMute(muted); }
bool AudioSystem::MasterMuted() const { return core->GetMixer().MasterMuted(); }

bool AudioSystem::StartRecording(const std::string& path, RecordOptions options) { return recorder->Start(path, options); }
bool AudioSystem::StopRecording() { return recorder->Stop(); }
std::string AudioSystem::RecordingFailure() const { return recorder->Failure(); }
int AudioSystem::RecordingFailureCode() const { return recorder->FailureCode(); }
bool AudioSystem::IsRecording() const { return recorder->IsRecording(); }
int64_t AudioSystem::RecordingFrames() const { return recorder->FramesCaptured(); }
const std::string& AudioSystem::RecordingPath() const { return recorder->Path(); }
int64_t AudioSystem::RecordingFirstFrame() const {
    const int64_t first = recorder->FirstFrame();
    // Mixed on this thread: the next sample rendered is the first one recorded, known already.
    if (first < 0 && !Threaded() && recorder->IsRecording()) return core->GetMixer().FramesRendered();
    return first;
}

bool AudioSystem::StartRawRecording(const std::string& path) { return rawRecorder->Start(path); }
void AudioSystem::StopRawRecording() { rawRecorder->Stop(); }
bool AudioSystem::IsRawRecording() const { return rawRecorder->IsRecording(); }
int64_t AudioSystem::RawRecordingFirstFrame() const {
    const int64_t first = rawRecorder->FirstFrame();
    if (first < 0 && !Threaded() && rawRecorder->IsRecording()) return core->GetMixer().FramesRendered();
    return first;
}

void AudioSystem::SetTap(Tap t) {
    if (Threaded()) {
        Log::Warning("audio: a tap works only with the offline or silent device; ignored");
        return;
    }
    tap = std::move(t);
}

void AudioSystem::SetRawTap(Tap t) {
    if (Threaded()) {
        Log::Warning("audio: a tap works only with the offline or silent device; ignored");
        return;
    }
    rawTap = std::move(t);
}

}  // namespace engine
