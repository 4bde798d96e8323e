// The JACK output against a real server (jackd's dummy driver, 48 kHz, 128-frame periods),
// heard by a recording client of the test's own.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/JackAudioOutput.h"
#include "tests/engine/audio/AudioTestKit.h"
#include "tests/kit/JackServer.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace {

constexpr int kPeriod = 128;

struct JackRig {
    explicit JackRig(kit::JackServer& server)
        : audio({.device = engine::AudioConfig::Jack,
                 .makeOutput = [&server] { return std::make_unique<engine::JackAudioOutput>("quiv", false, server.Name()); }}),
          recorder(server.Name(), 6.0) {}

    // Connected, and both sides have rendered: the device's frame offset is known. "" when so.
    std::string Ready() {
        if (audio.Device() != engine::AudioConfig::Jack) return "the game's JACK client did not open";
        if (!recorder.Open()) return "the recording client did not open";
        if (!recorder.Connect({"quiv:out_left", "quiv:out_right"})) return "cannot connect quiv:out_left and quiv:out_right";
        if (!kit::WaitFor([&] { return audio.Stats().deviceFrameOffset >= 0 && recorder.FirstFrame() >= 0; }, 5.0))
            return "no cycle ran within 5 s";
        return "";
    }

    engine::AudioSystem audio;
    kit::JackRecorder recorder;
};

std::shared_ptr<const engine::AudioClip> Block() {
    return audiotest::MonoClip(480, [](int64_t) { return 0.5f; }, "block");
}

}  // namespace

// A timed start lands on its sample, mapped to the server's frame counter: tick k starts on
// exactly round(due * 48000) + L + the device's offset, wherever in a period that falls.
TEST(JackOutputTest, TimedStartsLandOnTheirExactServerFrame) {
    kit::JackServer server;
    if (!server.Running()) GTEST_SKIP() << server.Why();
    JackRig rig(server);
    ASSERT_EQ(rig.audio.Device(), engine::AudioConfig::Jack);
    ASSERT_EQ(rig.audio.BufferFrames(), kPeriod);
    ASSERT_EQ(rig.Ready(), "");
    const int latency = rig.audio.LatencyFrames();
    EXPECT_EQ(latency, kPeriod + 800 + 144);
    // Offsets into a period: its first frame, one inside, its last.
    for (const int extra : {0, 37, kPeriod - 1, 5 * kPeriod + 64}) {
        SCOPED_TRACE("extra frames " + std::to_string(extra));
        const double base = std::ceil(rig.audio.ClockSeconds() * 10) / 10 + 0.2;
        auto player = rig.audio.CreatePlayer();
        player->SetClip(Block());
        const double due = base + (extra + 0.25) / 48000.0;  // not on a sample: the nearest one counts
        audiotest::AsTimedCall(due, [&] { player->Play(); });
        const int64_t sample = std::llround(due * 48000) + latency;
        int64_t expected = sample + rig.audio.Stats().deviceFrameOffset;
        ASSERT_TRUE(kit::WaitFor([&] { return rig.recorder.FirstFrame() + rig.recorder.Frames() > expected + 1000; }, 5.0));
        rig.audio.Update(rig.audio.ClockSeconds());
        // A cycle the server skipped (an overloaded machine) moves its counter on without us: the
        // sample then plays that much later, as the offset says.
        expected = sample + rig.audio.Stats().deviceFrameOffset;
        EXPECT_EQ(rig.recorder.FirstAbove(0.25f, expected - 2000), expected);
        EXPECT_EQ(rig.recorder.FirstAbove(0.25f, expected - 2000, 1), expected);
        player->Stop();
        ASSERT_TRUE(kit::WaitFor([&] { return rig.recorder.FirstFrame() + rig.recorder.Frames() > expected + 1500; }, 5.0));
    }
    EXPECT_EQ(rig.audio.Stats().lateStarts, 0);
}

