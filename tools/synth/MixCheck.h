// MixCheck: how loud a theme can get when the player stacks its loops.
//
// The game sums loops plainly and only clamps above full scale, so what
// matters is the loudest sum any `count` or fewer loops of a theme can make, in every
// cycle of verses (verse k in cycle k; a loop without verse k plays its first).
// At each sample the worst choice is the (up to) `count` largest values of one sign, so
// the worst case over every combination takes one pass, not one per combination.
//
//   const synth::MixPeak worst = synth::WorstMix(loops, 7);   // loops[i][verse]
//   if (worst.peak >= 1) ...  // some 7 loops would clip
#pragma once
#include <cstdint>
#include <vector>

#include "tools/synth/Dsp.h"

namespace synth {

struct MixPeak {
    double peak = 0;     // linear, 1 = full scale
    size_t cycle = 0;    // the cycle of verses where it happens
    int64_t frame = 0;
    std::vector<size_t> loops;  // the loops that make it, by index (at most count)
};

MixPeak WorstMix(const std::vector<std::vector<Stereo>>& loops, size_t count);

struct Level {
    double peak = 0, rms = 0;  // linear
};
// Peak and RMS of the plain sum of the chosen loops, in one cycle.
Level MixLevel(const std::vector<std::vector<Stereo>>& loops, const std::vector<size_t>& chosen, size_t cycle);

double ToDb(double linear);

}  // namespace synth
