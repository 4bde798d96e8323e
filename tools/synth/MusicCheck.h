// MusicCheck: the rendered music measured as the game plays it, loop by loop and
// theme by theme, for `quiv-synth --measure` and the content checks of the tests.
//
// It reads a folder that quiv-synth wrote (its index.json, then every file). A
// loop is heard from each boundary as its verse under the tail of the pass
// before (docs/audio.md), so a join is measured between what a pass ends on and
// what the next one starts with: the same verse again (the self-join), or each
// other verse (the verse-joins). Mixes are measured plain and through the
// game's master bus (engine/audio/MasterBus.h), as the player hears them.
//
//   const auto music = synth::ReadRendered("build/generated/music");
//   for (const auto& theme : *music) synth::MeasureTheme(theme);
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tools/synth/Dsp.h"
#include "tools/synth/Pitch.h"

namespace synth {

struct RenderedLoop {
    std::string name, role, instrument;
    std::vector<Stereo> verses, tails;  // each verse's loop and the tail after it (empty when the file has none)
};
struct RenderedTheme {
    std::string name;
    Key key;
    size_t cycles = 1;  // the theme's verse count
    std::vector<RenderedLoop> loops;
};

// Every theme of a rendered folder; nullopt (logged) when the index or a file cannot be read.
std::optional<std::vector<RenderedTheme>> ReadRendered(const std::string& folder);

// A verse as heard after a pass whose tail is `before` (the verse's own tail for a repeat).
Stereo HeardAfter(const Stereo& verse, const Stereo& before);

struct LoopFigures {
    std::string name, role, instrument;
    double offsetDb = -200;   // the largest offset of any verse
    double inScale = -1;      // share of pitched energy in the key; -1 for drums
    std::string offKey;       // the pitch class off the key that sounds most, and its share
    double ownStep = 0;       // the largest step inside any verse as it repeats
    double selfJoin = 0;      // the largest step where a verse joins itself
    double verseJoin = 0;     // the largest step where a verse follows another
    double verseBurstDb = 0;  // energy above 8 kHz at the worst verse-join, against the self-join's
    double above20k = 0;      // share of the energy above 20 kHz
    double truePeakOverDb = 0;  // true peak over sample peak
    double loudness = -200;   // LUFS, the first verse repeating
    double correlation = 1;   // left against right
};
struct ThemeFigures {
    std::string name;
    std::vector<LoopFigures> loops;
    std::string fullStage;       // the loops of a typical full stage
    double fullStagePlain = -200, fullStageLoudness = -200;  // LUFS: the plain sum, and after the master bus
    // Random five-loop mixes after the master bus (and their plain sums' loudness).
    double mixLoudnessLow = 0, mixLoudnessHigh = -200, mixCrestLow = 200, mixPlainLow = 0, mixPlainHigh = -200;
    size_t mixes = 0;
    double worstPeakDb = -200, worstTruePeakDb = -200;  // the loudest seven loops together, plain
    double worstBusTruePeakDb = -200;                    // and after the master bus
    std::string worst;
    std::vector<size_t> worstLoops;  // by index
    size_t worstCycle = 0;
};

ThemeFigures MeasureTheme(const RenderedTheme& theme, size_t mixes = 25, unsigned seed = 1);
// Prints the figures of every theme; 0, or 1 when the folder cannot be read.
int PrintMeasures(const std::string& folder);

}  // namespace synth
