#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioCore.h"
#include "engine/audio/AudioRecorder.h"
#include "engine/audio/SdlAudioOutput.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kScratchFrames = 4096;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int CheckedBufferFrames(int asked) {
    int frames = 64;
    while (frames < asked && frames < 8192) frames <<= 1;
    if (frames != asked) Log::Warning("audio: buffer of " + std::to_string(asked) + " frames is not a power of two in 64..8192; using " + std::to_string(frames));
    return frames;
}

int LatencyFor(const AudioConfig& config, int bufferFrames) {
    if (config.latencyFrames >= 0) return std::min(config.latencyFrames, AudioSystem::kRate);
    // One device buffer, one 60 Hz frame and 10 ms for the frame's own work.
    return std::min(bufferFrames + 800 + 480, AudioSystem::kRate / 20);
}

}  // namespace

AudioSystem::AudioSystem(AudioConfig config)
    : device(config.device), bufferFrames(CheckedBufferFrames(config.bufferFrames)), started(std::chrono::steady_clock::now()) {
    if (config.maxPlayers < 1 || config.maxPlayers > 4096) {
        Log::Warning("audio: " + std::to_string(config.maxPlayers) + " players is out of 1..4096; using 256");
        config.maxPlayers = 256;
    }
    if (config.commandCapacity < 256 || config.commandCapacity > (1 << 20)) {
        Log::Warning("audio: a command queue of " + std::to_string(config.commandCapacity) + " is out of 256..1048576; using 16384");
        config.commandCapacity = 16384;
    }
    if (device == AudioConfig::Sdl) {
        output = std::make_unique<SdlAudioOutput>();
        // Opened paused: L depends on the buffer the device grants, and the core must exist before the first callback.
        if (output->Open(bufferFrames, &AudioSystem::RenderFromDevice, this)) {
            if (output->BufferFrames() != bufferFrames)
                Log::Warning("audio: the device took a buffer of " + std::to_string(output->BufferFrames()) + " frames");
            bufferFrames = output->BufferFrames();
            core = std::make_shared<AudioCore>(config.maxPlayers, config.commandCapacity, LatencyFor(config, bufferFrames));
            recorder = std::make_unique<AudioRecorder>(true);
            output->Start();
            return;
        }
        Log::Warning("audio: " + output->Error() + "; the game goes on silent");
        output.reset();
        device = AudioConfig::None;
    }
    core = std::make_shared<AudioCore>(config.maxPlayers, config.commandCapacity, LatencyFor(config, bufferFrames));
    recorder = std::make_unique<AudioRecorder>(false);
    scratch.resize(size_t(kScratchFrames) * 2);
}

AudioSystem::~AudioSystem() {
    output.reset();  // the callback has stopped once this returns
    recorder->Stop();
}

void AudioSystem::RenderFromDevice(void* self, float* stereo, int frames) {
    auto* audio = static_cast<AudioSystem*>(self);
    Mixer& mixer = audio->core->GetMixer();
    const int64_t first = mixer.FramesRendered();
    audio->PublishClock(first, frames);
    mixer.Render(stereo, frames);
    audio->recorder->Capture(stereo, frames, first);
}

void AudioSystem::PublishClock(int64_t first, int frames) {
    const uint32_t s = clockSeq.load(std::memory_order_relaxed);
    clockSeq.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    clockFrame.store(first, std::memory_order_relaxed);
    clockWallNs.store(NowNs(), std::memory_order_relaxed);
    clockBlock.store(frames, std::memory_order_relaxed);
    clockSeq.store(s + 2, std::memory_order_release);
}

double AudioSystem::ClockSeconds() const {
    if (device == AudioConfig::Offline) return double(core->GetMixer().FramesRendered()) / kRate;
    if (device == AudioConfig::None)
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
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
    // Between callbacks, interpolate on the wall clock, but never past the block the
    // device already has: the samples stay the master and nothing drifts.
    const double since = std::clamp(double(NowNs() - wall) * 1e-9, 0.0, double(block) / kRate);
    clockLast = std::max(clockLast, double(frame) / kRate + since);
    return clockLast;
}

int AudioSystem::LatencyFrames() const { return core->LatencyFrames(); }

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

void AudioSystem::Update(double unscaledNow) {
    if (device == AudioConfig::Sdl) recorder->Drain();
    else RenderUntil(unscaledNow);
    core->Sweep();
}

void AudioSystem::RenderUntil(double unscaledNow) {
    if (!std::isfinite(unscaledNow)) {
        Log::Warning("audio: render time is not a number; nothing rendered");
        return;
    }
    RenderUntilFrame(std::llround(std::max(0.0, unscaledNow) * kRate));
}

void AudioSystem::RenderUntilFrame(int64_t frame) {
    if (device == AudioConfig::Sdl) return;  // the device renders
    Mixer& mixer = core->GetMixer();
    for (int64_t first = mixer.FramesRendered(); first < frame; first = mixer.FramesRendered()) {
        const int n = int(std::min<int64_t>(kScratchFrames, frame - first));
        mixer.Render(scratch.data(), n);
        if (tap) tap(scratch.data(), n, first);
        recorder->Write(scratch.data(), n, first);
    }
}

AudioStats AudioSystem::Stats() const {
    const Mixer& mixer = core->GetMixer();
    return {kRate, core->LatencyFrames(), mixer.FramesRendered(), mixer.ActiveVoices()};
}

bool AudioSystem::StartRecording(const std::string& path) { return recorder->Start(path); }
void AudioSystem::StopRecording() { recorder->Stop(); }
bool AudioSystem::IsRecording() const { return recorder->IsRecording(); }
int64_t AudioSystem::RecordingFirstFrame() const { return recorder->FirstFrame(); }

void AudioSystem::SetTap(Tap t) {
    if (device == AudioConfig::Sdl) {
        Log::Warning("audio: a tap works only with the offline or silent device; ignored");
        return;
    }
    tap = std::move(t);
}

}  // namespace engine
