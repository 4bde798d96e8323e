// The facade: clip cache, stats, recording, devices.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioRecorder.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestKit.h"

namespace {
using audiotest::Ramp;
using audiotest::TempDir;

TEST(AudioSystemTest, LoadClipSharesOneDecodeAndFailsCleanly) {
    TempDir dir;
    const std::string path = dir.File("kick.wav");
    ASSERT_TRUE(audiotest::WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, std::vector<float>(100, 0.5f)));
    engine::AudioSystem audio;
    const auto a = audio.LoadClip(path);
    ASSERT_TRUE(a);
    EXPECT_EQ(audio.LoadClip(path), a);
    engine::LogCapture log;
    EXPECT_FALSE(audio.LoadClip(dir.File("nope.wav")));
    EXPECT_TRUE(log.Contains(dir.File("nope.wav")));
}

TEST(AudioSystemTest, OfflineRendersExactlyTheSamplesOfEachFrame) {
    engine::AudioSystem audio;
    EXPECT_EQ(audio.Device(), engine::AudioConfig::Offline);
    auto player = audio.CreatePlayer();
    player->SetClip(audiotest::MonoClip(48000, Ramp));
    player->SetLoop(true);
    player->Play();
    for (int f = 1; f <= 7; ++f) {
        audio.Update(f / 60.0);
        EXPECT_EQ(audio.Stats().framesRendered, std::llround(f / 60.0 * 48000));
    }
    audio.Update(0.01);  // time never runs backwards
    const engine::AudioStats stats = audio.Stats();
    EXPECT_EQ(stats.framesRendered, 5600);
    EXPECT_EQ(stats.rate, 48000);
    EXPECT_EQ(stats.latencyFrames, audio.LatencyFrames());
    EXPECT_EQ(stats.voices, 1);
    EXPECT_DOUBLE_EQ(audio.ClockSeconds(), 5600.0 / 48000);
}

TEST(AudioSystemTest, LatencyIsOneConstantWithinFiftyMillisecondsUnlessAsked) {
    EXPECT_LE(engine::AudioSystem().LatencyFrames(), 2400);
    EXPECT_GT(engine::AudioSystem().LatencyFrames(), 800);  // a 60 Hz frame is never late
    EXPECT_EQ(engine::AudioSystem({.latencyFrames = 0}).LatencyFrames(), 0);
    EXPECT_EQ(engine::AudioSystem({.bufferFrames = 4096}).LatencyFrames(), 2400);
}

TEST(AudioSystemTest, RecordingTeesTheMixFromTheMomentItStarts) {
    TempDir dir;
    audiotest::Recorded rec;
    auto player = rec.audio.CreatePlayer();
    player->SetClip(audiotest::MonoClip(1000, Ramp));
    player->SetLoop(true);
    player->Play();
    rec.audio.Update(0.01);
    const std::string path = dir.File("take.wav");
    ASSERT_TRUE(rec.audio.StartRecording(path));
    EXPECT_TRUE(rec.audio.IsRecording());
    rec.audio.Update(0.05);
    rec.audio.StopRecording();
    rec.audio.Update(0.06);
    EXPECT_EQ(rec.audio.RecordingFirstFrame(), 480);

    SF_INFO info;
    const auto samples = audiotest::ReadSound(path, info);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_EQ(info.frames, 2400 - 480);
    for (int i = 0; i < info.frames; ++i) {
        ASSERT_EQ(samples[size_t(2 * i)], rec.left[size_t(480 + i)]) << i;
        ASSERT_EQ(samples[size_t(2 * i + 1)], rec.right[size_t(480 + i)]) << i;
    }
}

TEST(AudioSystemTest, UnwritableRecordingIsRefusedWithTheFileNamed) {
    engine::AudioSystem audio;
    engine::LogCapture log;
    EXPECT_FALSE(audio.StartRecording("/nonexistent-folder/take.wav"));
    EXPECT_FALSE(audio.IsRecording());
    EXPECT_TRUE(log.Contains("/nonexistent-folder/take.wav"));
}

