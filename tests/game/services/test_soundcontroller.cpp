// The sound service on offline audio: effect and exclusive source searches, loops, music and fades.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "game/services/GlobalController.h"
#include "game/services/SoundController.h"

namespace {
using game::Clip;
using game::GlobalController;
using game::SoundController;

// Drives the sound service without a device: clips are built from constant samples, and audio time
// moves only when the engine steps a frame. SetUp wires nine effect sources, five exclusive ones
// and one for music into the service's slots, in the order the tests expect it to search them.
// Tests then start clips, advance the clock and read the sources directly. The sound switch and
// the current audio system are shared by the whole process, so TearDown puts both back.
Clip Tone(const std::string& name, double seconds) {
    // The sample count is seconds times 48000, so 0.05 s gives 2400 samples.
    return engine::AudioClip::FromSamples(name, 1, std::vector<float>(size_t(seconds * 48000), 0.1f));
}

class SoundControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Points at a fixture member, so TearDown has to clear it before the fixture goes.
        engine::SetCurrentAudio(&audio);
        GlobalController::IsSoundOn = true;
        engine::Object& root = e.CreateObject("Sound");
        sound = &root.AddComponent<SoundController>();
        for (int i = 0; i < 9; ++i) efx.push_back(&e.CreateObject("efx" + std::to_string(i + 1), &root).AddComponent<engine::AudioSource>());
        for (int i = 0; i < 5; ++i) excl.push_back(&e.CreateObject("ex" + std::to_string(i), &root).AddComponent<engine::AudioSource>());
        music = &e.CreateObject("music", &root).AddComponent<engine::AudioSource>();
        game::SourceRef* slots[] = {&sound->efxSource1, &sound->efxSource2, &sound->efxSource3, &sound->efxSource4, &sound->efxSource5,
                                    &sound->efxSource6, &sound->efxSource7, &sound->efxSource8, &sound->efxSource9};
        for (int i = 0; i < 9; ++i) *slots[i] = efx[size_t(i)];
        // The first exclusive slot has no number, so excl[0] is ExclusiveSource and excl[1] is
        // ExclusiveSource1.
        game::SourceRef* ex[] = {&sound->ExclusiveSource, &sound->ExclusiveSource1, &sound->ExclusiveSource2,
                                 &sound->ExclusiveSource3, &sound->ExclusiveSource4};
        for (int i = 0; i < 5; ++i) *ex[i] = excl[size_t(i)];
        sound->musicSource = music;
        // Runs at the end of each frame. Clips started with no frame between them are therefore
        // all still playing.
        e.AddSystem(engine::Engine::Phase::FrameEnd, [this] { audio.Update(e.GetClock().UnscaledTime()); });
    }
    void TearDown() override {
        engine::SetCurrentAudio(nullptr);
        GlobalController::IsSoundOn = false;
    }
    // Gives the slot number, 1 to 9, as in the efxSource names; 0 means null or a source that is
    // not an effect source.
    int IndexOf(engine::AudioSource* s) const {
        for (size_t i = 0; i < efx.size(); ++i) if (efx[i] == s) return int(i) + 1;
        return 0;
    }

    // Declared before the engine, so it is destroyed after the engine and the sources in it.
    engine::AudioSystem audio{engine::AudioConfig{}};
    engine::Engine e;
    SoundController* sound = nullptr;
    std::vector<engine::AudioSource*> efx, excl;
    engine::AudioSource* music = nullptr;
};

TEST_F(SoundControllerTest, SoundOffPlaysNoEffectButMusicStartsSilent) {
    GlobalController::IsSoundOn = false;
    const Clip c = Tone("c", 1);
    EXPECT_EQ(sound->PlaySingle(c), nullptr);
    EXPECT_EQ(sound->PlaySingleExclusive(c), nullptr);
    sound->PlayMusic(c);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->Volume(), 0);
    for (auto* s : efx) EXPECT_FALSE(s->IsPlaying());
}

TEST_F(SoundControllerTest, TenEffectsFillOneToEightThenTheNinthIsReused) {
    std::vector<Clip> clips;
    for (int i = 0; i < 10; ++i) clips.push_back(Tone("c" + std::to_string(i), 5));
    std::vector<int> used;
    for (auto& c : clips) used.push_back(IndexOf(sound->PlaySingle(c)));
    // Clips 0 to 7 take sources 1 to 8 and clip 8 takes the ninth. Clip 9 finds none free and
    // replaces clip 8 there.
    EXPECT_EQ(used, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 9}));
    EXPECT_EQ(efx[8]->Clip(), clips[9]);
    EXPECT_EQ(sound->PlaySingle(nullptr), nullptr);
}

