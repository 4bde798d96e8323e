// Loop effects reach their steady state: the loop sounds as it would on its hundredth time round.
#include <gtest/gtest.h>

#include "tools/synth/Effects.h"
#include "tools/synth/Instruments.h"

namespace {

// A short burst in the middle of an otherwise silent loop.
synth::Stereo Burst(size_t frames, int copies) {
    synth::Stereo s(frames * size_t(copies));
    for (int c = 0; c < copies; ++c) {
        for (size_t i = 0; i < 2400; ++i) {
            const size_t at = size_t(c) * frames + frames / 2 + i;
            s.left[at] = float(std::sin(double(i) * 0.05) * 0.5);
            s.right[at] = float(std::sin(double(i) * 0.07) * 0.5);
        }
    }
    return s;
}

TEST(EffectsTest, TheLoopMatchesTheSameLoopPlayedOnceMoreBeforeIt) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, double>> settings;
        bool tail;  // it rings on past the loop's end
    };
    const Case cases[] = {
        {"reverb", {{"reverb", 1}, {"room", 1}}, true},
        {"delay", {{"delay", 0.75}, {"feedback", 0.85}, {"delayMix", 1}}, true},
        {"filters", {{"lowpass", 300}, {"highpass", 2000}, {"drive", 1}}, false},
        {"everything", {{"reverb", 0.6}, {"delay", 1.5}, {"feedback", 0.6}, {"duck", 1}, {"width", 2}, {"pan", -0.5}}, true},
    };
    const size_t frames = 48000;  // one second: shorter than the reverb's and the echoes' tails
    const double samplesPerBeat = 24000;
    for (const Case& c : cases) {
        synth::Params p = synth::Params::Defaults(synth::Kind::Pad);
        for (const auto& [name, value] : c.settings) p.SetNumber(name, value);
        const synth::Stereo once = synth::ApplyLoopEffects(Burst(frames, 1), p, samplesPerBeat);
        const synth::Stereo twice = synth::ApplyLoopEffects(Burst(frames, 2), p, samplesPerBeat);
        ASSERT_EQ(once.Frames(), frames);
        const float peak = twice.Peak();
        float worst = 0;
        for (size_t i = 0; i < frames; ++i) {
            worst = std::max({worst, std::abs(once.left[i] - twice.left[frames + i]), std::abs(once.right[i] - twice.right[frames + i])});
        }
        EXPECT_LT(worst, peak * 1e-3f) << c.name;
        // ...and the tail really is there: the first samples, before the burst, are not silent.
        if (c.tail) {
            EXPECT_GT(std::abs(once.left[100]) + std::abs(once.right[100]), 1e-5f) << c.name;
        }
    }
}

TEST(EffectsTest, PassesCoverTheLongestTail) {
    synth::Params p = synth::Params::Defaults(synth::Kind::Pad);
    EXPECT_EQ(synth::EffectPasses(p, 24000, 96000), 2);  // filters only: one pass to settle, one to keep
    p.SetNumber("reverb", 0.5);
    p.SetNumber("room", 1);  // a 4 s tail over a 2 s loop
    EXPECT_EQ(synth::EffectPasses(p, 24000, 96000), 4);
    p.SetNumber("delay", 4);
    p.SetNumber("feedback", 0.9);  // echoes for a minute: capped
    EXPECT_EQ(synth::EffectPasses(p, 24000, 96000), 16);
}

// A riser never stops at its loudest: it falls at least 12 dB over its last 20 ms, whatever its length.
TEST(EffectsTest, ARiserEndsInAShortFall) {
    const auto rms = [](const synth::Stereo& s, size_t from, size_t to) {
        double e = 0;
        for (size_t i = from; i < to; ++i) e += s.left[i] * s.left[i] + s.right[i] * s.right[i];
        return 10 * std::log10(e / double(to - from));
    };
    for (const double seconds : {0.5, 2.0, 4.0}) {
        synth::VoiceRequest v;
        v.pitch = 60;
        v.seconds = seconds;
        const synth::Stereo s = synth::RenderVoice(synth::Kind::Riser, synth::Params::Defaults(synth::Kind::Riser), v);
        const size_t end = size_t(seconds * synth::kRate), ms = size_t(synth::kRate / 1000);
        EXPECT_GE(rms(s, end - 25 * ms, end - 20 * ms) - rms(s, end - 3 * ms, end), 12.0) << seconds << " s";
    }
}

}  // namespace