// Sets an environment variable for the life of a test.
struct EnvVar {
    EnvVar(const char* n, const char* value) : name(n) {
        if (const char* old = std::getenv(n)) saved = old, had = true;
        setenv(n, value, 1);
    }
    ~EnvVar() { had ? (void)setenv(name, saved.c_str(), 1) : (void)unsetenv(name); }
    const char* name;
    std::string saved;
    bool had = false;
};

TEST(AudioSystemTest, NoAudioDeviceWarnsAndGoesOnSilent) {
    EnvVar driver("SDL_AUDIODRIVER", "no-such-driver");
    engine::LogCapture log;
    engine::AudioSystem audio({.device = engine::AudioConfig::Sdl});
    EXPECT_EQ(audio.Device(), engine::AudioConfig::None);
    EXPECT_TRUE(log.Contains("goes on silent"));
    // The mix still advances, so one-shots end.
    auto player = audio.CreatePlayer();
    player->SetClip(audiotest::MonoClip(100, Ramp));
    player->Play();
    audio.Update(0.01);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(audio.Stats().framesRendered, 480);
}

TEST(AudioSystemTest, SdlDeviceOpensWithTheDummyDriver) {
    EnvVar driver("SDL_AUDIODRIVER", "dummy");
    engine::AudioSystem audio({.device = engine::AudioConfig::Sdl, .bufferFrames = 256});
    ASSERT_EQ(audio.Device(), engine::AudioConfig::Sdl);
    EXPECT_EQ(audio.BufferFrames(), 256);
    EXPECT_EQ(audio.LatencyFrames(), 256 + 1280);
    const double a = audio.ClockSeconds();
    EXPECT_GE(audio.ClockSeconds(), a);
}

TEST(AudioRecorderTest, ThreadedBlocksReachTheFileAndStaleOnesDoNot) {
    TempDir dir;
    engine::AudioRecorder recorder(true);
    std::vector<float> block(2 * 256);
    for (size_t i = 0; i < block.size(); ++i) block[i] = Ramp(int64_t(i));
    recorder.Capture(block.data(), 256, 0);  // not recording: ignored
    ASSERT_TRUE(recorder.Start(dir.File("a.wav")));
    recorder.Capture(block.data(), 256, 256);
    recorder.Capture(block.data(), 256, 512);
    recorder.Drain();
    recorder.Capture(block.data(), 256, 768);
    recorder.Stop();  // writes what is left
    recorder.Capture(block.data(), 256, 1024);  // after the stop: never written
    ASSERT_TRUE(recorder.Start(dir.File("b.wav")));
    recorder.Capture(block.data(), 128, 2048);
    recorder.Stop();

    SF_INFO info;
    auto a = audiotest::ReadSound(dir.File("a.wav"), info);
    EXPECT_EQ(info.frames, 768);
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], block[i % block.size()]);
    audiotest::ReadSound(dir.File("b.wav"), info);
    EXPECT_EQ(info.frames, 128);
}

TEST(AudioRecorderTest, FullRingDropsWholeBlocksAndSaysSo) {
    TempDir dir;
    engine::AudioRecorder recorder(true);
    ASSERT_TRUE(recorder.Start(dir.File("long.wav")));
    std::vector<float> block(2 * 4800, 0.25f);
    for (int i = 0; i < 60; ++i) recorder.Capture(block.data(), 4800, int64_t(i) * 4800);  // 6 s without a drain
    engine::LogCapture log;
    recorder.Drain();
    EXPECT_TRUE(log.Contains("frames were lost"));
    const int64_t written = recorder.FramesWritten();
    EXPECT_EQ(written % 4800, 0);
    EXPECT_GE(written, 4 * 48000 - 4800);
    recorder.Stop();
}

}  // namespace
