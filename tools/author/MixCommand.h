// quiv-author mix: previews a combination of clips as one WAV file.
//
// Every input starts at sample 0 at full volume and goes through the game's own
// mixer (offline), so the preview sounds exactly as the clips would together in
// the game: a plain sum, clamped only where it would pass full scale. The
// output is stereo, 48 kHz, 32-bit float, as long as the longest input.
//
//   quiv-author mix --out preview.wav drums.ogg bass.ogg lead.flac
#pragma once
#include <string>
#include <vector>

namespace author {

// 0 on success; 1 with a message on standard error (no inputs, an unreadable input, an unwritable output).
int RunMix(const std::vector<std::string>& inputs, const std::string& out);

}  // namespace author
