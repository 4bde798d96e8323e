// Loops in step: starts from timed calls land on due time + L, on the exact sample.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestKit.h"

namespace {
using audiotest::AsTimedCall;
using audiotest::Ramp;
constexpr double kFrame = 1.0 / 60;

int64_t SampleOf(double t) { return std::llround(t * 48000); }

TEST(AudioTimingTest, TwoPlayersStartedInOneTimedCallBeginOnTheSameSample) {
    audiotest::Recorded rec;
    auto a = rec.audio.CreatePlayer();
    auto b = rec.audio.CreatePlayer();
    a->SetClip(audiotest::MonoClip(2000, [](int64_t i) { return i == 0 ? 0.5f : 0.01f; }));
    b->SetClip(audiotest::MonoClip(2000, [](int64_t i) { return i == 0 ? 0.25f : 0.02f; }));
    rec.audio.Update(10 * kFrame);
    const double due = 10 * kFrame - 0.0037;  // the frame runs the call a little after it was due
    AsTimedCall(due, [&] {
        a->Play();
        b->Play();
    });
    for (int f = 11; f <= 14; ++f) rec.audio.Update(f * kFrame);
    const int64_t start = SampleOf(due) + rec.audio.LatencyFrames();
    for (int64_t i = 0; i < start; ++i) ASSERT_EQ(rec.left[size_t(i)], 0.0f) << i;
    EXPECT_EQ(rec.left[size_t(start)], 0.75f);
    EXPECT_EQ(rec.right[size_t(start)], 0.75f);
    EXPECT_EQ(rec.left[size_t(start + 1)], 0.03f);
}

TEST(AudioTimingTest, RepeatingTickStaysOnItsSampleForAnHour) {
    engine::AudioSystem audio;
    const int64_t L = audio.LatencyFrames();
    const double t0 = 0.5, period = 0.5217;  // not a whole number of samples
    // A lone impulse, so every onset is one recognisable sample.
    auto clip = audiotest::MonoClip(64, [](int64_t i) { return i == 0 ? 1.0f : 0.0f; });
    auto player = audio.CreatePlayer();
    player->SetClip(clip);

    std::vector<int64_t> onsets;
    audio.SetTap([&](const float* stereo, int frames, int64_t first) {
        for (int i = 0; i < frames; ++i)
            if (stereo[2 * i] != 0.0f) onsets.push_back(first + i);
    });
    const int frames = 60 * 60 * 60;
    int64_t k = 0;
    for (int f = 1; f <= frames; ++f) {
        const double now = f * kFrame;
        for (double due = t0 + double(k) * period; due <= now; due = t0 + double(++k) * period) {
            AsTimedCall(due, [&] {
                player->Stop();
                player->SetClip(clip);
                player->Play();
            });
        }
        audio.Update(now);
    }
    ASSERT_GT(k, 6000);
    // The ticks of the last frame are still waiting for their sample.
    const int64_t end = audio.Stats().framesRendered;
    int64_t heard = 0;
    while (heard < k && SampleOf(t0 + double(heard) * period) + L < end) ++heard;
    ASSERT_EQ(int64_t(onsets.size()), heard);
    // The rule is exact: each tick on round(due * 48000) + L, the nearest sample, never one either side.
    for (int64_t i = 0; i < heard; ++i) ASSERT_EQ(onsets[size_t(i)], SampleOf(t0 + double(i) * period) + L) << "tick " << i;
}

TEST(AudioTimingTest, ACallRepeatingByWholeFramesStartsSoundsOnItsCountedFrame) {
    audiotest::Recorded rec;
    auto player = rec.audio.CreatePlayer();
    player->SetClip(audiotest::MonoClip(64, [](int64_t i) { return i == 0 ? 1.0f : 0.0f; }));
    // After a day of a 127999-frame period the seconds round to another frame than the count; the count wins.
    const int64_t counted = 2000;
    const double seconds = double(counted) / 48000 + 0.7 / 48000;
    ASSERT_NE(SampleOf(seconds), counted);
    const engine::TimedCallContext call{seconds, seconds, seconds, counted, 48000};
    engine::SetCurrentTimedCall(&call);
    player->Play();
    engine::SetCurrentTimedCall(nullptr);
    rec.audio.Update(0.2);
    const int64_t at = counted + rec.audio.LatencyFrames();
    for (int64_t i = 0; i < int64_t(rec.left.size()); ++i) ASSERT_EQ(rec.left[size_t(i)], i == at ? 1.0f : 0.0f) << i;
}

TEST(AudioTimingTest, LateTickStartsInPhaseWithItsPositionAdvanced) {
    audiotest::Recorded rec;
    const auto clip = audiotest::MonoClip(48000, Ramp);
    auto onTime = rec.audio.CreatePlayer();
    auto late = rec.audio.CreatePlayer();
    onTime->SetClip(clip);
    late->SetClip(clip);
    const int64_t L = rec.audio.LatencyFrames();
    const double due = 1.0;
    engine::LogCapture log;
    AsTimedCall(due, [&] { onTime->Play(); });
    rec.audio.Update(1.0 + 0.1);  // the engine stalled: 100 ms on, past due + L
    AsTimedCall(due, [&] { late->Play(); });
    EXPECT_TRUE(late->IsPlaying());
    rec.audio.Update(1.2);
    rec.audio.Update(1.3);  // the late start is reported by the next frame

    const int64_t start = SampleOf(due) + L, resumed = SampleOf(1.1);
    const int64_t lateness = resumed - start;
    ASSERT_GT(lateness, 0);
    EXPECT_EQ(rec.audio.Stats().lateStarts, 1) << "the start on time is not counted";
    EXPECT_TRUE(log.Contains("a sound started " + std::to_string(lateness) + " frames (" + std::to_string(lateness * 1000 / 48000) + " ms)"));
    EXPECT_EQ(late->PositionSamples(), onTime->PositionSamples());
    for (int64_t n = start; n < resumed; ++n) ASSERT_EQ(rec.left[size_t(n)], Ramp(n - start)) << n;
    // From the sample it could start at, the late player is exactly the on-time one.
    for (int64_t n = resumed; n < SampleOf(1.2); ++n) ASSERT_EQ(rec.left[size_t(n)], 2 * Ramp(n - start)) << n;
}

TEST(AudioTimingTest, LoopRestartedByEachTickStartsOnItsSampleOverTheFadeOfTheCutPass) {
    for (const int64_t length : {int64_t(30000), int64_t(9000)}) {  // longer than the period, and wrapping within it
        SCOPED_TRACE(length);
        audiotest::Recorded rec;
        const auto verseA = audiotest::MonoClip(length, Ramp);
        const auto verseB = audiotest::MonoClip(length, [](int64_t i) { return -Ramp(i); });
        auto player = rec.audio.CreatePlayer();
        player->SetLoop(true);
        const int64_t L = rec.audio.LatencyFrames();
        const double t0 = 0.5, period = 0.5;
        std::vector<int64_t> starts;
        int64_t k = 0;
        for (int f = 1; f <= 300; ++f) {
            const double now = f * kFrame;
            for (double due = t0 + double(k) * period; due <= now; due = t0 + double(++k) * period) {
                AsTimedCall(due, [&] {
                    player->Stop();
                    player->SetPosition(0);
                    player->SetClip(k % 2 ? verseB : verseA);
                    player->Play();
                });
                starts.push_back(SampleOf(due) + L);
            }
            rec.audio.Update(now);
        }
        size_t tick = 0;
        constexpr int R = engine::Mixer::kRampFrames;
        for (int64_t n = 0; n < int64_t(rec.left.size()); ++n) {
            while (tick < starts.size() && starts[tick] <= n) ++tick;
            float expected = 0.0f;
            if (tick > 0) {
                const float v = Ramp((n - starts[tick - 1]) % length);
                expected = (tick - 1) % 2 ? -v : v;
            }
            // The pass cut off by the restart fades out under the new one's start.
            if (tick > 1 && n - starts[tick - 1] < R) {
                const float v = Ramp((n - starts[tick - 2]) % length) * float(R - (n - starts[tick - 1])) / R;
                expected += (tick - 2) % 2 ? -v : v;
            }
            ASSERT_NEAR(rec.left[size_t(n)], expected, 1e-6f) << "sample " << n;
        }
    }
}

TEST(AudioTimingTest, SoundOutsideTimedCallsStartsAtTheNextSampleRendered) {
    audiotest::Recorded rec;
    auto click = rec.audio.CreatePlayer();
    click->SetClip(audiotest::MonoClip(10, [](int64_t) { return 0.5f; }));
    rec.audio.Update(5 * kFrame);
    click->Play();
    rec.audio.Update(6 * kFrame);
    EXPECT_EQ(rec.left[size_t(SampleOf(5 * kFrame)) - 1], 0.0f);
    EXPECT_EQ(rec.left[size_t(SampleOf(5 * kFrame))], 0.5f);
}

TEST(AudioTimingTest, CommandsOfOnePlayerKeepTheirOrder) {
    // A volume change right after a tick's Play waits for the Play's sample rather than jump ahead of it.
    audiotest::Recorded rec;
    auto player = rec.audio.CreatePlayer();
    player->SetClip(audiotest::MonoClip(4000, [](int64_t) { return 0.5f; }));
    rec.audio.Update(kFrame);
    AsTimedCall(kFrame, [&] { player->Play(); });
    player->SetVolume(0.5f);
    rec.audio.Update(4 * kFrame);
    const size_t start = size_t(SampleOf(kFrame) + rec.audio.LatencyFrames());
    EXPECT_EQ(rec.left[start - 1], 0.0f);
    EXPECT_EQ(rec.left[start], 0.25f);
}

}  // namespace
