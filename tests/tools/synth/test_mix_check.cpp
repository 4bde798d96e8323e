// The loudest mix of a theme, found in one pass, against trying every combination.
#include <gtest/gtest.h>

#include "tools/synth/Dsp.h"
#include "tools/synth/MixCheck.h"

namespace {

using Loops = std::vector<std::vector<synth::Stereo>>;

// Every combination of up to `count` loops, every cycle, every sample: the slow way.
double BruteForce(const Loops& loops, size_t count) {
    // The largest verse count is enough cycles for loops of one or two verses, which is what
    // RandomLoops makes: two cycles show every pairing of their verses.
    size_t cycles = 0;
    for (const auto& l : loops) cycles = std::max(cycles, l.size());
    double worst = 0;
    const size_t n = loops.size();
    // Bit k of the mask stands for loop k, so seven loops give 128 masks. The work doubles with
    // each loop added, and the shift needs n below 32.
    for (uint32_t mask = 0; mask < (1u << n); ++mask) {
        if (mask == 0 || size_t(__builtin_popcount(mask)) > count) continue;
        for (size_t c = 0; c < cycles; ++c) {
            std::vector<size_t> chosen;
            for (size_t k = 0; k < n; ++k) {
                if (mask & (1u << k)) chosen.push_back(k);
            }
            worst = std::max(worst, synth::MixLevel(loops, chosen, c).peak);
        }
    }
    return worst;
}

// The same seed gives the same loops, so the seed printed with a failure is enough to repeat it.
Loops RandomLoops(uint64_t seed, size_t count, size_t frames) {
    synth::Rng rng(seed);
    Loops loops(count);
    for (size_t k = 0; k < count; ++k) {
        // One or two verses, so that loops of unequal length meet in the second cycle.
        const size_t verses = 1 + rng.Next() % 2;
        for (size_t v = 0; v < verses; ++v) {
            synth::Stereo s(frames);
            for (size_t i = 0; i < frames; ++i) {
                s.left[i] = float(rng.Bipolar() * 0.3);
                s.right[i] = float(rng.Bipolar() * 0.3);
            }
            loops[k].push_back(std::move(s));
        }
    }
    return loops;
}

TEST(MixCheckTest, FindsTheLoudestCombinationOfEveryCycle) {
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        const Loops loops = RandomLoops(seed, 7, 40);
        // From single loops up to all seven at once.
        for (size_t count : {1u, 3u, 5u, 7u}) {
            const synth::MixPeak worst = synth::WorstMix(loops, count);
            EXPECT_NEAR(worst.peak, BruteForce(loops, count), 1e-5) << "seed " << seed << ", " << count << " loops";
            // Fewer than `count` is allowed: samples of opposite sign cancel, so adding a loop can
            // lower the peak.
            ASSERT_LE(worst.loops.size(), count);
            // The loops it names do make that peak, at that frame, in that cycle.
            EXPECT_NEAR(synth::MixLevel(loops, worst.loops, worst.cycle).peak, worst.peak, 1e-5) << seed;
        }
    }
}

// In the first cycle the loudest frame is 0.1 + 0.3 = 0.4; in the second it is 0.6 + 0.3 = 0.9.
// Cycles and frames count from 0, so both are reported as 1.
TEST(MixCheckTest, ALoopWithoutASecondVersePlaysItsFirstInCycleTwo) {
    Loops loops(2);
    synth::Stereo quiet(4), loud(4), other(4);
    quiet.left = {0.1f, 0.1f, 0.1f, 0.1f};
    loud.left = {0.1f, 0.6f, 0.1f, 0.1f};
    other.left = {0.0f, 0.3f, 0.0f, 0.0f};
    loops[0] = {quiet, loud};
    loops[1] = {other};
    const synth::MixPeak worst = synth::WorstMix(loops, 2);
    EXPECT_NEAR(worst.peak, 0.9, 1e-6);
    EXPECT_EQ(worst.cycle, 1u);
    EXPECT_EQ(worst.frame, 1);
    EXPECT_EQ(worst.loops, (std::vector<size_t>{0, 1}));
    // Negative values are as loud as positive ones.
    loops[1][0].right = {0.0f, 0.0f, -0.95f, 0.0f};
    // Only one loop may play, so 0.95 from the second loop's right channel has to beat the 0.6 of
    // the first loop's second verse.
    EXPECT_NEAR(synth::WorstMix(loops, 1).peak, 0.95, 1e-6);
}

}  // namespace
