// The facade: clip cache, stats, recording, devices.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioRecorder.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MasterBus.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestKit.h"
#include "tests/kit/Env.h"
#include "tests/kit/Process.h"
#include "tests/kit/TempDir.h"

namespace {
using audiotest::Ramp;
using kit::TempDir;

TEST(AudioSystemTest, LoadClipSharesOneDecodeAndFailsCleanly) {
    TempDir dir{"audio"};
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
    TempDir dir{"audio"};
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
    // The float fmt chunk with its size field (18 bytes, no more format bytes), which sox and the
    // other common readers take without a warning (sox warns without it, and about the extensible form).
    const std::string bytes = kit::ReadFile(path);
    ASSERT_GT(bytes.size(), 58u);
    auto u16 = [&](size_t at) { return unsigned(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
    EXPECT_EQ(bytes.substr(12, 4), "fmt ");
    EXPECT_EQ(u16(16), 18u) << "the fmt chunk's length";
    EXPECT_EQ(u16(20), 3u) << "IEEE float";
    EXPECT_EQ(u16(36), 0u) << "the size field, present";
    if (kit::OnPath("sox")) {
        const kit::Ran sox = kit::Run({"sox", path, "-n", "stat"});
        EXPECT_EQ(sox.exitCode, 0);
        EXPECT_EQ(sox.err.find("WARN"), std::string::npos) << sox.err;
    }
}

TEST(AudioSystemTest, UnwritableRecordingIsRefusedWithTheFileNamed) {
    engine::AudioSystem audio;
    engine::LogCapture log;
    EXPECT_FALSE(audio.StartRecording("/nonexistent-folder/take.wav"));
    EXPECT_FALSE(audio.IsRecording());
    EXPECT_TRUE(log.Contains("/nonexistent-folder/take.wav"));
}

TEST(AudioSystemTest, NoAudioDeviceWarnsAndGoesOnSilent) {
    kit::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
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
    kit::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    engine::AudioSystem audio({.device = engine::AudioConfig::Sdl, .bufferFrames = 256});
    ASSERT_EQ(audio.Device(), engine::AudioConfig::Sdl);
    EXPECT_EQ(audio.BufferFrames(), 256);
    EXPECT_EQ(audio.LatencyFrames(), 1200) << "a 256-frame buffer, a 60 Hz frame and 3 ms: 25 ms";
    const double a = audio.ClockSeconds();
    EXPECT_GE(audio.ClockSeconds(), a);
}

// A device the test plays the part of: it calls back only when pumped, and goes
// away or refuses to open when told to.
struct FakeDevice {
    bool available = true;  // Open succeeds
    bool lost = false;
    int grant = 0;          // the buffer granted; 0: what was asked
    int attempts = 0;       // calls to Open
    uint32_t id = 0;        // of the open device; 0 when closed
    bool started = false;
    int buffer = 0;
    engine::AudioOutput::RenderFn render = nullptr;
    void* user = nullptr;
    std::vector<float> left;  // everything the devices played

    // One buffer, as the device's thread would ask for it.
    void Pump() {
        if (!started || lost) return;
        std::vector<float> block(2 * size_t(buffer));
        render(user, block.data(), buffer);
        for (int i = 0; i < buffer; ++i) left.push_back(block[size_t(2 * i)]);
    }
};

class FakeOutput : public engine::AudioOutput {
public:
    explicit FakeOutput(FakeDevice& d) : dev(d) {}
    bool Open(int frames, RenderFn r, void* u) override {
        Close();
        ++dev.attempts;
        if (!dev.available) return false;
        dev.id = 100 + uint32_t(dev.attempts);
        dev.lost = false;
        dev.buffer = dev.grant ? dev.grant : frames;
        dev.render = r;
        dev.user = u;
        return true;
    }
    void Start() override { dev.started = true; }
    void Close() override { dev.started = false, dev.id = 0; }
    bool Lost() const override { return dev.id != 0 && dev.lost; }
    uint32_t Id() const override { return dev.id; }
    int BufferFrames() const override { return dev.buffer; }
    const std::string& Name() const override { return name; }
    const std::string& Error() const override { return error; }

private:
    FakeDevice& dev;
    std::string name = "Fake speakers", error = "no device here";
};

std::string Joined(const engine::LogCapture& log) {
    std::string all;
    for (const engine::LogLine& line : log.Lines()) all += line.text + "\n";
    return all;
}

struct DeviceRig {
    FakeDevice dev;
    int64_t now = 5'000'000'000;  // wall clock, ns
    engine::AudioSystem audio;
    std::shared_ptr<engine::AudioPlayer> player = audio.CreatePlayer();
    explicit DeviceRig(bool bus = false, const std::function<float(int64_t)>& clip = Ramp)
        : audio({.device = engine::AudioConfig::Sdl,
                 .bufferFrames = 512,
                 .masterBus = bus,
                 .makeOutput = [this] { return std::make_unique<FakeOutput>(dev); },
                 .wallClockNs = [this] { return now; }}) {
        player->SetClip(audiotest::MonoClip(1000, clip));
        player->SetLoop(true);
        player->Play();
    }
    void Wait(double seconds) { now += std::llround(seconds * 1e9); }
    void Frame() { audio.Update(audio.ClockSeconds()); }  // as the window host ends a frame
};

TEST(AudioDeviceTest, LostDeviceIsReopenedAndPlaysOnFromTheSameSample) {
    for (const bool byEvent : {true, false}) {
        DeviceRig rig;
        ASSERT_EQ(rig.audio.Device(), engine::AudioConfig::Sdl);
        const int latency = rig.audio.LatencyFrames();
        for (int k = 0; k < 3; ++k, rig.Wait(0.010)) rig.dev.Pump();
        EXPECT_NEAR(rig.audio.ClockSeconds(), 1024.0 / 48000 + 0.010, 1e-12);
        // The device goes; 25 ms pass before anyone notices. The clock holds at the end of what it was given.
        rig.dev.lost = true;
        rig.Wait(0.025);
        const double held = rig.audio.ClockSeconds();
        EXPECT_NEAR(held, 1536.0 / 48000, 1e-12);

        rig.dev.grant = 1024;
        engine::LogCapture log;
        rig.audio.DeviceRemoved(rig.dev.id + 1);  // someone else's
        EXPECT_EQ(rig.dev.attempts, 1);
        if (byEvent) rig.audio.DeviceRemoved(rig.dev.id);
        else rig.Frame();
        EXPECT_EQ(rig.dev.attempts, 2);
        EXPECT_EQ(rig.audio.Device(), engine::AudioConfig::Sdl);
        EXPECT_TRUE(log.Contains("\"Fake speakers\"")) << Joined(log);
        EXPECT_TRUE(log.Contains("took a buffer of 1024 frames")) << Joined(log);
        EXPECT_EQ(rig.audio.LatencyFrames(), latency);
        EXPECT_EQ(rig.audio.BufferFrames(), 1024);
        EXPECT_EQ(rig.audio.ClockSeconds(), held);

        // The new device goes on from the next sample, and the clock from where it held.
        rig.Wait(0.003);
        rig.dev.Pump();
        EXPECT_EQ(rig.audio.Stats().framesRendered, 1536 + 1024);
        rig.Wait(0.004);
        EXPECT_NEAR(rig.audio.ClockSeconds(), held + 0.004, 1e-12);
        ASSERT_EQ(rig.dev.left.size(), 2560u);
        for (size_t i = 0; i < rig.dev.left.size(); ++i) ASSERT_EQ(rig.dev.left[i], Ramp(int64_t(i) % 1000)) << i;
    }
}

TEST(AudioDeviceTest, TheHeardDelayIsWhatTheDeviceAddsAndNothingOffline) {
    EXPECT_EQ(engine::AudioSystem().HeardDelayFrames(), 0) << "offline nothing is heard";
    EXPECT_EQ(engine::AudioSystem({.masterBus = true}).HeardDelayFrames(), 0);
    engine::LogCapture log;  // the grants are warned about
    // L (the granted buffer + 944, at most 2400), the granted buffer the device plays, the bus's lookahead.
    struct Case { int asked, granted; bool bus; int heard; };
    for (const Case& c : {Case{256, 0, false, 1200 + 256}, Case{256, 0, true, 1200 + 256 + 64},
                          Case{256, 1024, false, 1968 + 1024}, Case{512, 4096, false, 2400 + 4096}}) {
        SCOPED_TRACE(std::to_string(c.asked) + " asked, " + std::to_string(c.granted) + " granted");
        FakeDevice dev;
        dev.grant = c.granted;
        engine::AudioSystem audio({.device = engine::AudioConfig::Sdl,
                                   .bufferFrames = c.asked,
                                   .masterBus = c.bus,
                                   .makeOutput = [&dev] { return std::make_unique<FakeOutput>(dev); }});
        ASSERT_EQ(audio.Device(), engine::AudioConfig::Sdl);
        EXPECT_EQ(audio.HeardDelayFrames(), c.heard);
        EXPECT_EQ(audio.Stats().heardDelayFrames, c.heard);
    }
    // A device reopened with a larger buffer: L stays, the device plays the new buffer.
    DeviceRig rig;
    const int latency = rig.audio.LatencyFrames();
    EXPECT_EQ(rig.audio.HeardDelayFrames(), latency + 512);
    rig.dev.lost = true;
    rig.dev.grant = 2048;
    rig.audio.DeviceRemoved(rig.dev.id);
    ASSERT_EQ(rig.audio.BufferFrames(), 2048);
    EXPECT_EQ(rig.audio.HeardDelayFrames(), latency + 2048);
    // The hook tests set it through, and back.
    rig.audio.SetHeardDelayFrames(7);
    EXPECT_EQ(rig.audio.HeardDelayFrames(), 7);
    rig.audio.SetHeardDelayFrames(-1);
    EXPECT_EQ(rig.audio.HeardDelayFrames(), latency + 2048);
}

TEST(AudioDeviceTest, WithNoDeviceTheClockRunsOnWallTimeUntilOneComesBack) {
    TempDir dir{"audio"};
    DeviceRig rig;
    ASSERT_TRUE(rig.audio.StartRecording(dir.File("take.wav")));
    rig.dev.Pump();
    rig.Wait(0.010);
    rig.dev.Pump();
    // A late call after 0.4 s is not given up on; then the device hangs without a word,
    // and no other can be opened.
    rig.Wait(0.400);
    rig.Frame();
    rig.dev.Pump();
    EXPECT_EQ(rig.audio.Device(), engine::AudioConfig::Sdl);
    rig.dev.available = false;
    rig.Wait(0.600);
    const double held = rig.audio.ClockSeconds();
    EXPECT_NEAR(held, 1536.0 / 48000, 1e-12);
    engine::LogCapture log;
    rig.Frame();
    EXPECT_EQ(rig.audio.Device(), engine::AudioConfig::None);
    EXPECT_TRUE(log.Contains("\"Fake speakers\" has not asked for sound")) << Joined(log);
    EXPECT_TRUE(log.Contains("silent for now")) << Joined(log);
    EXPECT_EQ(rig.audio.ClockSeconds(), held);

    // Silent: the clock follows the wall clock, and the mix is rendered here in step with it.
    rig.Wait(1.0);
    const double t = rig.audio.ClockSeconds();
    EXPECT_NEAR(t, held + 1.0, 1e-9);
    rig.audio.Update(t);
    EXPECT_EQ(rig.audio.Stats().framesRendered, std::llround(t * 48000));
    EXPECT_TRUE(rig.player->IsPlaying());
    rig.Wait(1.5);
    rig.Frame();
    EXPECT_EQ(rig.dev.attempts, 2);  // the next try comes 3 s after the last

    rig.dev.available = true;
    rig.Wait(1.0);
    rig.Frame();
    EXPECT_EQ(rig.dev.attempts, 3);
    ASSERT_EQ(rig.audio.Device(), engine::AudioConfig::Sdl);
    EXPECT_TRUE(log.Contains("sound goes on through \"Fake speakers\"")) << Joined(log);
    const double back = rig.audio.ClockSeconds();
    EXPECT_NEAR(back, held + 3.5, 1e-9);
    // The device starts on the sample the clock has reached, the loop still in phase with it.
    const int64_t first = rig.audio.Stats().framesRendered;
    EXPECT_EQ(first, std::llround(back * 48000));
    rig.dev.left.clear();
    rig.dev.Pump();
    EXPECT_EQ(rig.dev.left[0], Ramp(first % 1000));
    rig.Wait(0.005);
    EXPECT_NEAR(rig.audio.ClockSeconds(), double(first) / 48000 + 0.005, 1e-12);

    // The recording runs through it all, the silent stretch in its place.
    rig.audio.StopRecording();
    SF_INFO info;
    const auto take = audiotest::ReadSound(dir.File("take.wav"), info);
    ASSERT_EQ(info.frames, first + 512);
    for (int64_t i = 0; i < info.frames; ++i) ASSERT_EQ(take[size_t(2 * i)], Ramp(i % 1000)) << i;
}

// A recording of the mix as heard goes through the game's bus from the state that bus has at the
// take's first sample, with its look-ahead made up for: sample i of the file is the bus's answer to
// the take's sample i, and the file is exactly as long as the take (its last frames are the bus's
// tail pushed out with silence). Offline and from a device's thread alike.
TEST(AudioSystemTest, ARecordingThroughTheBusIsAlignedWithItsSamplesAndAsLongAsTheTake) {
    constexpr int kAhead = engine::MasterBus::kLookahead;
    const auto loud = [](int64_t i) { return 0.9f * float(std::sin(2 * M_PI * 7 * double(i) / 1000)); };
    for (const bool device : {false, true}) {
        SCOPED_TRACE(device ? "device" : "offline");
        TempDir dir{"audio"};
        const std::string path = dir.File("take.wav");
        std::vector<float> heard;
        int64_t start = 0, end = 0;
        if (device) {
            DeviceRig rig(true, loud);
            rig.dev.Pump();
            start = 512;
            ASSERT_TRUE(rig.audio.StartRecording(path));
            for (int k = 0; k < 3; ++k) rig.dev.Pump();
            rig.audio.StopRecording();
            end = 2048;
            rig.dev.Pump();
            heard = rig.dev.left;
        } else {
            audiotest::Recorded rec({.masterBus = true});
            auto player = rec.audio.CreatePlayer();
            player->SetClip(audiotest::MonoClip(1000, loud));
            player->SetLoop(true);
            player->Play();
            rec.audio.Update(0.01);
            start = 480;
            ASSERT_TRUE(rec.audio.StartRecording(path));
            rec.audio.Update(0.05);
            rec.audio.StopRecording();
            end = 2400;
            rec.audio.Update(0.06);
            heard = rec.left;
        }
        // The bus over everything up to the take's end, then silence.
        std::vector<float> mix(2 * size_t(end + kAhead), 0.0f);
        for (int64_t n = 0; n < end; ++n) mix[size_t(2 * n)] = mix[size_t(2 * n + 1)] = loud(n % 1000);
        engine::MasterBus bus;
        bus.Process(mix.data(), int(end + kAhead));
        SF_INFO info;
        const auto take = audiotest::ReadSound(path, info);
        ASSERT_EQ(info.frames, end - start);
        for (int64_t i = 0; i < info.frames; ++i) {
            ASSERT_EQ(take[size_t(2 * i)], mix[size_t(2 * (start + kAhead + i))]) << i;
            ASSERT_EQ(take[size_t(2 * i + 1)], mix[size_t(2 * (start + kAhead + i) + 1)]) << i;
            if (start + kAhead + i < end) {
                ASSERT_EQ(take[size_t(2 * i)], heard[size_t(start + kAhead + i)]) << i << ": as heard";
            }
        }
    }
}

// The header's sizes are brought up to date every second of audio: a run killed while
// recording leaves a file that reads up to its last whole second.
TEST(AudioRecorderTest, AFileLeftOpenReadsUpToItsLastSecond) {
    TempDir dir{"audio"};
    engine::AudioRecorder recorder(false);
    ASSERT_TRUE(recorder.Start(dir.File("open.wav")));
    std::vector<float> block(2 * 4800);
    for (size_t i = 0; i < block.size(); ++i) block[i] = Ramp(int64_t(i / 2));
    for (int k = 0; k < 15; ++k) recorder.Write(block.data(), 4800, int64_t(k) * 4800);  // 1.5 s, not stopped
    SF_INFO info;
    const auto take = audiotest::ReadSound(dir.File("open.wav"), info);
    EXPECT_EQ(info.frames, 48000) << "the sizes of the last whole second";
    ASSERT_GE(take.size(), 2u * 4800);
    EXPECT_EQ(take[2 * 4799], Ramp(4799));
    recorder.Stop();
    audiotest::ReadSound(dir.File("open.wav"), info);
    EXPECT_EQ(info.frames, 72000) << "all of it once stopped";
}

TEST(AudioRecorderTest, ThreadedBlocksReachTheFileAndStaleOnesDoNot) {
    TempDir dir{"audio"};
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
    TempDir dir{"audio"};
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

// What one action sends goes to the device in one go, whenever its thread takes a block, and the
// stamp behind it tells the sample it took effect on: the two starts below share sample 1024
// although the device rendered a block between them.
TEST(AudioDeviceTest, AStampedGroupTakesEffectOnOneSampleWhichTheStampTells) {
    FakeDevice dev;
    engine::AudioSystem audio{{.device = engine::AudioConfig::Sdl,
                               .bufferFrames = 512,
                               .makeOutput = [&dev] { return std::make_unique<FakeOutput>(dev); },
                               .wallClockNs = [] { return int64_t(5'000'000'000); }}};
    const auto clip = audiotest::MonoClip(48000, [](int64_t) { return 0.25f; });
    auto a = audio.CreatePlayer(), b = audio.CreatePlayer();
    a->SetClip(clip);
    b->SetClip(clip);
    dev.Pump();  // [0, 512)
    const uint64_t id = audio.BeginStamp();
    EXPECT_EQ(audio.OpenStamp(), id);
    a->Play();
    EXPECT_EQ(audio.BeginStamp(), id) << "a nested stamp joins the open one";
    dev.Pump();  // [512, 1024), in the middle of the action
    b->Play();
    audio.EndStamp();
    EXPECT_EQ(audio.OpenStamp(), id);
    audio.EndStamp();
    EXPECT_EQ(audio.OpenStamp(), 0u);
    EXPECT_FALSE(audio.StampSample(id)) << "not applied yet";
    dev.Pump();  // [1024, 1536)
    EXPECT_EQ(audio.StampSample(id), 1024);
    ASSERT_EQ(dev.left.size(), 1536u);
    EXPECT_EQ(dev.left[1023], 0.0f);
    EXPECT_EQ(dev.left[1024], 0.5f) << "both players start on the stamped sample";
    EXPECT_FALSE(audio.StampSample(id + 1000));
}

// A render puts what a take's mixer applied back on its sample: untimed commands take effect on the
// sample set, or at once when it has gone by; timed ones keep their own.
TEST(AudioSystemTest, UntimedCommandsTakeEffectOnTheSampleSet) {
    engine::AudioSystem audio({.device = engine::AudioConfig::Offline, .latencyFrames = 100});
    std::vector<float> left;
    audio.SetTap([&](const float* stereo, int frames, int64_t) {
        for (int i = 0; i < frames; ++i) left.push_back(stereo[2 * i]);
    });
    const auto clip = audiotest::MonoClip(48000, [](int64_t) { return 0.25f; });
    auto early = audio.CreatePlayer(), late = audio.CreatePlayer(), timed = audio.CreatePlayer();
    for (auto* p : {early.get(), late.get(), timed.get()}) p->SetClip(clip);
    {
        const engine::UntimedAt at(audio, 700);
        early->Play();
        audiotest::AsTimedCall(0.01, [&] { timed->Play(); });  // due 480 + L
    }
    audio.RenderUntilFrame(1000);
    {
        const engine::UntimedAt at(audio, 300);  // gone by
        late->Play();
    }
    audio.RenderUntilFrame(1200);
    ASSERT_EQ(left.size(), 1200u);
    const std::pair<size_t, float> expected[] = {{579, 0.0f}, {580, 0.25f}, {699, 0.25f}, {700, 0.5f}, {999, 0.5f}, {1000, 0.75f}};
    for (const auto& [at, value] : expected) EXPECT_EQ(left[at], value) << "sample " << at;
}

// Commands a full queue refuses are counted, so a render can tell it is not the take (it logged
// "player commands are dropped" and exited 0).
TEST(AudioSystemTest, CommandsAFullQueueRefusesAreCounted) {
    engine::AudioSystem audio({.device = engine::AudioConfig::Offline, .commandCapacity = 256});
    auto player = audio.CreatePlayer();
    player->SetClip(audiotest::MonoClip(4800, [](int64_t) { return 0.25f; }));
    player->Play();
    EXPECT_EQ(audio.Stats().droppedCommands, 0);
    for (int i = 0; i < 1000; ++i) player->SetVolume(float(i % 2));  // no rendering between: nothing drains
    const int64_t dropped = audio.Stats().droppedCommands;
    EXPECT_GT(dropped, 500);
    EXPECT_LE(dropped, 1000 - 256 + 16);
    audio.RenderUntilFrame(480);
    player->SetVolume(1);
    EXPECT_EQ(audio.Stats().droppedCommands, dropped) << "a queue with room takes them again";
}

}  // namespace
