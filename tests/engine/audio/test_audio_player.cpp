// One player in an offline system: what it plays, and what it reads back.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestKit.h"

namespace {
using audiotest::Ramp;
// At frame R after a change its ramp is over, so the tests below skip R frames before they expect
// silence or full gain.
constexpr int R = engine::Mixer::kRampFrames;  // gain changes and fades

// A test moves the mix forward with To, then compares the recorded output with the exact samples
// of the clip. The system is offline, so nothing is rendered between two calls of To, and a
// command sent there takes effect on the next frame rendered.
class AudioPlayerTest : public ::testing::Test {
protected:
    audiotest::Recorded rec;
    // Refers into rec, so rec has to be declared first. The player is made from it last and is
    // destroyed before the system.
    engine::AudioSystem& audio = rec.audio;
    std::shared_ptr<const engine::AudioClip> clip = audiotest::MonoClip(1000, Ramp);
    std::shared_ptr<engine::AudioPlayer> player = audio.CreatePlayer();
    void To(int64_t frame) { audio.RenderUntilFrame(frame); }
    // Left channel only. The checked at() throws when a test asks for a frame that has not been
    // rendered yet.
    float At(int64_t frame) const { return rec.left.at(size_t(frame)); }
};

TEST_F(AudioPlayerTest, SettingsReadBackAtOnceAndPlayStartsAtTheNextSample) {
    To(300);
    player->SetClip(clip);
    player->SetVolume(0.5f);
    player->SetPitch(1.0f);
    player->SetLoop(true);
    player->Play();
    // Before the mixer has seen anything.
    EXPECT_EQ(player->Clip(), clip);
    EXPECT_EQ(player->Volume(), 0.5f);
    EXPECT_TRUE(player->IsLooping());
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(player->PositionSamples(), 0);
    To(400);
    EXPECT_EQ(At(299), 0.0f);
    // Frame 300 already plays Ramp(0) at half volume: a volume set before the start applies in
    // full from the first sample, with no ramp up to it.
    for (int i = 300; i < 400; ++i) ASSERT_EQ(At(i), Ramp(i - 300) * 0.5f) << i;
    EXPECT_EQ(player->PositionSamples(), 100);
}

TEST_F(AudioPlayerTest, SettingsAreClampedAndBadNumbersRefused) {
    engine::LogCapture log;
    player->SetVolume(3.0f);
    EXPECT_EQ(player->Volume(), 1.0f);
    player->SetVolume(-1.0f);
    EXPECT_EQ(player->Volume(), 0.0f);
    // NaN can't be clamped to either end, so it is refused and the 0 set before it stays.
    player->SetVolume(NAN);
    EXPECT_EQ(player->Volume(), 0.0f);
    player->SetPitch(100.0f);
    EXPECT_EQ(player->Pitch(), engine::AudioPlayer::kMaxPitch);
    player->SetPitch(INFINITY);
    EXPECT_EQ(player->Pitch(), engine::AudioPlayer::kMaxPitch);
    // One warning for NaN and one for INFINITY. The finite values out of range are clamped without
    // a word.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u);
}

TEST_F(AudioPlayerTest, NonLoopingClipStopsItselfAtItsEnd) {
    player->SetClip(clip);
    player->Play();
    // Frames 0 to 998 are out, so the clip's last sample is still to come and the player counts as
    // playing.
    To(999);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(player->PositionSamples(), 999);
    To(1500);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->PositionSamples(), 0);
    EXPECT_EQ(At(999), Ramp(999));
    for (int i = 1000; i < 1500; ++i) ASSERT_EQ(At(i), 0.0f);
    EXPECT_EQ(audio.Stats().voices, 0);
}

