// AudioSource: an audio player in the object tree. Layouts give it a clip and
// settings; game code plays, stops, pauses and mutes it. It plays through the
// process's current AudioSystem (the host's); with none it stays silent but
// still keeps its settings, so game logic runs the same in every test.
//
//   auto& src = obj.AddComponent<engine::AudioSource>();
//   src.SetClip(engine::LoadClip("music/pop/drums_1_v1.wav"));
//   src.SetLoop(true);
//   src.Play();
#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"

namespace engine {

// The process's audio system (set by the host; tests may set their own), kept by Services.h. Null: no audio.
AudioSystem* CurrentAudio();
void SetCurrentAudio(AudioSystem* audio);
// A clip from the content folder (or the generated loops), through the current audio system's cache.
std::shared_ptr<const AudioClip> LoadClip(const std::string& relativePath);
// Its channels and length from the file's header, nothing decoded (AudioClip::Probe).
std::optional<AudioClip::Info> ProbeClip(const std::string& relativePath);

class AudioSource : public Component {
    QUIV_COMPONENT(AudioSource)
public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);  // a copy gets its own player with the same settings

    void SetClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& Clip() const { return clip; }
    void SetVolume(float v);
    float Volume() const { return volume; }
    void SetPitch(float p);
    float Pitch() const { return pitch; }
    void SetLoop(bool l);
    bool Loop() const { return loop; }
    void SetMute(bool m);
    bool Mute() const { return mute; }
    bool PlayOnStart = false;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const;
    double Time() const;            // position in seconds
    int64_t TimeSamples() const;

    void ListFields(FieldVisitor& f) override;

protected:
    void OnStarted() override;
    void OnDestroyed() override;

private:
    AudioPlayer* Player();

    std::shared_ptr<const AudioClip> clip;
    float volume = 1, pitch = 1;
    bool loop = false, mute = false;
    std::shared_ptr<AudioPlayer> player;  // made on first use, from the current audio system
    AudioSystem* playerSystem = nullptr;
};

}  // namespace engine
