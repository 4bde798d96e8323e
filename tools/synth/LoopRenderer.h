// LoopRenderer: turns one loop of a recipe into its verses' audio.
//
// Each hit or note becomes a voice, added where it starts; a tail that passes
// the loop's end continues at its start, so the loop plays round without a
// click. That is a verse as it sounds repeating itself. Asked for, each verse's
// tail comes too: what one pass rings on past its end (notes, echoes, reverb),
// so that the game can start another verse under the tail of the one before,
// rather than under the new verse's own (see LoopBody and Heard). Then the loop's effects run (see Effects.h) and the verses get one
// common gain that brings the loudest of them to the loop's "peak" setting
// (-12 dBFS unless the recipe says otherwise): verses keep their relative
// levels. (The run may still turn a whole theme down for headroom, SynthRun.h.)
//
// Every verse is exactly theme.LengthSamples() frames of 48 kHz stereo.
//
// A one-shot sound renders the same way, but once: its voices and effects
// start from silence, what passes its end is cut rather than wrapped, each
// layer is brought to its own "peak" before they are summed, the last 10 ms
// fade to silence, and the sum is brought to the sound's peak.
//
//   const std::vector<synth::Stereo> verses = synth::RenderLoop(theme, theme.loops[0]);
//   const synth::Stereo click = synth::RenderOneShot(ui, ui.sounds[0]);   // ui.oneShot
#pragma once
#include <vector>

#include "tools/synth/Dsp.h"
#include "tools/synth/Recipe.h"

namespace synth {

constexpr double kOneShotFadeSeconds = 0.01;

// tails (optional) gets one tail per verse, at most the loop's length, at the same gain as the verses.
std::vector<Stereo> RenderLoop(const ThemeRecipe& theme, const LoopRecipe& loop, std::vector<Stereo>* tails = nullptr);

// A verse without its own tail at its start: what the game plays, with a tail after it, from each boundary.
Stereo LoopBody(const Stereo& verse, const Stereo& tail);
// A verse as heard after a pass of another (or the same) verse whose tail is previousTail.
Stereo Heard(const Stereo& verse, const Stereo& ownTail, const Stereo& previousTail);

// Exactly sound.Frames() frames.
Stereo RenderOneShot(const ThemeRecipe& recipe, const OneShotRecipe& sound);

// Each hit of one lane of a percussion verse on its own, as the loop plays it, before effects and level.
std::vector<Stereo> LaneVoices(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse, size_t lane);

// The voices of one verse summed and wrapped, before effects and level.
Stereo RenderDry(const ThemeRecipe& theme, const LoopRecipe& loop, size_t verse);

}  // namespace synth