TEST_F(AudioPlayerTest, LoopWrapsWithoutGapAndLoopOffEndsAfterThePass) {
    player->SetClip(clip);
    player->SetLoop(true);
    player->Play();
    To(2500);
    for (int i = 0; i < 2500; ++i) ASSERT_EQ(At(i), Ramp(i % 1000)) << i;
    EXPECT_EQ(player->PositionSamples(), 500);
    // Frame 2500 is 500 samples into the third pass. That pass is still played out, so the last
    // sample is heard at frame 2999 and silence starts at 3000.
    player->SetLoop(false);
    To(4000);
    EXPECT_EQ(At(2999), Ramp(999));
    EXPECT_EQ(At(3000), 0.0f);
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(AudioPlayerTest, MuteKeepsAdvancingSilently) {
    player->SetClip(clip);
    player->SetLoop(true);
    player->Play();
    To(100);
    player->SetMute(true);
    EXPECT_TRUE(player->IsMuted());
    To(650);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(player->PositionSamples(), 650);
    player->SetMute(false);
    To(1000);
    // Mute and unmute each ramp over 5 ms.
    for (int i = 100 + R; i < 650; ++i) ASSERT_EQ(At(i), 0.0f);
    // The ramp's first frame already has gain 1/R, not 0, and its last, 650 + R - 1, has full
    // gain. The tolerance takes up rounding in the gain.
    for (int i = 650; i < 650 + R; ++i) ASSERT_NEAR(At(i), Ramp(i) * float(i - 650 + 1) / R, 1e-7f);
    for (int i = 650 + R; i < 1000; ++i) ASSERT_EQ(At(i), Ramp(i)) << "back in place at " << i;
}

TEST_F(AudioPlayerTest, PauseHoldsThePositionAndResumeGoesOnFromIt) {
    player->SetClip(clip);
    player->Play();
    To(200);
    player->Pause();
    EXPECT_TRUE(player->IsPaused());
    EXPECT_FALSE(player->IsPlaying());
    To(700);
    // The position holds where Pause was called; the frames heard during the fade are not counted.
    EXPECT_EQ(player->PositionSamples(), 200);
    player->Resume();
    EXPECT_TRUE(player->IsPlaying());
    To(800);
    for (int i = 200 + R; i < 700; ++i) ASSERT_EQ(At(i), 0.0f);  // a pause fades out
    // Resume comes back at full gain with no fade in: frame 700 plays Ramp(200), the sample the
    // pause held.
    for (int i = 700; i < 800; ++i) ASSERT_EQ(At(i), Ramp(i - 500)) << i;
}

TEST_F(AudioPlayerTest, StopRewindsAndPlayAlwaysStartsFromTheStart) {
    player->SetClip(clip);
    player->Play();
    To(300);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->PositionSamples(), 0);
    To(600);
    player->Play();
    To(700);
    for (int i = 300 + R; i < 600; ++i) ASSERT_EQ(At(i), 0.0f);  // the stopped pass faded out
    EXPECT_EQ(At(600), Ramp(0));
    // Play while playing restarts too; the old pass fades under the new start.
    player->Play();
    To(701);
    // The old pass began at frame 600 and has reached sample 100. A fade out starts from full
    // gain, so its first frame adds Ramp(100) whole to the new pass's Ramp(0).
    EXPECT_EQ(At(700), Ramp(0) + Ramp(100));
}

