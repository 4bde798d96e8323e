/*
 * Turns player calls into commands for one mixer voice and answers queries about it. Setters go
 * through Send, which picks the sample a command takes effect at and hands it to the core; they
 * update the player's own fields only if it was accepted. Playing state and position come from the
 * mixer once it has applied the player's last command, and from the shadow copy until then.
 * Without a voice, Send accepts everything and the shadow copy is the only state.
 */
#include "engine/audio/AudioPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioCore.h"
#include "engine/core/Log.h"
#include "engine/core/TimedCallContext.h"

namespace engine {

AudioPlayer::AudioPlayer(std::shared_ptr<AudioCore> c, int v) : core(std::move(c)), voice(v) {}

AudioPlayer::~AudioPlayer() {
    // The clip goes to the core along with the last sample, so the voice is not stopped ahead of
    // commands still waiting.
    if (voice >= 0) core->ReleaseVoice(voice, std::move(clip), lastSample);
}

bool AudioPlayer::Send(AudioCommand c) {
    if (voice < 0) return true;  // silent player: only the main-thread state exists
    c.voice = uint32_t(voice);
    int64_t target = AudioCommand::kImmediate;
    if (const TimedCallContext* call = CurrentTimedCall(); call && call->dueFrame >= 0 && call->frameRate == Mixer::kRate) {
        // With a latency of 1024 frames, a call due at frame 48000 lands on sample 49024.
        target = call->dueFrame + core->LatencyFrames();  // a call repeating by whole frames: its frame, counted
        c.timed = true;
    } else if (call && std::isfinite(call->unscaledDueTime)) {
        // The due time is in seconds: 0.5 s is frame 24000 before the latency is added. A negative
        // time counts as 0.
        target = std::llround(std::max(0.0, call->unscaledDueTime) * Mixer::kRate) + core->LatencyFrames();
        c.timed = true;
    }
    if (target == AudioCommand::kImmediate) target = core->UntimedSample();
    // Never before an earlier command of this player: they take effect in issue order.
    c.sample = std::max(target, lastSample);
    // A refused command leaves lastSeq and lastSample alone; otherwise the getters would wait for
    // a sequence number the mixer never reaches.
    if (!core->Send(c)) return false;
    lastSeq = c.seq;
    lastSample = c.sample;
    return true;
}

VoicePlayState AudioPlayer::CurrentState() const {
    if (voice < 0) return shadowState;
    const VoiceState& s = core->GetMixer().State(voice);
    // The sequence number is read first, with acquire, so that the state read after it is no older
    // than that command.
    if (s.appliedSeq.load(std::memory_order_acquire) < lastSeq) return shadowState;
    return s.state.load(std::memory_order_relaxed);
}

double AudioPlayer::CurrentFrames() const {
    if (voice < 0) return shadowFrames;
    const VoiceState& s = core->GetMixer().State(voice);
    if (s.appliedSeq.load(std::memory_order_acquire) < lastSeq) return shadowFrames;
    return s.position.load(std::memory_order_relaxed);
}

void AudioPlayer::SetClip(std::shared_ptr<const AudioClip> c) {
    if (c == clip) return;
    // The command carries a bare pointer; the player's shared pointer, and later the core's
    // retired list, keep the clip alive.
    AudioCommand command{.kind = AudioCommand::Kind::SetClip, .clip = c.get()};
    if (!Send(command)) return;
    // The mixer may read the old clip until this very command is applied.
    if (voice >= 0) core->Retire(std::move(clip), voice, lastSeq);
    clip = std::move(c);
    shadowState = VoicePlayState::Stopped;
    shadowFrames = 0.0;
}

void AudioPlayer::SetVolume(float v) {
    // Tested before the clamp, because std::clamp lets a NaN through.
    if (!std::isfinite(v)) {
        Log::Warning("audio player: volume is not a number; kept at " + std::to_string(volume));
        return;
    }
    v = std::clamp(v, 0.0f, 1.0f);
    if (Send({.kind = AudioCommand::Kind::SetVolume, .value = v})) volume = v;
}

void AudioPlayer::SetPitch(float p) {
    if (!std::isfinite(p)) {
        Log::Warning("audio player: pitch is not a number; kept at " + std::to_string(pitch));
        return;
    }
    p = std::clamp(p, 0.0f, kMaxPitch);
    if (Send({.kind = AudioCommand::Kind::SetPitch, .value = p})) pitch = p;
}

void AudioPlayer::SetLoop(bool l) {
    if (Send({.kind = AudioCommand::Kind::SetLoop, .flag = l})) loop = l;
}

void AudioPlayer::SetMute(bool m) {
    if (Send({.kind = AudioCommand::Kind::SetMute, .flag = m})) mute = m;
}

void AudioPlayer::Play() {
    if (!clip) return;
    if (!Send({.kind = AudioCommand::Kind::Play})) return;
    shadowState = VoicePlayState::Playing;
    shadowFrames = 0.0;
}

void AudioPlayer::Stop() {
    if (!Send({.kind = AudioCommand::Kind::Stop})) return;
    shadowState = VoicePlayState::Stopped;
    shadowFrames = 0.0;
}

void AudioPlayer::Pause() {
    // State and position are read before Send, which raises lastSeq and so switches both getters
    // to the shadow copy. That copy may be stale: after Play it still says Playing at frame 0,
    // though the mixer may be at frame 24000 or past the end.
    const VoicePlayState now = CurrentState();
    const double at = CurrentFrames();
    if (!Send({.kind = AudioCommand::Kind::Pause})) return;
    shadowState = now == VoicePlayState::Playing ? VoicePlayState::Paused : now;
    shadowFrames = at;
}

void AudioPlayer::Resume() {
    const VoicePlayState now = CurrentState();
    const double at = CurrentFrames();
    if (!Send({.kind = AudioCommand::Kind::Resume})) return;
    // Only a paused player starts again; a stopped or finished one keeps its state.
    shadowState = now == VoicePlayState::Paused ? VoicePlayState::Playing : now;
    shadowFrames = at;
}

bool AudioPlayer::IsPlaying() const { return CurrentState() == VoicePlayState::Playing; }
bool AudioPlayer::IsPaused() const { return CurrentState() == VoicePlayState::Paused; }

double AudioPlayer::Position() const { return CurrentFrames() / Mixer::kRate; }
int64_t AudioPlayer::PositionSamples() const { return int64_t(std::floor(CurrentFrames())); }

void AudioPlayer::SetPosition(double seconds) {
    if (!std::isfinite(seconds)) {
        Log::Warning("audio player: position is not a number; unchanged");
        return;
    }
    SetPositionFrames(seconds * Mixer::kRate);
}

void AudioPlayer::SetPositionSamples(int64_t samples) { SetPositionFrames(double(samples)); }

void AudioPlayer::SetPositionFrames(double frames) {
    // Without a clip the only valid position is 0. Seeking keeps the playing state, read before
    // Send for the same reason as in Pause.
    frames = std::clamp(frames, 0.0, clip ? double(clip->Frames()) : 0.0);
    const VoicePlayState now = CurrentState();
    if (!Send({.kind = AudioCommand::Kind::SetPosition, .value = frames})) return;
    shadowState = now;
    shadowFrames = frames;
}

}  // namespace engine
