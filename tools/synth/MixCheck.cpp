/*
 * Finds the largest sum that a limited number of loops can reach, and measures the level of one
 * chosen stack. Both functions pick verses through VerseOf, so loops with fewer verses still take
 * part in later cycles, and both add samples without gain or limiting, so a result may exceed 1.
 */
#include "tools/synth/MixCheck.h"

#include <algorithm>
#include <cmath>

namespace synth {
namespace {

// Needs at least one verse: WorstMix returns early without it, MixLevel leaves it to its caller.
const Stereo& VerseOf(const std::vector<Stereo>& verses, size_t cycle) { return verses[cycle < verses.size() ? cycle : 0]; }

}  // namespace

MixPeak WorstMix(const std::vector<std::vector<Stereo>>& loops, size_t count) {
    MixPeak worst;
    size_t cycles = 0;
    size_t frames = 0;
    for (const auto& l : loops) {
        if (l.empty()) return worst;
        cycles = std::max(cycles, l.size());
        frames = std::max(frames, l.front().Frames());
    }
    // nth_element below needs a position inside `values`, so count must lie between 1 and the
    // number of loops.
    count = std::min(count, loops.size());
    if (count == 0) return worst;
    std::vector<std::pair<float, size_t>> values(loops.size());
    for (size_t c = 0; c < cycles; ++c) {
        std::vector<const Stereo*> verses;
        for (const auto& l : loops) verses.push_back(&VerseOf(l, c));
        for (size_t i = 0; i < frames; ++i) {
            for (int channel = 0; channel < 2; ++channel) {
                // Flipping the sign turns the deepest negative sum into a largest positive one.
                for (int sign = -1; sign <= 1; sign += 2) {
                    for (size_t k = 0; k < verses.size(); ++k) {
                        const auto& ch = channel ? verses[k]->right : verses[k]->left;
                        values[k] = {i < ch.size() ? ch[i] * float(sign) : 0.0f, k};
                    }
                    // Moves the `count` largest to the front in no set order; the index travels
                    // with each value.
                    std::nth_element(values.begin(), values.begin() + long(count) - 1, values.end(),
                                     [](const auto& a, const auto& b) { return a.first > b.first; });
                    double sum = 0;
                    // Values 0.5, -0.3 and 0.4 with count 2 give 0.9. Negative ones add nothing,
                    // so fewer loops may win.
                    for (size_t k = 0; k < count; ++k) sum += std::max(0.0f, values[k].first);
                    // Strictly greater: the earliest of equal peaks stays, and silence leaves the
                    // loop list empty.
                    if (sum > worst.peak) {
                        worst.peak = sum;
                        worst.cycle = c;
                        worst.frame = int64_t(i);
                        worst.loops.clear();
                        for (size_t k = 0; k < count; ++k) {
                            if (values[k].first > 0) worst.loops.push_back(values[k].second);
                        }
                    }
                }
            }
        }
    }
    std::sort(worst.loops.begin(), worst.loops.end());
    return worst;
}

Level MixLevel(const std::vector<std::vector<Stereo>>& loops, const std::vector<size_t>& chosen, size_t cycle) {
    Level level;
    size_t frames = 0;
    for (const size_t k : chosen) frames = std::max(frames, loops[k].front().Frames());
    if (frames == 0) return level;
    double energy = 0;
    for (size_t i = 0; i < frames; ++i) {
        double l = 0, r = 0;
        for (const size_t k : chosen) {
            const Stereo& s = VerseOf(loops[k], cycle);
            if (i < s.Frames()) {
                l += s.left[i];
                r += s.right[i];
            }
        }
        level.peak = std::max({level.peak, std::abs(l), std::abs(r)});
        energy += l * l + r * r;
    }
    // The energy covers both channels, hence twice the frames.
    level.rms = std::sqrt(energy / double(2 * frames));
    return level;
}

double ToDb(double linear) { return linear > 0 ? 20 * std::log10(linear) : -200; }

}  // namespace synth