TEST_F(SoundControllerTest, FreedSourceIsTakenAgainOnceItsClipEnds) {
    sound->PlaySingle(Tone("short", 0.05));
    sound->PlaySingle(Tone("long", 5));
    // Past the short clip's 0.05 s but well inside the long one's 5 s, so only source 1 is free.
    e.AdvanceSeconds(0.2);
    EXPECT_EQ(IndexOf(sound->PlaySingle(Tone("next", 1))), 1);
}

TEST_F(SoundControllerTest, ExclusiveRefusesALoopedClipItAlreadyHolds) {
    const Clip c = Tone("loop", 5);
    EXPECT_EQ(sound->PlaySingleExclusive(c, 1, true), excl[0]);
    excl[0]->Stop();
    EXPECT_EQ(sound->PlaySingleExclusive(c, 1, true), nullptr) << "held even when stopped";
    // Playing again makes the first source busy; left stopped, it could be the free one that the
    // next call returns.
    excl[0]->Play();
    EXPECT_EQ(sound->PlaySingleExclusive(c, 1, false), excl[1]) << "not looped: plays again on the next free one";
}

TEST_F(SoundControllerTest, StopLoopSoundClearsOnlyTheFirstHolder) {
    const Clip shared = Tone("shared", 5);
    efx[2]->SetClip(shared);
    efx[2]->SetLoop(true);
    efx[4]->SetClip(shared);
    efx[4]->SetLoop(true);
    sound->StopLoopSound(shared);
    EXPECT_FALSE(efx[2]->Loop());
    EXPECT_TRUE(efx[4]->Loop());
}

TEST_F(SoundControllerTest, FadeOutStopsTheMusicAndRestoresItsVolume) {
    const Clip song = Tone("song", 10);
    sound->PlayMusic(song);
    // Set after PlayMusic, which writes the volume itself. A value other than 1 tells a restored
    // volume from a reset one.
    music->SetVolume(0.8f);
    sound->FadeMusic(0, 1);
    e.AdvanceSeconds(0.5);
    // Halfway through a one-second fade from 0.8 to 0 the volume is 0.4. One frame moves it by
    // about 0.013, so the tolerance covers two.
    EXPECT_NEAR(music->Volume(), 0.4, 0.03);
    e.AdvanceSeconds(0.6);
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(sound->StoppedMusic(), song);
    EXPECT_FLOAT_EQ(music->Volume(), 0.8f);
    sound->ReplayMusic();
    EXPECT_TRUE(music->IsPlaying());
}

TEST_F(SoundControllerTest, FadeToHalfFromFullKeepsPlaying) {
    sound->PlayMusic(Tone("song", 10));
    sound->FadeMusic(0.5f, 2, false, 1);
    // Read before any frame has run: the fade's last argument is the volume it starts from.
    EXPECT_FLOAT_EQ(music->Volume(), 1);
    e.AdvanceSeconds(2.1);
    EXPECT_FLOAT_EQ(music->Volume(), 0.5f);
    EXPECT_TRUE(music->IsPlaying());
}

TEST_F(SoundControllerTest, ReplayBeforeAnyStopDoesNothingAndMuteTouchesOnlyMusic) {
    sound->ReplayMusic();
    EXPECT_FALSE(music->IsPlaying());
    efx[0]->SetVolume(0.7f);
    sound->Mute();
    EXPECT_EQ(music->Volume(), 0);
    EXPECT_FLOAT_EQ(efx[0]->Volume(), 0.7f);
    sound->Unmute();
    EXPECT_EQ(music->Volume(), 1);
}

TEST_F(SoundControllerTest, ASecondServiceRemovesItselfAndTheFirstSurvives) {
    engine::Object& other = e.CreateObject("Sound2");
    other.AddComponent<SoundController>();
    e.Step();
    EXPECT_EQ(SoundController::Instance(), sound);
    EXPECT_EQ(e.FindByPath("Sound2"), nullptr);
    EXPECT_TRUE(sound->GetObject().Survives());
}

}  // namespace
