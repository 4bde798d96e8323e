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

#include "tools/synth/Balance.h"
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
    double bpm = 120;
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
    double monoLossDb = 0;    // what summing to mono loses (Balance.h)
    double crestDb = 0;       // peak over loudness: what a limiter would have to catch
};
// Two basses of a theme together.
struct BassPair {
    std::string names;
    double worstDipDb = 0;  // the worst eighth-note window against the sum of their powers, in any cycle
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
    // Every mix of one drum, one bass, one chord, one melody and one voice loop (their band powers
    // summed), against a line fitted 100 Hz..10 kHz (Balance.h): the extremes over all of them.
    Tilt firstOfEach;             // the first loop of each of the six parts, effects too, played together
    std::string firstOfEachMix;
    size_t categoryMixes = 0;
    double slopeLow = 0, slopeHigh = -100, bandWorstDb = 0, at63LowDb = 0, below60Low = 1, below60High = 0;
    std::string bandWorstMix;
    std::vector<BassPair> bassPairs;
    // The random five-loop mixes after the master bus: the highest true peak, and how far the bus's gain
    // moves within a beat: in 19 beats of 20 (a rare peak caught aside), and at most.
    double mixTruePeakHigh = -200, mixGainMove = 0, mixGainMoveHigh = 0;
};

// The same instrument in two themes: how alike their colours are (Balance.h), the most alike pair.
struct ColourMatch {
    std::string instrument, a, b;  // a: "theme/loop"
    double correlation = 0;
};
std::vector<ColourMatch> CompareColours(const std::vector<RenderedTheme>& themes);

ThemeFigures MeasureTheme(const RenderedTheme& theme, size_t mixes = 25, unsigned seed = 1);
// Prints the figures of every theme; 0, or 1 when the folder cannot be read.
int PrintMeasures(const std::string& folder);

}  // namespace synth
