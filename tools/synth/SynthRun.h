// SynthRun: what quiv-synth does, as one call the tests can make too.
//
// Reads every recipe first; if any is refused, nothing is written and the run
// fails, so a build never mixes loops of an old recipe with a new one. Then it
// renders every loop on a pool of threads (each loop is independent, so the
// result does not depend on the number of threads). A theme in which some
// mixSize loops together could pass -1 dBFS is turned down as a whole (see
// MixCheck.h), since the game sums loops plainly. Then it writes
// <out>/<theme>/<loop>_v<k>.wav for every verse (and <out>/<recipe>/<sound>.wav
// for every sound of a one-shot recipe, which is not turned down), and last of all
// <out>/index.json, which lists the themes, their loops and files, and which
// the build uses as its stamp. Files an earlier index listed that this run no
// longer makes are removed.
//
//   synth::RunOptions o;  o.inputs = {"content/music"};  o.outDir = "build/generated/music";
//   return synth::RunSynth(o);   // 0, or 1 after logging why
#pragma once
#include <string>
#include <vector>

namespace synth {

struct RunOptions {
    std::vector<std::string> inputs;  // recipe files, or folders whose *.json are recipes
    std::string outDir;
    unsigned jobs = 0;                // 0: one per core
    bool checkOnly = false;           // read and check the recipes, write nothing
    bool report = false;              // log each loop's level and each theme's worst mix
    size_t mixSize = 7;               // how many loops can play at once: the headroom and the report stack this many
};

int RunSynth(const RunOptions& options);

}  // namespace synth
