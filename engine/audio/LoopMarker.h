// LoopMarker: where a loop ends in a sound file; what follows is its tail, which rings on
// into the next pass.
//
// A WAV carries it as a sampler chunk's forward loop from the first frame. FLAC has no such
// chunk, so a FLAC carries it as its comment "loop-end=N" (the installed game keeps its rendered
// loops as FLAC copies of the WAVs: the same samples in a quarter of the space).
//
//   const int64_t end = engine::LoopMarkerOf(file);   // -1: no marker, the whole file loops
#pragma once
#include <cstdint>
#include <string>

struct sf_private_tag;  // libsndfile's file handle

namespace engine {

// The loop's end in frames, or -1 when the file marks none (or marks it unusably).
int64_t LoopMarkerOf(sf_private_tag* file);
// The comment a FLAC copy carries for a loop ending at `frames`.
std::string LoopMarkerComment(int64_t frames);

// Writes `flac` as a lossless copy of the 16-bit WAV `wav`, its loop marker carried over, and
// reads it back: true only when the copy holds the same samples. Another WAV (float, 24-bit) is
// not copied: false with `why`. The copy is written beside `flac` and renamed into place.
bool WriteFlacCopy(const std::string& wav, const std::string& flac, std::string& why);

}  // namespace engine
