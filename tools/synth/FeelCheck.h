// FeelCheck: whether the recipes' parts sound played rather than programmed,
// measured on what the renderer plays (Feel.h): each drum hit rendered on its
// own, each note's velocity, and the bars of every drum verse.
//
//   for (const synth::LaneFeel& lane : synth::MeasureFeel(theme)) ...   // one row per drum lane or pitched loop
#pragma once
#include <string>
#include <vector>

#include "tools/synth/Recipe.h"

namespace synth {

struct LaneFeel {
    std::string loop, lane;  // lane: the drum of a percussion loop ("snare", "perc2"); empty for a pitched loop
    Role role = Role::Drums;
    size_t hits = 0;         // hits or notes, over every verse
    // Drums: the widest level spread of the hits of one symbol (x, X, g, o), highest to lowest in dB
    // (each strike's RMS over its first 50 ms).
    double levelSpreadDb = 0;
    // Drums: onsets against the (swung) grid, ms: their standard deviation, mean and largest size.
    double onsetSpreadMs = 0, onsetMeanMs = 0, onsetMostMs = 0;
    // Drums: the mean correlation of consecutive hits of one symbol (1: the same sound again).
    double similarity = 0;
    // Pitched: how many different velocities the notes get, and their spread in dB.
    size_t velocities = 0;
    double velocitySpreadDb = 0;
    // Drum loops: the fewest distinct bars of any verse (a lane row carries its loop's figure).
    size_t distinctBars = 0;
};

// One row per lane of every drum loop and one per pitched loop (effects have no part to play).
std::vector<LaneFeel> MeasureFeel(const ThemeRecipe& theme);
// Prints the rows of every theme among the recipes; 0, or 1 when a recipe is refused.
int PrintFeel(const std::vector<std::string>& inputs);

}  // namespace synth
