// Recipe: one theme's music, read from content/music/<theme>.json.
//
// A theme has one tempo, one key and one loop length; each loop names an
// instrument, its settings and one or more verses (verse k plays in cycle k of
// the game's clock). Percussion verses are step patterns, pitched verses are
// note lists; both are expanded here to the whole loop, so the synthesiser sees
// every hit and every note with its place in beats. docs/music.md describes
// the format for content authors.
//
// A recipe with "mixdown": true is no theme: all its loops play together, every
// verse in its cycle, summed into one track that loops seamlessly (the home
// screen's music).
//
// A recipe with "oneShot": true holds sounds instead of loops: each plays once
// from its start for its own length and is not wrapped (a button's click, the
// win jingle). A sound is one or more layers, each an instrument with one
// verse and the settings a loop takes.
//
// Every problem is logged as an error naming the file and the entry
// ("pop.json: loop 'bass' verse 2 note 3: bad pitch 'H2' ..."), and the recipe
// is refused; keys the reader does not know are warned about and ignored.
//
//   if (const auto theme = synth::LoadRecipe("content/music/pop.json"))
//       for (const synth::LoopRecipe& loop : theme->loops) ...
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/MixerRate.h"
#include "tools/synth/Instrument.h"
#include "tools/synth/Pitch.h"

namespace synth {

constexpr int kSampleRate = engine::kMixerRate;

struct Hit {
    int64_t step = 0;  // on the theme's step grid, from the loop's start
    float velocity = 0.8f;
    bool open = false;  // hats: the open sound
};

// One drum of a verse: a kit has several, a single drum loop has one.
struct Lane {
    Kind kind = Kind::Kick;
    Params params;   // the lane's own settings (a single drum loop: the loop's)
    std::vector<Hit> hits;  // in step order
};

struct Note {
    double beat = 0;    // start, from the loop's start
    double length = 1;  // beats
    std::vector<int> pitches;  // MIDI numbers; several make a chord
    float velocity = 0.8f;
};

struct Verse {
    std::vector<Lane> lanes;  // percussion
    std::vector<Note> notes;  // pitched, in start order
};

struct LoopRecipe {
    std::string name;
    Kind kind = Kind::Kick;
    Params params;
    std::vector<Verse> verses;
};

// One sound of a one-shot recipe: its layers start together and sound for `seconds`.
struct OneShotRecipe {
    std::string name;
    double seconds = 0.1;
    double peak = -3;  // dBFS of the whole sound; a layer's own "peak" sets its share of it
    std::vector<LoopRecipe> layers;  // one verse each

    int64_t Frames() const;  // seconds × 48000, to the nearest sample
};

struct ThemeRecipe {
    std::string name;  // the file's stem
    std::string file;  // the file's name, for messages
    double bpm = 120;
    int bars = 2;
    int beatsPerBar = 4;
    int stepsPerBeat = 4;
    double swing = 0;  // 0 .. 0.5: how far every second step is pushed late, as a share of a step
    uint64_t seed = 1;  // of the players' feel (Feel.h): another seed, another take of the same parts
    // Set: every loop is brought to this loudness (LUFS, its loudest verse repeating) plus its own
    // "trim", in place of its "peak", so that whichever loops play together sound as full.
    std::optional<double> loudness;
    Key key;
    std::vector<LoopRecipe> loops;
    bool oneShot = false;               // then `sounds` is filled instead of `loops`
    bool mixdown = false;               // its loops are summed into one seamless track (MixdownFile), not offered as a theme
    std::vector<OneShotRecipe> sounds;

    int Beats() const { return bars * beatsPerBar; }
    int64_t Steps() const { return int64_t(Beats()) * stepsPerBeat; }
    double SamplesPerBeat() const { return 60.0 * kSampleRate / bpm; }
    // bars × beats × 60 / BPM × 48000, to the nearest sample: the length of every loop of the theme.
    int64_t LengthSamples() const;
    // Where a beat position falls, with swing; beats past the loop's end go on counting.
    int64_t BeatToSample(double beat) const;
    size_t VerseCount() const;  // the largest verse count of its loops
};

std::optional<ThemeRecipe> LoadRecipe(const std::string& path);
// `file` names the recipe in messages; the theme is named after its stem.
std::optional<ThemeRecipe> ParseRecipe(std::string_view text, const std::string& file);

}  // namespace synth
