// AudioPlayer: one playing voice of the mixer, driven from the main thread.
//
// Made by AudioSystem::CreatePlayer; the object tree wraps it in an audio
// source component. Every setter is readable back at once (the player keeps a
// main-thread copy of what was asked), while the mixer carries each change out
// at its sample. Playing state and position come back from the mixer, so a
// one-shot that has reached its end reads as not playing.
//
// Timing: a command issued while a timed call runs takes effect at that call's
// ideal due time (its due frame, for a call repeating by whole frames at the
// mixer rate) plus the system's constant latency; any other command takes
// effect at the next sample the device renders. A player's commands always take
// effect in the order they were issued.
//
//   auto player = audio.CreatePlayer();
//   player->SetClip(clip);
//   player->SetLoop(true);
//   player->Play();            // from the start
//   player->SetMute(true);     // keeps advancing, silently
//
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/audio/Mixer.h"

namespace engine {

class AudioClip;
class AudioCore;

class AudioPlayer {
public:
    static constexpr float kMaxPitch = 8.0f;

    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // A new clip stops the player and rewinds it; setting the same clip again changes nothing.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& Clip() const { return clip; }
    void SetVolume(float volume);  // 0..1, clamped
    float Volume() const { return volume; }
    void SetPitch(float pitch);    // playback speed, 0..kMaxPitch, clamped; 1 is as recorded
    float Pitch() const { return pitch; }
    void SetLoop(bool loop);       // turned off while playing: ends after the current pass
    bool IsLooping() const { return loop; }
    void SetMute(bool mute);
    bool IsMuted() const { return mute; }

    void Play();    // from the start; without a clip it does nothing
    void Stop();    // and rewinds
    void Pause();   // keeps the position
    void Resume();  // from where Pause left it
    bool IsPlaying() const;  // true while muted too
    bool IsPaused() const;

    // Position in the clip (clip samples are output samples: clips are at 48 kHz).
    double Position() const;
    void SetPosition(double seconds);  // clamped to the clip
    int64_t PositionSamples() const;
    void SetPositionSamples(int64_t samples);

private:
    friend class AudioSystem;
    AudioPlayer(std::shared_ptr<AudioCore> core, int voice);

    bool Send(AudioCommand command);
    VoicePlayState CurrentState() const;
    double CurrentFrames() const;
    void SetPositionFrames(double frames);

    std::shared_ptr<AudioCore> core;
    int voice;  // -1: no voice was free; the player is silent
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    // What the player will be once the mixer has applied everything sent.
    VoicePlayState shadowState = VoicePlayState::Stopped;
    double shadowFrames = 0.0;
    uint64_t lastSeq = 0;
    int64_t lastSample = AudioCommand::kImmediate;
};

}  // namespace engine
