// MixRender: renders a mix file offline, equal to the recording it was saved
// with, to the sample (`quiv-author render`).
//
// It does not re-derive the game's timing: it builds the real stage (the
// conductor, the tiles, the performers) on an engine whose clock visits the
// recorded moments exactly, replays the actions through the conductor
// (MixReplay.h) and plays the logged effect sounds, with the offline audio
// device and the run's latency; what an action or an effect sound sends outside
// the clock starts on the sample the take's mixer applied it at
// (StageMoment::applied). The plain sum of the voices over the recording's
// samples goes through a master bus started fresh at its first
// sample, as the stage's recording did, into the output file (WAV, FLAC or Ogg
// Vorbis by its extension). Between the recorded moments the clock steps a tenth
// of a second at a time (ticks still start their loops on their own samples);
// it never lets a frame fall between an action's frame and the one before it,
// so every tick falls on the same side of every action.
//
// A beat the catalogue no longer has is named in a warning and the rest renders.
//
//   author::RenderReport r = author::RenderMix("take.quivmix", "again.flac");
//   if (!r.ok) std::cerr << r.error;
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace author {

struct RenderReport {
    bool ok = false;
    std::string error;                  // names the file and the problem when !ok
    std::vector<std::string> warnings;  // beats gone from the catalogue, performers missing
    int64_t frames = 0;                 // samples of the mix written (the bus's delay follows)
    double seconds = 0;                 // the same in seconds
};

// The content folder is the one engine::Resources has (set it first for another).
// `progress`, when given, hears the share done (0..1) now and then.
RenderReport RenderMix(const std::string& mixPath, const std::string& outPath,
                       const std::function<void(double)>& progress = nullptr);

}  // namespace author
