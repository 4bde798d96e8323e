// The mixer on its own: the bus sum, the limiter, and commands landing on their sample.
#include <gtest/gtest.h>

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

}  // namespace
