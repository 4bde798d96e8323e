// Rendering loops: exact, repeatable, seamless and at their level.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/tools/synth/SynthTestKit.h"
#include "tools/synth/LoopRenderer.h"

namespace {

using synthtest::MustParse;
using synthtest::Theme;

// The largest jump between neighbouring samples inside the loop, and the one across its seam.
struct Steps {
    // Each is a difference within one channel, taking the larger of left and right; left is never
    // compared with right.
    float inside = 0, seam = 0;
};
// Needs at least one frame, as the seam reads the last one. Pure silence gives 0 for both steps,
// so "seam <= inside" proves nothing until something is known to sound.
Steps StepsOf(const synth::Stereo& s) {
    Steps out;
    // Starts at 1 because each sample is compared with its predecessor; the predecessor of sample
    // 0 is the last sample, and that pair is kept apart as the seam.
    for (size_t i = 1; i < s.Frames(); ++i)
        out.inside = std::max({out.inside, std::abs(s.left[i] - s.left[i - 1]), std::abs(s.right[i] - s.right[i - 1])});
    const size_t last = s.Frames() - 1;
    out.seam = std::max(std::abs(s.left[0] - s.left[last]), std::abs(s.right[0] - s.right[last]));
    return out;
}

// Takes the louder channel over the frames from `from` up to but not including `to`, which may be
// at most Frames(). An empty range gives 0.
float PeakOf(const synth::Stereo& s, size_t from, size_t to) {
    float peak = 0;
    for (size_t i = from; i < to; ++i) peak = std::max({peak, std::abs(s.left[i]), std::abs(s.right[i])});
    return peak;
}

// One loop of every instrument, each as a recipe entry.
const char* const kEveryKind[] = {
    R"({"name": "kick", "instrument": "kick", "verses": [{"steps": "x..x"}]})",
    R"({"name": "snare", "instrument": "snare", "verses": [{"steps": "..x."}]})",
    R"({"name": "clap", "instrument": "clap", "verses": [{"steps": "..X."}]})",
    R"({"name": "hat", "instrument": "hat", "verses": [{"steps": "xxo."}]})",
    R"({"name": "shaker", "instrument": "shaker", "verses": [{"steps": "xgxg"}]})",
    R"({"name": "perc", "instrument": "kit", "settings": {"perc": {"sound": "tom"}, "perc2": {"sound": "cowbell"}, "perc3": {"sound": "snap"}},
        "verses": [{"steps": {"perc": "x...", "perc2": ".x..", "perc3": "..x.", "perc4": "...x"}}]})",
    R"({"name": "bass", "instrument": "bass", "settings": {"wave": "reese", "glide": 0.05}, "verses": [{"notes": [[0, 1, "1"], [1, 1, "5"]]}]})",
    R"({"name": "sub", "instrument": "bass", "settings": {"wave": "sub"}, "verses": [{"notes": [[0, 2, "1"]]}]})",
    R"({"name": "pad", "instrument": "pad", "verses": [{"notes": [[0, 4, "1 3 5"]]}]})",
    R"({"name": "keys", "instrument": "keys", "settings": {"strum": 0.02}, "verses": [{"notes": [[0, 2, "1 3 5"]]}]})",
    R"({"name": "stab", "instrument": "stab", "verses": [{"notes": [[0.5, 0.25, "1 3 5"]]}]})",
    R"({"name": "pluck", "instrument": "pluck", "verses": [{"notes": [[0, 0.5, "1"], [1, 0.5, "5"]]}]})",
    R"({"name": "bell", "instrument": "bell", "verses": [{"notes": [[0, 1, "1"]]}]})",
    R"({"name": "mallet", "instrument": "mallet", "verses": [{"notes": [[0, 1, "3"]]}]})",
    R"({"name": "string", "instrument": "string", "verses": [{"notes": [[0, 1, "5,"]]}]})",
    R"({"name": "lead", "instrument": "lead", "settings": {"wave": "mix"}, "verses": [{"notes": [[0, 1, "1"], [1, 2, "2"]]}]})",
    R"({"name": "choir", "instrument": "choir", "settings": {"vowel": "ee"}, "verses": [{"notes": [[0, 3, "1 5"]]}]})",
    R"({"name": "chop", "instrument": "chop", "settings": {"syllable": "yeah"}, "verses": [{"notes": [[0, 0.5, "5"]]}]})",
    R"({"name": "hum", "instrument": "hum", "verses": [{"notes": [[0, 3, "3"]]}]})",
};

