// WavFile: the loops as files: 48 kHz, stereo, 16-bit PCM WAV.
//
// Writing goes to "<path>.part" and is renamed into place only once complete,
// so a file of that name is always whole; a failure names the file and leaves
// nothing behind. Samples are rounded to the nearest 16-bit step with no
// dither, so the same audio always gives the same bytes.
//
// A loop's file may hold a tail after the loop: the sampler chunk then marks a
// forward loop over the loop's frames, and what follows is what rings past its end.
//
//   if (!synth::WriteWav("out/pop/bass_v1.wav", audio)) return 1;  // the reason is logged
#pragma once
#include <optional>
#include <string>

#include "tools/synth/Dsp.h"

namespace synth {

bool WriteWav(const std::string& path, const Stereo& audio, const Stereo& tail = {});
// Any file libsndfile reads, as stereo float at its own rate (mono is doubled); nullopt with a message otherwise.
// A file with a loop marker gives the loop, and its tail in `tail` when asked for.
std::optional<Stereo> ReadWav(const std::string& path, int* sampleRate = nullptr, Stereo* tail = nullptr);

}  // namespace synth
