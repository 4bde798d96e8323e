// Pitch: keys, scales and the pitch words of the music recipes.
//
// A pitch is written either as a note name (scientific pitch, C4 = MIDI 60,
// A4 = 440 Hz) or as a degree of the theme's key, so a theme can be moved to
// another key by changing one line. A degree lies in the loop's octave (the
// octave that holds degree 1); each ' raises it an octave and each , lowers it.
//
//   const auto key = synth::ParseKey("A minor");        // tonic A, natural minor
//   synth::ParsePitch("C4", *key, 4);                     // 60
//   synth::ParsePitch("7,", *key, 3);                     // G3 = 55 (degree 7 lies above A3; , lowers it)
//   synth::ParseChord("1 3 5", *key, 3);                  // A3 C4 E4
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace synth {

struct Key {
    int tonic = 0;                    // pitch class, C = 0
    std::array<int, 7> steps{};       // semitones above the tonic of degrees 1..7
    std::string text;                 // as written, for messages and the index
};

// "C major", "F# dorian", "Bb harmonic-minor"; nullopt for anything else.
std::optional<Key> ParseKey(std::string_view text);
// The scale names ParseKey knows, for messages.
std::string ScaleNames();

// MIDI note number of one pitch word, or nullopt when it is not one (or lies outside 0..127).
std::optional<int> ParsePitch(std::string_view word, const Key& key, int octave);
// Space-separated pitch words; nullopt when any word is bad or there is none.
std::optional<std::vector<int>> ParseChord(std::string_view words, const Key& key, int octave);

double MidiToHz(double midi);
// Whether a MIDI note's pitch class is one of the key's seven.
bool InScale(int midi, const Key& key);
// The frequency of the key's tonic or fifth nearest to hz: where a tuned drum should come to rest.
double NearestRoot(double hz, const Key& key);
// Semitones from a MIDI note down to the next note of the key below it (1 or 2 for the usual scales).
int StepDown(int midi, const Key& key);

}  // namespace synth