// No entry sets a "peak" of its own, so each loop has to come out at the default level of -12 dB,
// an amplitude of about 0.251.
TEST(LoopRendererTest, EveryInstrumentPeaksAtTheLoopLevelWithoutClipping) {
    std::string loops;
    for (const char* l : kEveryKind) loops += (loops.empty() ? "" : ",") + std::string(l);
    const auto theme = MustParse(Theme(loops, 120, 1, R"(, "swing": 0.1)"));
    // MustParse hands back an empty recipe after a refusal, so without this stop the loop below
    // would run over nothing.
    ASSERT_EQ(theme.loops.size(), std::size(kEveryKind));
    for (const synth::LoopRecipe& loop : theme.loops) {
        const auto verses = synth::RenderLoop(theme, loop);
        ASSERT_EQ(verses.size(), 1u) << loop.name;
        const float peak = verses[0].Peak();
        // 0.01 dB is about 0.1 % of the amplitude. A silent verse fails here too, since the
        // logarithm of 0 is minus infinity.
        EXPECT_NEAR(20 * std::log10(peak), -12.0, 0.01) << loop.name;
        // Checked sample by sample because comparisons with NaN are false, so a maximum can pass
        // over one. The ASSERT ends the test at the first bad sample instead of reporting up to
        // 96000 of them.
        for (size_t i = 0; i < verses[0].Frames(); ++i) {
            ASSERT_TRUE(std::isfinite(verses[0].left[i]) && std::isfinite(verses[0].right[i])) << loop.name << " at " << i;
        }
    }
}

// The entries are picked by position: 3 is the hat, 8 the pad and 16 the choir. Inserting an entry
// earlier in kEveryKind changes what this test covers.
TEST(LoopRendererTest, TheSameRecipeGivesTheSameSamples) {
    // Noise, random phases, detuned voices, formants, effects: everything that could vary.
    const std::string text = Theme(std::string(kEveryKind[3]) + "," + kEveryKind[8] + "," + kEveryKind[16] + "," +
                                   R"({"name": "fx", "instrument": "snare", "settings": {"reverb": 0.5, "delay": 0.75, "drive": 0.5, "duck": 0.5},
                                       "verses": [{"steps": "x..."}, {"steps": "x.x."}]})");
    // Parsed twice, so that equal samples cannot come from state kept in one shared recipe object.
    const auto a = MustParse(text);
    const auto b = MustParse(text);
    for (size_t l = 0; l < a.loops.size(); ++l) {
        const auto first = synth::RenderLoop(a, a.loops[l]);
        const auto second = synth::RenderLoop(b, b.loops[l]);
        // Must hold before the loop below, which indexes `second` by the verse count of `first`.
        ASSERT_EQ(first.size(), second.size());
        for (size_t v = 0; v < first.size(); ++v) {
            // Whole channels are compared exactly, without a tolerance: one differing bit of
            // rounding is already a failure.
            EXPECT_EQ(first[v].left, second[v].left) << a.loops[l].name;
            EXPECT_EQ(first[v].right, second[v].right) << a.loops[l].name;
        }
    }
}

TEST(LoopRendererTest, EveryVerseHasTheThemesExactLength) {
    struct Case {
        double bpm;
        int bars;
        int64_t frames;
    };
    // Frames are bars * 4 beats * 60 / bpm * 48000. Two bars at 93 bpm give 247741.94, which must
    // round to 247742 rather than be cut to 247741; the other two cases come out whole.
    for (const Case c : {Case{120, 1, 96000}, Case{93, 2, 247742}, Case{128, 4, 360000}}) {
        // In the one-bar case the second verse's note starts at beat 3.9 and lasts to 5.9, past
        // the end at beat 4. It must not make that verse any longer than the first.
        const auto theme = MustParse(Theme(R"({"name": "b", "instrument": "pluck",
            "verses": [{"notes": [[0, 0.5, "C4"]]}, {"notes": [[3.9, 2, "E4"]]}]})", c.bpm, c.bars));
        const auto verses = synth::RenderLoop(theme, theme.loops[0]);
        ASSERT_EQ(verses.size(), 2u);
        for (const synth::Stereo& v : verses) {
            EXPECT_EQ(int64_t(v.left.size()), c.frames) << c.bpm;
            EXPECT_EQ(int64_t(v.right.size()), c.frames) << c.bpm;
        }
    }
}

