// quiv-synth: renders the music recipes into loops.
//
//   quiv-synth --out build/generated/music content/music
//   quiv-synth --check content/music/pop.json        # read and check only
//   quiv-synth --report --out /tmp/music content/music  # also print levels and the loudest mix
//   quiv-synth --measure build/generated/music            # joins, offsets, key, loudness of rendered loops
//   quiv-synth --feel content/music                       # how each drum lane and pitched loop is played
#include <CLI/CLI.hpp>  // command line

#include "engine/core/Log.h"
#include "tools/synth/FeelCheck.h"
#include "tools/synth/MusicCheck.h"
#include "tools/synth/SynthRun.h"

int main(int argc, char** argv) {
    CLI::App app{"quiv-synth: renders music recipes (content/music/*.json) into 48 kHz stereo 16-bit WAV loops and one-shot sounds"};
    synth::RunOptions options;
    bool verbose = false, feel = false;
    std::string measure;
    app.add_option("inputs", options.inputs, "Recipe files, or folders of them");
    app.add_option("--measure", measure, "Print how the loops a run wrote into this folder sound: joins, offsets, key, loudness");
    app.add_option("--out", options.outDir, "Folder to write <theme>/<loop>_v<k>.wav, <recipe>/<sound>.wav and index.json into");
    app.add_option("--jobs", options.jobs, "Threads to render with (default: one per core)")->check(CLI::Range(1, 256));
    app.add_flag("--feel", feel, "Print how the recipes' drum lanes and pitched loops are played: level and onset spreads, velocities, bars");
    app.add_flag("--check", options.checkOnly, "Only read and check the recipes");
    app.add_flag("--report", options.report, "Print each loop's peak and RMS and each theme's loudest mix");
    app.add_option("--mix-size", options.mixSize, "How many loops can play at once; headroom and the report stack this many (default 7)")->check(CLI::Range(1, 64));
    app.add_flag("-v,--verbose", verbose, "Print progress lines");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 1;
    }
    if (!measure.empty()) return synth::PrintMeasures(measure);
    if (feel) return synth::PrintFeel(options.inputs);
    if (options.inputs.empty()) {
        engine::Log::Error("quiv-synth: no recipes given");
        return 1;
    }
    if (!options.checkOnly && options.outDir.empty()) {
        engine::Log::Error("quiv-synth: --out is needed to write loops (or give --check)");
        return 1;
    }
    engine::Log::SetVerbose(verbose || options.report);
    return synth::RunSynth(options);
}
