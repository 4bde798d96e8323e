// Effects: what a loop goes through as a whole after its voices are summed:
// low- and high-pass filters, soft drive, a tempo-synced ping-pong delay, a
// small reverb, a blocker that takes out any offset, stereo width and pan, and
// ducking on every beat (the "pump" of a side-chained compressor).
//
// The loop must join its own start seamlessly, so the stateful effects run over
// the loop several times and the last pass is kept: by then the echoes and the
// reverb of the loop's end are already sounding at its start.
//
//   const synth::Stereo wet = synth::ApplyLoopEffects(dry, loop.params, theme.SamplesPerBeat());
#pragma once
#include "tools/synth/Dsp.h"
#include "tools/synth/Instrument.h"

namespace synth {

Stereo ApplyLoopEffects(const Stereo& dry, const Params& params, double samplesPerBeat);
// One pass from silence, for a sound that plays once: nothing comes round from its end.
Stereo ApplyOneShotEffects(const Stereo& dry, const Params& params, double samplesPerBeat);

// How long the effects ring on after their input stops.
double EffectTailSeconds(const Params& params, double samplesPerBeat);
// How many passes over a loop of `frames` the effects need to reach a steady state.
int EffectPasses(const Params& params, double samplesPerBeat, size_t frames);

}  // namespace synth