TEST(LoopRendererTest, ASustainedPadJoinsItsOwnStart) {
    // Held over the whole loop, with a slow filter sweep, reverb and delay: every part of it must wrap.
    const auto theme = MustParse(Theme(R"(
        {"name": "pad", "instrument": "pad", "settings": {"attack": 0.3, "release": 1.5, "sweep": 1, "sweepBeats": 3},
         "verses": [{"notes": [[0, 8, "1 3 5"]]}]},
        {"name": "wet", "instrument": "pad", "settings": {"reverb": 1, "room": 1, "delay": 0.75, "feedback": 0.8},
         "verses": [{"notes": [[0, 8, "1 3 5"]]}]})", 120, 2));
    // Both chords are held for 8 beats, exactly the two bars, so the notes end where the loop
    // starts again and the seam falls in the middle of sound.
    for (const synth::LoopRecipe& loop : theme.loops) {
        const auto verse = synth::RenderLoop(theme, loop).front();
        const Steps steps = StepsOf(verse);
        // Guards the two checks below: a silent verse has steps of 0 and would pass both.
        EXPECT_GT(steps.inside, 0.0f);
        EXPECT_LE(steps.seam, steps.inside) << loop.name;  // the seam is just another pair of neighbours
        // An absolute limit as well, because a loop with a large jump somewhere inside would let
        // an equally large one through at the seam.
        EXPECT_LT(steps.seam, 0.01f) << loop.name;
    }
}

// The pad's note ends exactly at the loop's end, leaving its release to come round. The pluck and
// the clap both start at beat 2, the clap as the ninth of sixteen steps, and bring an echo and a
// reverb with them.
TEST(LoopRendererTest, TailsThatPassTheEndSoundAtTheStart) {
    const auto theme = MustParse(Theme(R"(
        {"name": "late", "instrument": "pad", "settings": {"attack": 0.05, "release": 0.8}, "verses": [{"notes": [[3, 1, "C4"]]}]},
        {"name": "echo", "instrument": "pluck", "settings": {"delay": 1, "feedback": 0.6, "delayMix": 0.8}, "verses": [{"notes": [[2, 0.25, "C4"]]}]},
        {"name": "room", "instrument": "clap", "settings": {"reverb": 1, "room": 1}, "verses": [{"steps": ".... .... x... ...."}]})", 120, 1));
    // One beat at 120 bpm and 48000 samples a second. It has to follow the tempo given to Theme
    // above; the quarter of it searched below is 6000 frames, or 125 ms.
    const size_t beat = 24000;
    for (const synth::LoopRecipe& loop : theme.loops) {
        const auto verse = synth::RenderLoop(theme, loop).front();
        // Nothing starts in the first beat; what sounds there came round from the end.
        EXPECT_GT(PeakOf(verse, 0, beat / 4), 0.01f) << loop.name;
        const Steps steps = StepsOf(verse);
        // Sound at the start is not enough: a tail folded back at the wrong place would still be
        // heard there, but would jump at the seam.
        EXPECT_LE(steps.seam, steps.inside) << loop.name;
    }
}

// The verses differ only in the note's fourth value, 0.3 against 1. If the level followed it
// directly, the first would lie 20 * log10(0.3), about 10.5 dB, below the second, near -28.5 dB;
// the limit of -24 leaves room for other curves. A gain worked out for each verse would lift both
// to -18 and fail.
TEST(LoopRendererTest, VersesShareOneGainSoAQuietVerseStaysQuiet) {
    const auto theme = MustParse(Theme(R"({"name": "p", "instrument": "pluck", "settings": {"peak": -18},
        "verses": [{"notes": [[0, 0.5, "C4", 0.3]]}, {"notes": [[0, 0.5, "C4", 1]]}]})"));
    const auto verses = synth::RenderLoop(theme, theme.loops[0]);
    EXPECT_NEAR(20 * std::log10(verses[1].Peak()), -18.0, 0.01);
    EXPECT_LT(20 * std::log10(verses[0].Peak()), -24.0);
}

// Theme's defaults apply here, 120 bpm and one bar, so a sixteenth is 6000 samples.
TEST(LoopRendererTest, ARetriggeredKickCutsItsPreviousHit) {
    // Four kicks a sixteenth apart must not pile up over one another.
    const auto theme = MustParse(Theme(R"(
        {"name": "k", "instrument": "kick", "settings": {"decay": 1}, "verses": [{"steps": "x... .... .... ...."}, {"steps": "xxxx .... .... ...."}]})"));
    // The comparison relies on both verses sharing one gain. If hits piled up, the second verse
    // would take the peak level and push the single kick down to about half of it, far outside the
    // 10 % allowed. With a gain for each verse the two peaks would match whatever the kicks did.
    const auto verses = synth::RenderLoop(theme, theme.loops[0]);
    // Piled up they would peak at about twice; the offset blocker shapes the two a little differently.
    EXPECT_NEAR(verses[0].Peak(), verses[1].Peak(), verses[1].Peak() * 0.1);
}

}  // namespace
