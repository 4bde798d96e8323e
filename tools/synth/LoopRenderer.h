// LoopRenderer: turns one loop of a recipe into its verses' audio.
//
// Each hit or note becomes a voice, added where it starts; a tail that passes
// the loop's end continues at its start, so the loop plays round without a
// click. Then the loop's effects run (see Effects.h) and the verses get one
// common gain that brings the loudest of them to the loop's "peak" setting
// (-12 dBFS unless the recipe says otherwise): verses keep their relative
// levels. (The run may still turn a whole theme down for headroom, SynthRun.h.)
//
// Every verse is exactly theme.LengthSamples() frames of 48 kHz stereo.
//
//   const std::vector<synth::Stereo> verses = synth::RenderLoop(theme, theme.loops[0]);
#pragma once
#include <vector>

#include "tools/synth/Dsp.h"
#include "tools/synth/Recipe.h"

namespace synth {

std::vector<Stereo> RenderLoop(const ThemeRecipe& theme, const LoopRecipe& loop);

// The voices of one verse summed and wrapped, before effects and level.
Stereo RenderDry(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse);

}  // namespace synth
