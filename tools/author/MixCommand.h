// quiv-author mix: previews a combination of clips as one WAV file.
//
// Every input starts at sample 0 at full volume and goes through the game's own
// mixer and master bus (offline), so the preview sounds exactly as the clips
// would together in the game; a loop's tail rings on after it. With raw, the
// plain sum, clamped only where it would pass full scale, sample for sample.
// The output is stereo, 48 kHz, 32-bit float, as long as the longest input
// with its tail (and the bus's 1.3 ms).
//
// The inputs are read, resampled and summed a block at a time and the output is
// written as it goes, so memory does not grow with the clips' length; the sum is
// the one the mixer makes, to the bit (see MixCommand.cpp).
//
//   quiv-author mix --out preview.wav drums.ogg bass.ogg lead.flac
//   quiv-author mix --raw --out sum.wav drums.ogg bass.ogg
#pragma once
#include <string>
#include <vector>

namespace author {

// 0 on success; 1 with a message on standard error (no inputs, an unreadable input, an unwritable output).
int RunMix(const std::vector<std::string>& inputs, const std::string& out, bool raw = false);

}  // namespace author
