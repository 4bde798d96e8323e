// The master bus: nothing past -1 dBTP whatever goes in, a quiet signal only delayed and made up,
// the punch of a beat kept; and in the audio system, the raw sum next to what the bus plays out.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/audio/MasterBus.h"
#include "tests/engine/audio/AudioTestKit.h"
#include "tools/synth/Measure.h"

namespace {
using engine::MasterBus;

synth::Stereo Through(const std::function<float(int64_t)>& f, int64_t frames, int block) {
    std::vector<float> s(size_t(2 * frames));
    for (int64_t i = 0; i < frames; ++i) s[size_t(2 * i)] = s[size_t(2 * i + 1)] = f(i);
    MasterBus bus;
    for (int64_t at = 0; at < frames; at += block) bus.Process(s.data() + 2 * at, int(std::min<int64_t>(block, frames - at)));
    synth::Stereo out{size_t(frames)};
    for (int64_t i = 0; i < frames; ++i) {
        out.left[size_t(i)] = s[size_t(2 * i)];
        out.right[size_t(i)] = s[size_t(2 * i + 1)];
    }
    return out;
}

TEST(MasterBusTest, NothingPassesMinusOneDbTruePeakWhateverGoesIn) {
    struct Case {
        const char* what;
        std::function<float(int64_t)> f;
    };
    const Case cases[] = {
        {"a sine 6 dB over full scale", [](int64_t i) { return 2.0f * float(std::sin(0.03 * double(i))); }},
        {"a sine near the top, peaking between samples", [](int64_t i) { return float(std::sin(M_PI * 0.47 * double(i) + 0.7)); }},
        {"a full-scale square", [](int64_t i) { return (i / 50) % 2 ? 1.0f : -1.0f; }},
        {"clicks over silence", [](int64_t i) { return i % 4800 == 100 ? 4.0f : 0.0f; }},
        {"a loud burst after a quiet stretch", [](int64_t i) { return float((i < 24000 ? 0.01 : 3.0) * std::sin(0.02 * double(i))); }},
    };
    for (const Case& c : cases) {
        for (int block : {1, 512}) {
            const synth::Stereo out = Through(c.f, 96000, block);
            EXPECT_LT(20 * std::log10(synth::TruePeak(out)), -1.0) << c.what << ", block " << block;
        }
    }
}

TEST(MasterBusTest, AQuietSignalIsOnlyDelayedAndMadeUp) {
    // Far under the compressor's threshold: the bus is a delay and a gain.
    const auto quiet = [](int64_t i) { return 0.001f * float(std::sin(0.01 * double(i))); };
    const synth::Stereo out = Through(quiet, 48000, 333);
    const double makeup = std::pow(10.0, MasterBus::kMakeupDb / 20);
    for (int64_t i = 0; i < 48000; ++i) {
        const double in = i < MasterBus::kLookahead ? 0.0 : quiet(i - MasterBus::kLookahead);
        ASSERT_NEAR(out.left[size_t(i)], in * makeup, 1e-6) << i;
    }
}

TEST(MasterBusTest, ABeatKeepsItsPunch) {
    // A kick-like hit every half second, as loud as a full stage's loudest peaks: the bus only rounds
    // off and catches what passes its knee.
    const auto beat = [](int64_t i) {
        const double t = double(i % 24000) / 48000;
        return float(0.5 * std::exp(-t / 0.05) * std::sin(2 * M_PI * 55 * t));
    };
    synth::Stereo in(96000);
    for (size_t i = 0; i < in.Frames(); ++i) in.left[i] = in.right[i] = beat(int64_t(i));
    const synth::Stereo out = Through(beat, 96000, 512);
    const auto crest = [](const synth::Stereo& s) { return 20 * std::log10(s.Peak() / synth::Rms(s)); };
    EXPECT_GT(crest(out), crest(in) - 3.0);
}

// A groove at a full stage's level goes through untouched, only delayed and made up: no compression
// moving with its beat, and when it drops to one quiet loop (a solo) nothing re-levels it.
TEST(MasterBusTest, AGrooveAndASoloAreLeftAlone) {
    const auto groove = [](int64_t i) {
        const double t = double(i % 24000) / 48000;
        const double beat = 0.15 * std::exp(-t / 0.06) * std::sin(2 * M_PI * 55 * t);
        const double solo = 0.03 * std::sin(0.031 * double(i));
        return float(i < 96000 ? beat + 0.03 * std::sin(0.013 * double(i)) : solo);
    };
    const synth::Stereo out = Through(groove, 192000, 512);
    const double makeup = std::pow(10.0, MasterBus::kMakeupDb / 20);
    for (int64_t i = MasterBus::kLookahead; i < 192000; ++i)
        ASSERT_NEAR(out.left[size_t(i)], groove(i - MasterBus::kLookahead) * makeup, 1e-5) << i;
}

TEST(MasterBusTest, TheRawTapHearsThePlainSumAndTheTapWhatTheBusPlaysOut) {
    engine::AudioSystem audio({.device = engine::AudioConfig::Offline, .masterBus = true});
    ASSERT_TRUE(audio.HasMasterBus());
    std::vector<float> raw, heard;
    audio.SetRawTap([&](const float* s, int n, int64_t) { raw.insert(raw.end(), s, s + 2 * n); });
    audio.SetTap([&](const float* s, int n, int64_t) { heard.insert(heard.end(), s, s + 2 * n); });
    const auto loud = audiotest::MonoClip(48000, [](int64_t i) { return 0.7f * float(std::sin(0.05 * double(i))); });
    auto a = audio.CreatePlayer(), b = audio.CreatePlayer();
    for (auto* p : {a.get(), b.get()}) {
        p->SetClip(loud);
        p->Play();
    }
    audio.RenderUntilFrame(24000);
    ASSERT_EQ(raw.size(), heard.size());
    float rawPeak = 0, heardPeak = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        ASSERT_EQ(raw[i], 2 * 0.7f * float(std::sin(0.05 * double(i / 2)))) << i;  // not even clamped
        rawPeak = std::max(rawPeak, std::abs(raw[i]));
        heardPeak = std::max(heardPeak, std::abs(heard[i]));
    }
    EXPECT_GT(rawPeak, 1.3f);
    EXPECT_LT(heardPeak, 0.891f);
}

}  // namespace