TEST_F(AudioPlayerTest, PitchResamplesByLinearInterpolation) {
    player->SetClip(clip);
    player->SetPitch(2.0f);
    player->Play();
    To(100);
    // Steps of two land on whole samples, so nothing is interpolated and the match is exact.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(At(i), Ramp(2 * i)) << i;
    EXPECT_EQ(player->PositionSamples(), 200);
    player->SetPitch(0.5f);
    To(200);
    for (int i = 100; i < 200; ++i) {
        // The new pitch counts from frame 100, where the position is 200. Frame 101 is at 200.5,
        // halfway between Ramp(200) and Ramp(201).
        const double pos = 200 + (i - 100) * 0.5;
        const int64_t k = int64_t(pos);
        const float expected = Ramp(k) + (Ramp(k + 1) - Ramp(k)) * float(pos - double(k));
        ASSERT_FLOAT_EQ(At(i), expected) << i;
    }
    // At pitch 2 the one-second clip lasts half as long.
    player->SetPitch(2.0f);
    // The position is 250 at frame 200. The 750 samples left take 375 frames at pitch 2, so the
    // clip is over by frame 575.
    To(600);
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(AudioPlayerTest, PositionInSecondsAndSamples) {
    const auto second = audiotest::MonoClip(48000, Ramp);
    player->SetClip(second);
    player->SetPosition(0.25);  // stopped: kept, read back
    EXPECT_EQ(player->PositionSamples(), 12000);
    player->Play();
    To(10);
    player->SetPosition(0.5);
    EXPECT_EQ(player->PositionSamples(), 24000);
    EXPECT_DOUBLE_EQ(player->Position(), 0.5);
    To(20);
    // A seek while playing jumps: the old place is not faded under the new one, or these sums
    // would differ.
    for (int i = 10; i < 20; ++i) ASSERT_EQ(At(i), Ramp(24000 + i - 10));
    player->SetPositionSamples(100);
    EXPECT_DOUBLE_EQ(player->Position(), 100.0 / 48000);
    To(30);
    EXPECT_EQ(At(20), Ramp(100));
    EXPECT_EQ(player->PositionSamples(), 110);
    // 5 s would be sample 240000; it is held to the clip's length, 48000, and reads back before
    // the mixer has run.
    player->SetPosition(5.0);  // past the end: clamped, and the one-shot ends
    EXPECT_EQ(player->PositionSamples(), 48000);
    To(40);
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(AudioPlayerTest, NewClipStopsThePlayerAndNoClipMeansNoPlay) {
    player->Play();
    EXPECT_FALSE(player->IsPlaying());
    player->SetClip(clip);
    player->Play();
    To(100);
    // The new clip is a constant 0.5, so it would show in the silence checked below if it started
    // by itself.
    player->SetClip(audiotest::MonoClip(10, [](int64_t) { return 0.5f; }));
    EXPECT_FALSE(player->IsPlaying());
    To(600);
    for (int i = 100 + R; i < 600; ++i) ASSERT_EQ(At(i), 0.0f);
}

TEST_F(AudioPlayerTest, ReleasedClipStaysAliveUntilTheMixerLetsGo) {
    std::weak_ptr<const engine::AudioClip> watch = clip;
    player->SetClip(clip);
    player->SetLoop(true);
    player->Play();
    // Drops the fixture's own reference. From here only the player and its voice can keep the clip
    // alive.
    clip.reset();
    To(100);
    player.reset();  // the voice still holds the clip until its Release is applied and its fade is over
    EXPECT_FALSE(watch.expired());
    // Renders up to frame 200, inside the fade that began at 100; the next Update, up to 400, is
    // past its end. Both checks depend on R being more than 100 and no more than 300 frames.
    audio.Update(200.0 / 48000);
    EXPECT_FALSE(watch.expired());
    EXPECT_GT(At(199), 0.0f);
    audio.Update(400.0 / 48000);
    EXPECT_TRUE(watch.expired());
    for (int i = 100; i < 100 + R; ++i) ASSERT_NEAR(At(i), Ramp(i) * float(R - (i - 100)) / R, 1e-7f);
    for (int i = 100 + R; i < 400; ++i) ASSERT_EQ(At(i), 0.0f);
}

TEST(AudioPlayerPoolTest, UsedUpPoolGivesSilentPlayerAndFreedVoicesComeBack) {
    audiotest::Recorded rec({.maxPlayers = 1});
    auto clip = audiotest::MonoClip(100, Ramp);
    auto first = rec.audio.CreatePlayer();
    {
        engine::LogCapture log;
        // With the single voice taken, this is still a usable object, not null: its calls are
        // accepted and nothing is heard.
        auto extra = rec.audio.CreatePlayer();
        EXPECT_TRUE(log.Contains("players are in use"));
        extra->SetClip(clip);
        extra->Play();
        rec.audio.RenderUntilFrame(50);
        for (float v : rec.left) ASSERT_EQ(v, 0.0f);
    }
    first.reset();
    // The voice comes back only once the mixer has run after the reset, so a player is asked for
    // after this Update. It renders 60 frames, which is why the new player starts at frame 60.
    rec.audio.Update(60.0 / 48000);
    auto again = rec.audio.CreatePlayer();
    again->SetClip(clip);
    again->Play();
    rec.audio.RenderUntilFrame(70);
    EXPECT_EQ(rec.left.at(60), Ramp(0));
}

}  // namespace
