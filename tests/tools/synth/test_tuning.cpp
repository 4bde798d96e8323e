// Instruments in tune with their theme: the bass's sub adds to the fundamental, a kick comes to rest
// on the key, a falling syllable lands on the scale, and a verse's tail is what rings past its end.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "tests/tools/synth/SynthTestKit.h"
#include "tools/synth/Instruments.h"
#include "tools/synth/LoopRenderer.h"
#include "tools/synth/Pitch.h"

namespace {

// The level of one frequency in [from, to) of the left channel.
double LevelAt(const synth::Stereo& s, double hz, size_t from, size_t to) {
    std::complex<double> sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s.left[i]) * std::polar(1.0, -2 * std::numbers::pi * hz * double(i) / 48000);
    return std::abs(sum) / double(to - from);
}

// Where the spectrum of [from, to) peaks between lo and hi Hz, to a tenth of a hertz.
double StrongestBetween(const synth::Stereo& s, double lo, double hi, size_t from, size_t to) {
    double best = lo, most = 0;
    for (double hz = lo; hz <= hi; hz += 0.1) {
        const double level = LevelAt(s, hz, from, to);
        if (level > most) {
            most = level;
            best = hz;
        }
    }
    return best;
}

TEST(TuningTest, TheSubAddsToTheSawsFundamental) {
    const double c2 = synth::MidiToHz(36);
    auto fundamental = [&](double sub) {
        synth::Params p = synth::Params::Defaults(synth::Kind::Bass);
        p.SetNumber("sub", sub);
        synth::VoiceRequest v;
        v.pitch = 36;
        v.seconds = 1;
        return LevelAt(synth::RenderVoice(synth::Kind::Bass, p, v), c2, 4800, 43200);
    };
    // In opposite phase it took the fundamental down by 13 dB; added, it rises by about 3 dB (through the drive).
    EXPECT_GT(fundamental(0.5), fundamental(0.0) * 1.25);
}

// Two basses on one note add, whenever each note began: a bass keeps one phase for a pitch, counted
// from the loop's start (a sub loop under a saw or square bass once took 10 dB out of it).
TEST(TuningTest, TwoBassesOnOneNoteAddWheneverTheirNotesBegan) {
    const double c2 = synth::MidiToHz(36);
    const auto voice = [](const char* wave, int64_t start) {
        synth::Params p = synth::Params::Defaults(synth::Kind::Bass);
        p.SetWord("wave", wave);
        synth::VoiceRequest v;
        v.pitch = 36;
        v.seconds = 2;
        v.start = start;
        synth::Stereo s = synth::RenderVoice(synth::Kind::Bass, p, v);
        s.left.insert(s.left.begin(), size_t(start), 0.0f);  // in its place in the loop
        s.left.resize(200000, 0.0f);
        return s;
    };
    for (const char* wave : {"saw", "square"}) {
        for (const int64_t late : {0, 1234, 7777, 30001}) {
            const synth::Stereo bass = voice(wave, 0), sub = voice("sub", late);
            synth::Stereo both = bass;
            for (size_t i = 0; i < both.left.size(); ++i) both.left[i] += sub.left[i];
            const size_t from = size_t(late) + 4800, to = from + 38400;
            const double alone = std::max(LevelAt(bass, c2, from, to), LevelAt(sub, c2, from, to));
            EXPECT_GT(LevelAt(both, c2, from, to), alone * 1.2) << wave << ", the sub " << late << " frames later";
        }
    }
}

TEST(TuningTest, AKickComesToRestOnTheKeysTonicOrFifth) {
    struct Case {
        const char* key;
        double tune, expected;  // Hz
    };
    const Case cases[] = {{"C major", 52, synth::MidiToHz(31)},   // G1, the fifth
                          {"F minor", 46, synth::MidiToHz(29)},   // F1
                          {"A minor", 56, synth::MidiToHz(33)}};  // A1
    for (const Case& c : cases) {
        const auto theme = synthtest::MustParse(std::string(R"({"bpm": 120, "key": ")") + c.key + R"(", "bars": 1, "loops": [
            {"name": "k", "instrument": "kick", "settings": {"tune": )" + std::to_string(c.tune) + R"(, "decay": 1, "punch": 0},
             "verses": [{"steps": "x..............."}]}]})");
        const auto verses = synth::RenderLoop(theme, theme.loops[0]);
        // The body after its sweep: from 0.1 s to 0.6 s into the hit.
        EXPECT_NEAR(StrongestBetween(verses[0], 35, 75, 4800, 28800), c.expected, 1.0) << c.key;
    }
}

TEST(TuningTest, StepDownLandsOnTheScaleNoteBelow) {
    const auto cMajor = synth::ParseKey("C major");
    ASSERT_TRUE(cMajor);
    EXPECT_EQ(synth::StepDown(67, *cMajor), 2);  // G to F
    EXPECT_EQ(synth::StepDown(65, *cMajor), 1);  // F to E
    EXPECT_EQ(synth::StepDown(60, *cMajor), 1);  // C to B
    const auto aMinor = synth::ParseKey("A minor");
    ASSERT_TRUE(aMinor);
    EXPECT_EQ(synth::StepDown(57, *aMinor), 2);  // A to G
    for (int m = 40; m < 80; ++m) {
        if (synth::InScale(m, *aMinor)) {
            EXPECT_TRUE(synth::InScale(m - synth::StepDown(m, *aMinor), *aMinor)) << m;
        }
    }
}

TEST(TuningTest, AVersesTailIsWhatItsLastNoteRingsPastTheEnd) {
    // A long note held over the end: repeating, the verse is its loop with its tail folded onto its start.
    const auto theme = synthtest::MustParse(R"({"bpm": 120, "key": "C major", "bars": 1, "loops": [
        {"name": "p", "instrument": "pad", "settings": {"release": 0.6, "reverb": 0.3}, "verses": [{"notes": [[2, 2, "1 3 5"]]}, {"notes": [[0, 1, "5"]]}]}]})");
    std::vector<synth::Stereo> tails;
    const auto verses = synth::RenderLoop(theme, theme.loops[0], &tails);
    ASSERT_EQ(tails.size(), 2u);
    EXPECT_GT(tails[0].Frames(), 24000u);  // the release and the reverb: more than half a second
    EXPECT_LE(tails[0].Frames(), verses[0].Frames());
    const synth::Stereo body = synth::LoopBody(verses[0], tails[0]);
    // The loop starts from silence (its own tail is not at its start) and ends where the tail goes on.
    EXPECT_LT(std::abs(body.left[0]), 1e-4f);
    const size_t last = body.Frames() - 1;
    EXPECT_NEAR(tails[0].left[0], body.left[last], 0.01f);
    // Heard after itself, the verse is the verse as rendered repeating.
    const synth::Stereo again = synth::Heard(verses[0], tails[0], tails[0]);
    for (size_t i = 0; i < again.Frames(); ++i) ASSERT_NEAR(again.left[i], verses[0].left[i], 1e-6f) << i;
}

}  // namespace
