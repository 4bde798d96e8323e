/*
 * Gives a component a clip and playback settings that outlive the audio system playing them.
 * Setters store the value first, then pass it to a player which Player() makes on demand, so with
 * no system the settings are still kept. Setters and playback calls may therefore take a voice,
 * while the state queries never create a player.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/Resources.h"
#include "engine/core/Services.h"

namespace engine {
AudioSystem* CurrentAudio() { return Services::Get<AudioSystem>(); }
void SetCurrentAudio(AudioSystem* audio) { Services::Set(audio); }

std::shared_ptr<const AudioClip> LoadClip(const std::string& relativePath) {
    auto path = Resources::Path(relativePath);
    if (!path) return nullptr;
    // The system's cache shares a clip between callers; without a system, each call loads it anew.
    if (AudioSystem* audio = CurrentAudio()) return audio->LoadClip(*path);
    return AudioClip::Load(*path);
}

std::optional<AudioClip::Info> ProbeClip(const std::string& relativePath) {
    auto path = Resources::Path(relativePath);
    if (!path) return std::nullopt;
    return AudioClip::Probe(*path);
}

// The player is left out of the copy: sharing the pointer would let two sources control one voice.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other), PlayOnStart(other.PlayOnStart), clip(other.clip), volume(other.volume), pitch(other.pitch),
      loop(other.loop), mute(other.mute) {}

AudioPlayer* AudioSource::Player() {
    // A new audio system (a new run in tests) means a new player.
    AudioSystem* audio = CurrentAudio();
    // Settings are replayed into the replacement player, but position and playing state are not
    // carried over.
    if (!player || playerSystem != audio) {
        player.reset();
        playerSystem = audio;
        if (!audio) return nullptr;
        player = audio->CreatePlayer();
        player->SetVolume(volume);
        player->SetPitch(pitch);
        player->SetLoop(loop);
        player->SetMute(mute);
        player->SetClip(clip);
    }
    return player.get();
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> c) {
    clip = std::move(c);
    // A player made by this call already has the clip; the push serves one that existed before.
    if (auto* p = Player()) p->SetClip(clip);
}
void AudioSource::SetVolume(float v) {
    // The clamped value is what Volume() reports: 1.5 is kept as 1.
    volume = std::clamp(v, 0.0f, 1.0f);
    if (auto* p = Player()) p->SetVolume(volume);
}
void AudioSource::SetPitch(float v) {
    pitch = v;
    if (auto* p = Player()) p->SetPitch(v);
}
void AudioSource::SetLoop(bool l) {
    loop = l;
    if (auto* p = Player()) p->SetLoop(l);
}
void AudioSource::SetMute(bool m) {
    mute = m;
    if (auto* p = Player()) p->SetMute(m);
}

void AudioSource::Play() { if (auto* p = Player()) p->Play(); }
void AudioSource::Stop() { if (auto* p = Player()) p->Stop(); }
void AudioSource::Pause() { if (auto* p = Player()) p->Pause(); }
void AudioSource::UnPause() { if (auto* p = Player()) p->Resume(); }
// A player left from an earlier system counts as stopped, at position zero.
bool AudioSource::IsPlaying() const { return player && playerSystem == CurrentAudio() && player->IsPlaying(); }
double AudioSource::Time() const { return player && playerSystem == CurrentAudio() ? player->Position() : 0.0; }
int64_t AudioSource::TimeSamples() const { return player && playerSystem == CurrentAudio() ? player->PositionSamples() : 0; }

void AudioSource::OnStarted() {
    if (PlayOnStart) Play();
}

void AudioSource::OnDestroyed() {
    if (player && playerSystem == CurrentAudio()) player->Stop();
    player.reset();
}

void AudioSource::ListFields(FieldVisitor& f) {
    f.Value("clip", clip ? clip->Name() : std::string());
    f.Value("volume", volume);
    f.Value("pitch", pitch);
    f.Value("loop", loop);
    f.Value("mute", mute);
    // Listing goes through the queries, so inspecting a source takes no voice.
    f.Value("isPlaying", IsPlaying());
    f.Value("time", Time());
}

}  // namespace engine