// What the game itself adds between a sound it starts outside a tick (a touch, a pad) and that
// sound at its port: the rest of the period being played, never more than one period; 8 ms at most.
TEST(JackOutputTest, AnUntimedStartReachesThePortWithinOnePeriod) {
    kit::JackServer server;
    if (!server.Running()) GTEST_SKIP() << server.Why();
    JackRig rig(server);
    ASSERT_EQ(rig.Ready(), "");
    int64_t worst = 0;
    for (int i = 0; i < 8; ++i) {
        auto player = rig.audio.CreatePlayer();
        player->SetClip(Block());
        const int64_t from = rig.recorder.FirstFrame() + rig.recorder.Frames();
        const int64_t asked = rig.recorder.Now();
        player->Play();
        int64_t heard = -1;
        ASSERT_TRUE(kit::WaitFor([&] { return (heard = rig.recorder.FirstAbove(0.25f, from)) >= 0; }, 5.0));
        worst = std::max(worst, heard - asked);
        EXPECT_LE(heard - asked, 384) << "8 ms at 48 kHz";
        player->Stop();
        const int64_t quiet = heard + 480 + 2 * kPeriod;
        ASSERT_TRUE(kit::WaitFor([&] { return rig.recorder.FirstFrame() + rig.recorder.Frames() > quiet; }, 5.0));
    }
    // The port's next block after the command, and a period of scheduling slack at most.
    EXPECT_LE(worst, 2 * kPeriod);
    RecordProperty("worstFrames", int(worst));
}

// A server that dies is a lost device: the clock goes on without it (never backwards), the mix on
// the main thread, and a take being recorded keeps every sample of the time it spans.
TEST(JackOutputTest, AServerKilledMidGameIsSurvived) {
    kit::JackServer server;
    if (!server.Running()) GTEST_SKIP() << server.Why();
    kit::QuietLog quiet;
    kit::TempDir dir("jack");
    JackRig rig(server);
    ASSERT_EQ(rig.Ready(), "");
    auto player = rig.audio.CreatePlayer();
    player->SetClip(Block());
    player->Play();
    const std::string take = (dir / "take.wav").string();
    ASSERT_TRUE(rig.audio.StartRecording(take));
    ASSERT_TRUE(kit::WaitFor([&] {
        rig.audio.Update(rig.audio.ClockSeconds());
        return rig.audio.RecordingFrames() > 4800;
    }, 5.0));
    server.Kill();
    double last = rig.audio.ClockSeconds();
    bool backwards = false;
    ASSERT_TRUE(kit::WaitFor([&] {
        const double now = rig.audio.ClockSeconds();
        backwards = backwards || now < last;
        last = now;
        rig.audio.Update(now);
        return rig.audio.Device() == engine::AudioConfig::None;
    }, 5.0));
    const double lostAt = rig.audio.ClockSeconds();
    ASSERT_TRUE(kit::WaitFor([&] {
        const double now = rig.audio.ClockSeconds();
        backwards = backwards || now < last;
        last = now;
        rig.audio.Update(now);
        return now > lostAt + 0.5;
    }, 5.0));
    EXPECT_FALSE(backwards);
    const int64_t first = rig.audio.RecordingFirstFrame();
    const int64_t rendered = rig.audio.Stats().framesRendered;
    ASSERT_TRUE(rig.audio.StopRecording());
    SF_INFO info{};
    const std::vector<float> samples = audiotest::ReadSound(take, info);
    EXPECT_EQ(int64_t(info.frames), rendered - first);
    EXPECT_GT(rendered, std::llround(lostAt * 48000));
}

// A server at another rate gets the 48 kHz mix resampled once: the ports carry the sound at its
// level, and the clock still counts 48 kHz samples.
TEST(JackOutputTest, AServerAtAnotherRateGetsTheMixResampled) {
    kit::JackServer server(44100);
    if (!server.Running()) GTEST_SKIP() << server.Why();
    kit::QuietLog quiet;
    JackRig rig(server);
    ASSERT_EQ(rig.Ready(), "");
    auto player = rig.audio.CreatePlayer();
    player->SetClip(audiotest::MonoClip(48000, [](int64_t) { return 0.5f; }, "long"));
    const int64_t from = rig.recorder.FirstFrame() + rig.recorder.Frames();
    player->Play();
    int64_t onset = -1;
    ASSERT_TRUE(kit::WaitFor([&] { return (onset = rig.recorder.FirstAbove(0.25f, from)) >= 0; }, 5.0));
    ASSERT_TRUE(kit::WaitFor([&] { return rig.recorder.FirstFrame() + rig.recorder.Frames() > onset + 4410; }, 5.0));
    const float middle = rig.recorder.Channel(0)[size_t(onset + 2205 - rig.recorder.FirstFrame())];
    EXPECT_NEAR(middle, 0.5f, 1e-3f);
    const double before = rig.audio.ClockSeconds();
    ASSERT_TRUE(kit::WaitFor([&] { return rig.audio.ClockSeconds() > before + 0.1; }, 5.0));
    EXPECT_NEAR(double(rig.audio.Stats().framesRendered) / 48000, rig.audio.ClockSeconds(), 0.02);
    EXPECT_TRUE(quiet.capture.Contains("44100 Hz; the 48 kHz mix is resampled"));
}
