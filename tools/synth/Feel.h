// Feel: how a player plays a part, as opposed to the part as written.
//
// Every hit of a lane and every note of a loop gets its own level and its own
// place around the grid, from the settings of its lane or loop (all 0 by
// default, so a part without them plays exactly as written):
//
//   dynamics  dB   a random level change per hit or note (its standard deviation)
//   timing    ms   a random shift of each onset (its standard deviation)
//   late      ms   every onset this much late (a lay-back), or early when negative
//   accent    dB   louder on the one (a bar's first step)
//   offbeat   dB   softer (negative) off the beat
//   turn      dB   the last bar swells (or falls) to this by its end: the turn
//
// The random parts are seeded by the theme's seed, the loop, the verse, the
// lane and the event, so a recipe always renders the same. A hit or note that
// is humanised also gets a `variation` in [-1, 1] that the drums use to vary
// their tone from hit to hit (no two strikes of a real drum are the same).
// Nothing moves before the loop's start or past its end, so a downbeat stays in
// its own pass.
//
//   for (const synth::Played& p : synth::PlayLane(theme, loop, 0, 0)) ...  // p.start, p.velocity
#pragma once
#include <cstdint>
#include <vector>

#include "tools/synth/Recipe.h"

namespace synth {

struct Played {
    int64_t start = 0;      // sample in the loop, where the voice starts
    int64_t grid = 0;       // where the recipe puts it (with the theme's swing)
    double velocity = 0.8;  // after the feel
    double written = 0.8;   // the recipe's
    double variation = 0;   // -1 .. 1: this strike's own tone (0 when the part is not humanised)
};

// Every hit of one lane of a percussion verse, in step order.
std::vector<Played> PlayLane(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse, size_t lane);
// Every note of a pitched verse, in the verse's note order (the pitches of a chord share it).
std::vector<Played> PlayNotes(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse);

}  // namespace synth
