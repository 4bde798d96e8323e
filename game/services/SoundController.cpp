/*
 * Plays sound effects on nine sources, exclusive sounds on five more and music on one of its own.
 * An effect takes the first free source in order and falls back to the last when the others are
 * busy. PlaySingle adds the sound setting check and the OnEffect report on top of that search.
 * Stopping the music remembers its clip, which ReplayMusic uses to start it again.
 */
#include "game/services/SoundController.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "game/services/GlobalController.h"

namespace game {

void SoundController::OnCreated() {
    if (!Register()) return;
    // Reached only by the copy that holds the place, so a rejected one is not kept across screen
    // sets.
    GetEngine().MarkSurvives(GetObject());
}

// The order matters: the position in this array is the index OnEffect reports, and the last entry
// is the fallback source.
std::array<engine::AudioSource*, 9> SoundController::Effects() const {
    return {efxSource1.Get(), efxSource2.Get(), efxSource3.Get(), efxSource4.Get(), efxSource5.Get(),
            efxSource6.Get(), efxSource7.Get(), efxSource8.Get(), efxSource9.Get()};
}

std::array<engine::AudioSource*, 5> SoundController::Exclusives() const {
    return {ExclusiveSource.Get(), ExclusiveSource1.Get(), ExclusiveSource2.Get(), ExclusiveSource3.Get(),
            ExclusiveSource4.Get()};
}

void SoundController::Start(engine::AudioSource& s, const Clip& clip, float pitch, bool loop, float volume) {
    s.SetVolume(volume);
    s.SetClip(clip);
    s.SetLoop(loop);
    s.SetPitch(pitch);
    s.Play();
}

engine::AudioSource* SoundController::PlaySingle(const Clip& clip, float pitch, bool loop, float volume) {
    if (!GlobalController::IsSoundOn || !clip) return nullptr;
    // In one stamp: a listener (the take's log) learns the sample the sound starts on.
    const engine::AudioStamp stamp;
    engine::AudioSource* used = PlaySingleFrom(0, clip, pitch, loop, volume);
    if (used) {
        const auto sources = Effects();
        const int index = int(std::find(sources.begin(), sources.end(), used) - sources.begin());
        OnEffect.Invoke(clip, pitch, volume, index);
    }
    return used;
}

engine::AudioSource* SoundController::PlaySingleFrom(int step, const Clip& clip, float pitch, bool loop, float volume) {
    // With step 3 the search starts at efxSource4; a step of 8 or more goes straight to the ninth.
    // Unset sources are skipped.
    const auto sources = Effects();
    // The first free of sources 1..8 from `step`; when all are busy, the ninth plays anyway.
    for (int i = std::max(0, step); i < 8; ++i)
        if (sources[size_t(i)] && !sources[size_t(i)]->IsPlaying()) {
            Start(*sources[size_t(i)], clip, pitch, loop, volume);
            return sources[size_t(i)];
        }
    if (!sources[8]) return nullptr;
    Start(*sources[8], clip, pitch, loop, volume);
    return sources[8];
}

engine::AudioSource* SoundController::PlaySingleExclusive(const Clip& clip, float pitch, bool loop, float volume) {
    return PlaySingleExclusiveFrom(0, clip, pitch, loop, volume);
}

engine::AudioSource* SoundController::PlaySingleExclusiveFrom(int step, const Clip& clip, float pitch, bool loop,
                                                             float volume) {
    const auto sources = Exclusives();
    for (int i = std::max(0, step); i < 5; ++i) {
        if (!GlobalController::IsSoundOn || !clip) return nullptr;
        engine::AudioSource* s = sources[size_t(i)];
        if (!s) continue;
        // A looping clip already held by a source met on the way is not started again, and the
        // caller gets null.
        if (s->Clip() == clip && loop) return nullptr;
        // The last source, index 4, is taken even while it plays, so a new sound replaces what it
        // had.
        if (s->IsPlaying() && i != 4) continue;
        s->SetClip(clip);
        s->SetVolume(volume);
        s->SetPitch(pitch);
        s->SetLoop(loop);
        s->Play();
        return s;
    }
    return nullptr;
}

void SoundController::StopLoopSound(const Clip& clip) {
    if (!efxSource1) return;
    for (engine::AudioSource* s : Effects())
        if (s && s->Clip() == clip) {
            // Clears only the loop flag, without a Stop, and only on the first source that holds
            // the clip.
            s->SetLoop(false);
            return;
        }
}

void SoundController::PlayMusic(const Clip& clip, bool loop) {
    engine::AudioSource* m = musicSource.Get();
    if (!m) return;
    // The music still starts with sound off, at volume 0, so Unmute can make it heard without
    // starting it.
    if (!GlobalController::IsSoundOn) m->SetVolume(0);
    m->SetClip(clip);
    m->SetLoop(loop);
    m->Play();
}

void SoundController::StopMusic() {
    engine::AudioSource* m = musicSource.Get();
    if (!m) return;
    stoppedMusic = m->Clip();
    m->Stop();
}

void SoundController::ReplayMusic() {
    engine::AudioSource* m = musicSource.Get();
    if (!m || !stoppedMusic) return;
    m->SetClip(stoppedMusic);
    m->Play();
}

void SoundController::Mute() { if (auto* m = musicSource.Get()) m->SetVolume(0); }
void SoundController::Unmute() { if (auto* m = musicSource.Get()) m->SetVolume(1); }

void SoundController::FadeMusic(float to, float duration, bool revertOrigin, float from) {
    engine::AudioSource* m = musicSource.Get();
    if (!m) return;
    // A negative from keeps the current volume. The start volume is read after this, so with from
    // = 0.5 revertOrigin goes back to 0.5, not to the volume before the call.
    if (from >= 0) m->SetVolume(from);
    const float startVolume = m->Volume();
    // The callbacks run later, so they hold refs and check them: the source or the controller may
    // be gone by then.
    SourceRef music = musicSource;
    engine::Ref<SoundController> self = this;
    GetEngine().Tweens()
        .Value(GetObject(), startVolume, to, duration, [music](float v) { if (music) music->SetVolume(v); })
        .OnComplete([self, music, to, revertOrigin, startVolume] {
            if (!self || !music) return;
            // Stopped before the volume goes back up, so a fade to 0 does not end in a burst at
            // the old volume.
            if (to == 0) self->StopMusic();
            if (revertOrigin) music->SetVolume(startVolume);
        });
}

void SoundController::StopAllSounds() { for (auto* s : Effects()) if (s) s->Stop(); }
void SoundController::PauseSounds() { for (auto* s : Effects()) if (s) s->Pause(); }
void SoundController::UnpauseSounds() { for (auto* s : Effects()) if (s) s->UnPause(); }

void SoundController::ListFields(engine::FieldVisitor& f) {
    f.Ref("musicSource", musicSource);
    f.Value("lowPitchRange", lowPitchRange);
    f.Value("highPitchRange", highPitchRange);
    f.Value("StoppedMusic", stoppedMusic ? stoppedMusic->Name() : std::string());
    f.Value("SfxButton", SfxButton ? SfxButton->Name() : std::string());
    f.Ref("efxSource1", efxSource1);
    f.Ref("efxSource2", efxSource2);
    f.Ref("efxSource3", efxSource3);
    f.Ref("efxSource4", efxSource4);
    f.Ref("efxSource5", efxSource5);
    f.Ref("efxSource6", efxSource6);
    f.Ref("efxSource7", efxSource7);
    f.Ref("efxSource8", efxSource8);
    f.Ref("efxSource9", efxSource9);
    f.Ref("ExclusiveSource", ExclusiveSource);
    f.Ref("ExclusiveSource1", ExclusiveSource1);
    f.Ref("ExclusiveSource2", ExclusiveSource2);
    f.Ref("ExclusiveSource3", ExclusiveSource3);
    f.Ref("ExclusiveSource4", ExclusiveSource4);
}

}  // namespace game
