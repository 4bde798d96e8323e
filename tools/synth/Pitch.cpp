/*
 * Turns key names and pitch words into MIDI note numbers and answers questions about a key's
 * notes. ParseKey builds the Key that the rest works from; ParsePitch then sends a word to Degree,
 * which adds the key's steps, or to NoteName, which ignores the key, and ParseChord repeats that
 * for each word of a text. Nothing is logged here: bad text comes back as nullopt and the caller
 * words the message. The only shared data are constant tables.
 */
#include "tools/synth/Pitch.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace synth {
namespace {

struct Scale {
    std::string_view name;
    std::array<int, 7> steps;
};

constexpr Scale kScales[] = {
    {"major", {0, 2, 4, 5, 7, 9, 11}},      {"minor", {0, 2, 3, 5, 7, 8, 10}},
    {"dorian", {0, 2, 3, 5, 7, 9, 10}},     {"phrygian", {0, 1, 3, 5, 7, 8, 10}},
    {"lydian", {0, 2, 4, 6, 7, 9, 11}},     {"mixolydian", {0, 2, 4, 5, 7, 9, 10}},
    {"locrian", {0, 1, 3, 5, 6, 8, 10}},    {"harmonic-minor", {0, 2, 3, 5, 7, 8, 11}},
};

// C D E F G A B as pitch classes.
std::optional<int> LetterClass(char c) {
    static constexpr int classes[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char u = char(std::toupper(static_cast<unsigned char>(c)));
    if (u < 'A' || u > 'G') return std::nullopt;
    return classes[u - 'A'];
}

// Reads '#' and 'b' from the front of `word`; returns the shift in semitones.
int Accidentals(std::string_view& word) {
    // Signs add up, so "##" gives 2 and "b#" gives 0. The signs are removed from the caller's
    // view, which then goes on with what follows them.
    int shift = 0;
    while (!word.empty() && (word.front() == '#' || word.front() == 'b')) {
        shift += word.front() == '#' ? 1 : -1;
        word.remove_prefix(1);
    }
    return shift;
}

std::optional<int> InRange(int midi) {
    if (midi < 0 || midi > 127) return std::nullopt;
    return midi;
}

std::optional<int> NoteName(std::string_view word) {
    // front() needs a non-empty word; ParsePitch has checked that.
    const auto letter = LetterClass(word.front());
    if (!letter) return std::nullopt;
    word.remove_prefix(1);
    const int shift = Accidentals(word);
    bool negative = false;
    if (!word.empty() && word.front() == '-') {
        negative = true;
        word.remove_prefix(1);
    }
    // Two digits at most keep the octave small enough for the sum below; InRange then decides
    // whether the note exists.
    if (word.empty() || word.size() > 2) return std::nullopt;
    int octave = 0;
    for (const char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        octave = octave * 10 + (c - '0');
    }
    if (negative) octave = -octave;
    // The + 1 is there because MIDI octave numbering starts at -1. "Bb2" gives 12 * 3 + 11 - 1 =
    // 46, and "Cb4" gives 59, below the C of its own octave.
    return InRange(12 * (octave + 1) + *letter + shift);
}

std::optional<int> Degree(std::string_view word, const Key& key, int octave) {
    const int shift = Accidentals(word);
    if (word.empty() || word.front() < '1' || word.front() > '7') return std::nullopt;
    const int degree = word.front() - '1';
    word.remove_prefix(1);
    int octaves = 0;
    for (const char c : word) {
        if (c == '\'') ++octaves;
        else if (c == ',') --octaves;
        else return std::nullopt;
    }
    // The octave counts from the tonic, not from C. In A minor at octave 3, "b3" is 48 + 9 + 3 - 1
    // = 59.
    return InRange(12 * (octave + 1 + octaves) + key.tonic + key.steps[size_t(degree)] + shift);
}

}  // namespace

std::optional<Key> ParseKey(std::string_view text) {
    const size_t space = text.find(' ');
    // A leading space would leave an empty tonic, and front() below needs a character.
    if (space == std::string_view::npos || space == 0) return std::nullopt;
    std::string_view tonic = text.substr(0, space);
    const std::string_view scale = text.substr(space + 1);
    const auto letter = LetterClass(tonic.front());
    if (!letter || !std::isupper(static_cast<unsigned char>(tonic.front()))) return std::nullopt;
    tonic.remove_prefix(1);
    const int shift = Accidentals(tonic);
    if (!tonic.empty()) return std::nullopt;
    for (const Scale& s : kScales) {
        // % keeps the sign of a negative number, so 12 is added and the remainder taken again: "Cb
        // major" gives -1, then 11.
        if (s.name == scale) return Key{((*letter + shift) % 12 + 12) % 12, s.steps, std::string(text)};
    }
    return std::nullopt;
}

std::string ScaleNames() {
    std::string names;
    for (const Scale& s : kScales) names += (names.empty() ? "" : ", ") + std::string(s.name);
    return names;
}

std::optional<int> ParsePitch(std::string_view word, const Key& key, int octave) {
    if (word.empty()) return std::nullopt;
    // A note name starts with its letter; a degree with a digit or an accidental.
    // 'b' alone is ambiguous (B or flat): a letter B is written upper case.
    if (word.front() == 'b' || word.front() == '#' || std::isdigit(static_cast<unsigned char>(word.front())))
        return Degree(word, key, octave);
    if (!std::isupper(static_cast<unsigned char>(word.front()))) return std::nullopt;
    return NoteName(word);
}

std::optional<std::vector<int>> ParseChord(std::string_view words, const Key& key, int octave) {
    std::vector<int> notes;
    while (!words.empty()) {
        const size_t space = words.find(' ');
        const std::string_view word = words.substr(0, space);
        // Repeated spaces give empty words, which are skipped; a text of spaces alone ends with no
        // notes and fails below.
        if (!word.empty()) {
            const auto note = ParsePitch(word, key, octave);
            if (!note) return std::nullopt;
            notes.push_back(*note);
        }
        if (space == std::string_view::npos) break;
        words.remove_prefix(space + 1);
    }
    if (notes.empty()) return std::nullopt;
    return notes;
}

double MidiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

bool InScale(int midi, const Key& key) {
    const int pc = ((midi - key.tonic) % 12 + 12) % 12;
    return std::find(key.steps.begin(), key.steps.end(), pc) != key.steps.end();
}

double NearestRoot(double hz, const Key& key) {
    // The floor of 1 Hz keeps the logarithm finite for zero or negative input.
    const double midi = 69 + 12 * std::log2(std::max(hz, 1.0) / 440.0);
    double best = midi, distance = 1e9;
    for (int m = 0; m < 128; ++m) {
        const int pc = ((m - key.tonic) % 12 + 12) % 12;
        // steps[4] is degree 5, so in locrian this is 6 semitones and not a perfect fifth.
        if (pc != 0 && pc != key.steps[4]) continue;
        if (std::abs(m - midi) < distance) {
            distance = std::abs(m - midi);
            best = m;
        }
    }
    return MidiToHz(best);
}

int StepDown(int midi, const Key& key) {
    // Twelve semitones cover every pitch class, so a key note is always met. The gap can be 3: in
    // A harmonic-minor, 68 goes down to 65.
    for (int d = 1; d <= 12; ++d)
        if (InScale(midi - d, key)) return d;
    return 1;
}

}  // namespace synth
