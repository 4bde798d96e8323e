// Instruments: one voice of any kind, rendered on its own from its first sample
// to the end of its tail.
//
// The loop renderer asks for one voice per hit or per pitch of a note and adds
// it into the loop where it starts, wrapping what passes the loop's end to its
// start. A voice reads only its request and its settings (plus a fixed-seed
// noise source), so the same request gives the same samples on every run.
//
//   synth::VoiceRequest v;  v.pitch = 45;  v.seconds = 0.5;
//   const synth::Stereo s = synth::RenderVoice(synth::Kind::Bass, params, v);
#pragma once
#include <cstdint>

#include "tools/synth/Dsp.h"
#include "tools/synth/Instrument.h"

namespace synth {

struct VoiceRequest {
    double pitch = 60;        // MIDI number
    double fromPitch = -1;    // where a glide starts (MIDI); negative: no glide
    double seconds = 0.25;    // how long the note is held; drums: time to the next hit of their lane (hats choke on it)
    double velocity = 0.8;    // 0..1
    bool open = false;        // hats: the open sound
    double stepDown = 1;      // semitones to the next note of the key below the pitch (a falling syllable ends there)
    uint64_t seed = 1;
    double variation = 0;     // -1..1: this strike's own tone (Feel.h); 0 plays the instrument as it is
    // Where the voice starts in its loop, for modulation that must repeat with the loop.
    int64_t start = 0;
    int64_t loopFrames = 0;
    double samplesPerBeat = 24000;
};

Stereo RenderVoice(Kind kind, const Params& params, const VoiceRequest& voice);

// The four families, each in its own source file.
Stereo RenderDrum(Kind kind, const Params& params, const VoiceRequest& voice);
Stereo RenderTone(Kind kind, const Params& params, const VoiceRequest& voice);
Stereo RenderVocal(Kind kind, const Params& params, const VoiceRequest& voice);
Stereo RenderFx(Kind kind, const Params& params, const VoiceRequest& voice);

}  // namespace synth
