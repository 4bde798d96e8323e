// SoundController: the game's sound service. Nine effect sources (the first
// free one takes each new effect), five exclusive sources for sounds that must
// not be doubled while looping, and one music source, all set in the layout.
// Effects obey IsSoundOn; the loops of the mix play on the beat tiles' own
// sources, not here.
#pragma once
#include <array>
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "game/services/Singleton.h"

namespace game {

using Clip = std::shared_ptr<const engine::AudioClip>;
using SourceRef = engine::Ref<engine::AudioSource>;

class SoundController : public Singleton<SoundController> {
    QUIV_COMPONENT(SoundController)
public:
    SourceRef efxSource1, efxSource2, efxSource3, efxSource4, efxSource5, efxSource6, efxSource7, efxSource8, efxSource9;
    SourceRef ExclusiveSource, ExclusiveSource1, ExclusiveSource2, ExclusiveSource3, ExclusiveSource4;
    SourceRef musicSource;
    float lowPitchRange = 0.95f;   // kept for the layout; no operation uses them
    float highPitchRange = 1.05f;
    Clip SfxButton;

    const Clip& StoppedMusic() const { return stoppedMusic; }
    // Each effect PlaySingle starts (clip, pitch, volume, which of the nine sources): a recording of the mix logs them.
    engine::Event<const Clip&, float, float, int> OnEffect;

    engine::AudioSource* PlaySingle(const Clip& clip, float pitch = 1, bool loop = false, float volume = 1);
    // The steps of PlaySingle's search, from efxSource2 (1) … efxSource9 (8); no setting or clip checks.
    engine::AudioSource* PlaySingleFrom(int step, const Clip& clip, float pitch = 1, bool loop = false, float volume = 1);
    engine::AudioSource* PlaySingleExclusive(const Clip& clip, float pitch = 1, bool loop = false, float volume = 1);
    // The steps of that search, from ExclusiveSource1 (1) … ExclusiveSource4 (4); each repeats all checks.
    engine::AudioSource* PlaySingleExclusiveFrom(int step, const Clip& clip, float pitch = 1, bool loop = false,
                                                 float volume = 1);
    void StopLoopSound(const Clip& clip);
    void PlayMusic(const Clip& clip, bool loop = true);
    void StopMusic();
    void ReplayMusic();
    void Mute();
    void Unmute();
    void FadeMusic(float to, float duration, bool revertOrigin = true, float from = -1);
    void StopAllSounds();
    void PauseSounds();
    void UnpauseSounds();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override;

private:
    std::array<engine::AudioSource*, 9> Effects() const;
    std::array<engine::AudioSource*, 5> Exclusives() const;
    static void Start(engine::AudioSource& s, const Clip& clip, float pitch, bool loop, float volume);

    Clip stoppedMusic;
};

}  // namespace game
