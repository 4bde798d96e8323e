// The mixer on its own: the bus sum, the limiter, and commands landing on their sample.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "tests/engine/audio/AudioTestKit.h"

namespace {
using engine::AudioCommand;
using engine::Mixer;
using Kind = engine::AudioCommand::Kind;

struct Bus {
    Mixer mixer{8, 256};
    uint64_t seq = 0;
    void Send(Kind kind, uint32_t voice, int64_t sample = AudioCommand::kImmediate, double value = 0,
              const engine::AudioClip* clip = nullptr, bool flag = false) {
        ASSERT_TRUE(mixer.Push({.kind = kind, .flag = flag, .voice = voice, .seq = ++seq, .sample = sample, .value = value, .clip = clip}));
    }
    void Start(uint32_t voice, const engine::AudioClip* clip, double volume = 1, int64_t at = AudioCommand::kImmediate) {
        Send(Kind::SetClip, voice, at, 0, clip);
        Send(Kind::SetVolume, voice, at, volume);
        Send(Kind::SetLoop, voice, at, 0, nullptr, true);
        Send(Kind::Play, voice, at);
    }
    std::vector<float> Render(int frames, int block) {
        std::vector<float> out(size_t(frames) * 2);
        for (int done = 0; done < frames; done += block) mixer.Render(out.data() + 2 * done, std::min(block, frames - done));
        return out;
    }
};

TEST(MixerTest, LimiterTouchesOnlySamplesBeyondFullScale) {
    struct Case {
        float a, b;      // two voices, each a constant
        float expected;  // on the bus
    };
    const Case cases[] = {{0.5f, 0.25f, 0.75f},  {0.6f, 0.3999f, 0.6f + 0.3999f}, {-0.7f, -0.29f, -0.7f - 0.29f},
                          {0.7f, 0.7f, 1.0f},    {-0.9f, -0.5f, -1.0f},           {1.0f, 0.0f, 1.0f},
                          {0.9f, -0.95f, 0.9f - 0.95f}};
    for (const Case& c : cases) {
        const auto a = audiotest::MonoClip(64, [&](int64_t) { return c.a; });
        const auto b = audiotest::MonoClip(64, [&](int64_t) { return c.b; });
        Bus bus;
        bus.Start(0, a.get());
        bus.Start(1, b.get());
        const auto out = bus.Render(256, 256);
        for (float v : out) ASSERT_EQ(v, c.expected) << c.a << " + " << c.b;
    }
}

TEST(MixerTest, SumsVoicesTimesVolumeAndFeedsMonoToBothChannels) {
    const auto mono = audiotest::MonoClip(100, audiotest::Ramp);
    std::vector<float> st(200);
    for (int i = 0; i < 100; ++i) {
        st[size_t(2 * i)] = 0.125f;
        st[size_t(2 * i + 1)] = -0.25f;
    }
    const auto stereo = engine::AudioClip::FromSamples("st", 2, st);
    Bus bus;
    bus.Start(0, mono.get(), 0.5);
    bus.Start(1, stereo.get(), 1.0);
    const auto out = bus.Render(300, 64);
    for (int i = 0; i < 300; ++i) {
        const float m = audiotest::Ramp(i % 100) * 0.5f;
        ASSERT_EQ(out[size_t(2 * i)], m + 0.125f) << i;
        ASSERT_EQ(out[size_t(2 * i + 1)], m - 0.25f) << i;
    }
}

TEST(MixerTest, CommandsLandOnTheirSampleWhateverTheBlockSize) {
    const auto clip = audiotest::MonoClip(50, audiotest::Ramp);
    std::vector<float> first;
    for (int block : {1, 7, 64, 512, 4096}) {
        Bus bus;
        bus.Start(0, clip.get(), 1.0, 1000);
        bus.Send(Kind::Stop, 0, 1020);
        bus.Send(Kind::Play, 0, 1500);
        bus.Send(Kind::SetVolume, 0, 1510, 0.5);
        const auto out = bus.Render(4000, block);
        for (int i = 0; i < 4000; ++i) {
            float expected = 0;
            if (i >= 1000 && i < 1020) expected = audiotest::Ramp(i - 1000);
            if (i >= 1500) expected = audiotest::Ramp((i - 1500) % 50) * (i >= 1510 ? 0.5f : 1.0f);
            ASSERT_EQ(out[size_t(2 * i)], expected) << "block " << block << " sample " << i;
        }
        EXPECT_EQ(bus.mixer.FramesRendered(), 4000);
    }
}

TEST(MixerTest, StatePublishedAfterTheCommandTakesEffect) {
    const auto clip = audiotest::MonoClip(1000, audiotest::Ramp);
    Bus bus;
    bus.Send(Kind::SetClip, 2, 0, 0, clip.get());
    bus.Send(Kind::Play, 2, 600);
    bus.Render(512, 512);
    EXPECT_EQ(bus.mixer.State(2).appliedSeq.load(), 1u);  // the Play waits for sample 600
    EXPECT_EQ(bus.mixer.State(2).state.load(), engine::VoicePlayState::Stopped);
    bus.Render(512, 512);
    EXPECT_EQ(bus.mixer.State(2).appliedSeq.load(), 2u);
    EXPECT_EQ(bus.mixer.State(2).state.load(), engine::VoicePlayState::Playing);
    EXPECT_EQ(bus.mixer.State(2).position.load(), 1024.0 - 600.0);
    EXPECT_EQ(bus.mixer.ActiveVoices(), 1);
}

// Neighbouring samples far apart, so a frame or a fraction out of place shows.
float Jagged(int64_t i) { return 0.45f * float(std::sin(2.3 * double(i) + 0.4)); }

TEST(MixerTest, PitchedVoiceMatchesAPlainScalarModelAcrossWrapsAndBlocks) {
    struct Case {
        int channels;
        int64_t frames;
        float pitch;
        bool loop;
        double start;  // clip frames
        int block;
    };
    const Case cases[] = {
        {2, 37, 1.06f, true, 0, 1},       {2, 37, 1.06f, true, 0, 7},    {1, 37, 1.06f, true, 0, 512},
        {2, 50, 1.25f, true, 0, 40},      {1, 50, 1.25f, true, 0, 8},    // every block ends on the loop's end
        {1, 37, 0.75f, true, 3.5, 64},    {2, 5, 2.5f, true, 1.25, 3},   {1, 1, 1.5f, true, 0, 5},
        {2, 3, 8.0f, true, 0, 64},        {1, 40, 1.25f, false, 2, 9},   {2, 40, 1.25f, false, 2, 512},
        {2, 30, 1.0f, true, 0.5, 13},     {1, 30, 1.0f, false, 0.5, 512}, {2, 24, 0.0f, true, 23.5, 16},
    };
    for (const Case& c : cases) {
        std::vector<float> samples(size_t(c.frames * c.channels));
        for (size_t k = 0; k < samples.size(); ++k) samples[k] = Jagged(int64_t(k));
        const auto clip = engine::AudioClip::FromSamples("jagged", c.channels, samples);
        Bus bus;
        bus.Send(Kind::SetClip, 0, AudioCommand::kImmediate, 0, clip.get());
        bus.Send(Kind::SetVolume, 0, AudioCommand::kImmediate, 0.5);
        bus.Send(Kind::SetLoop, 0, AudioCommand::kImmediate, 0, nullptr, c.loop);
        bus.Send(Kind::SetPitch, 0, AudioCommand::kImmediate, c.pitch);
        bus.Send(Kind::Play, 0);
        bus.Send(Kind::SetPosition, 0, AudioCommand::kImmediate, c.start);
        const int frames = 300;
        const auto out = bus.Render(frames, c.block);
        const auto at = [&](int64_t i, int ch) { return samples[size_t(i * c.channels + (c.channels == 2 ? ch : 0))]; };
        bool ended = false;
        for (int j = 0; j < frames; ++j) {
            const double unwrapped = c.start + double(j) * double(c.pitch);
            ended = ended || (!c.loop && unwrapped >= double(c.frames));
            for (int ch = 0; ch < 2; ++ch) {
                float expected = 0.0f;
                if (!ended) {
                    const double p = std::fmod(unwrapped, double(c.frames));
                    const int64_t i = int64_t(p);
                    const float f = float(p - double(i));
                    const float next = i + 1 < c.frames ? at(i + 1, ch) : (c.loop ? at(0, ch) : 0.0f);
                    expected = (at(i, ch) + (next - at(i, ch)) * f) * 0.5f;
                }
                ASSERT_NEAR(out[size_t(2 * j + ch)], expected, 1e-6f)
                    << c.channels << " ch, " << c.frames << " frames, pitch " << c.pitch << ", block " << c.block
                    << ": frame " << j << " channel " << ch;
            }
        }
        EXPECT_EQ(bus.mixer.State(0).state.load() == engine::VoicePlayState::Playing, c.loop) << "pitch " << c.pitch;
    }
}

TEST(MixerTest, PitchedLoopKeepsItsExactPhaseForTenMinutes) {
    const auto clip = audiotest::MonoClip(37, audiotest::Ramp);
    Bus bus;
    bus.Start(0, clip.get());
    bus.Send(Kind::SetPitch, 0, AudioCommand::kImmediate, 1.06f);
    const int64_t frames = int64_t(Mixer::kRate) * 600;
    std::vector<float> out(2 * 512);
    for (int64_t done = 0; done < frames; done += 512) bus.mixer.Render(out.data(), 512);
    // frames * 1.06f has few enough bits to be exact in double, as is its remainder.
    EXPECT_EQ(bus.mixer.State(0).position.load(), std::fmod(double(frames) * double(1.06f), 37.0));
}

}  // namespace
