// Pitch words and keys of the recipes.
#include <gtest/gtest.h>

#include "tools/synth/Pitch.h"

namespace {

using synth::Key;
using synth::ParseKey;

// Checks how pitch words, chords and keys turn into MIDI numbers and semitones. Keys are parsed
// first and then handed to ParsePitch and ParseChord, which need the key and an octave to place a
// scale degree. Text that cannot be read, or a pitch outside 0 to 127, must give an empty result.
TEST(PitchTest, ReadsNoteNamesAndDegreesOfTheKey) {
    const Key c = *ParseKey("C major");
    const Key a = *ParseKey("A minor");
    const Key f = *ParseKey("F minor");
    struct Case {
        const char* word;
        // A reference, so the keys must outlive the table of cases.
        const Key& key;
        int octave;
        int midi;
    };
    // Note names carry their own octave, so the 0 beside them has no effect. A degree counts from
    // the tonic in the given octave: "#7," in A minor at octave 2 is 45 + 10, raised by 1 and
    // lowered by 12, which is 44.
    const Case cases[] = {
        {"C4", c, 0, 60},  {"A4", c, 0, 69},  {"Bb2", c, 0, 46},  {"F#3", c, 0, 54},  {"C-1", c, 0, 0},
        {"G9", c, 0, 127}, {"Cb4", c, 0, 59}, {"E#4", c, 0, 65},
        {"1", c, 4, 60},   {"5", c, 4, 67},   {"7", c, 4, 71},    {"5'", c, 4, 79},   {"1''", c, 4, 84},
        {"5,", c, 4, 55},  {"b3", c, 4, 63},  {"#4", c, 4, 66},   {"b7,", c, 3, 46},
        {"1", a, 3, 57},   {"3", a, 3, 60},   {"7,", a, 3, 55},   {"#7,", a, 2, 44},
        {"1", f, 2, 41},   {"6,", f, 2, 37},  {"3", f, 4, 68},
    };
    for (const Case& k : cases) {
        const auto midi = synth::ParsePitch(k.word, k.key, k.octave);
        ASSERT_TRUE(midi) << k.word;
        EXPECT_EQ(*midi, k.midi) << k.word;
    }
}

TEST(PitchTest, RefusesWhatIsNotAPitch) {
    const Key c = *ParseKey("C major");
    // "G#9" and "Cb-1" are well formed but come to 128 and -1, one step outside the MIDI range at
    // either end.
    for (const char* word : {"", "H2", "c4", "C", "C4x", "8", "0", "5x", "G10", "G#9", "Cb-1", "b", "#", "1'x", "C 4"}) {
        EXPECT_FALSE(synth::ParsePitch(word, c, 4)) << "'" << word << "'";
    }
    EXPECT_FALSE(synth::ParsePitch("1", c, 10));  // C11 is past MIDI 127
}

TEST(PitchTest, ChordsAreSpaceSeparatedPitches) {
    const Key c = *ParseKey("C major");
    EXPECT_EQ(*synth::ParseChord("1 3 5", c, 4), (std::vector<int>{60, 64, 67}));
    EXPECT_EQ(*synth::ParseChord("  A3   C4 ", c, 4), (std::vector<int>{57, 60}));
    // One bad word refuses the whole chord; the good pitches around it are not returned.
    EXPECT_FALSE(synth::ParseChord("1 X 5", c, 4));
    EXPECT_FALSE(synth::ParseChord("   ", c, 4));
}

TEST(PitchTest, KeysNameATonicAndAScale) {
    struct Case {
        const char* text;
        int tonic;
        int third;  // semitones of degree 3 above the tonic
    };
    // A tonic stays within 0 to 11, so Cb wraps round to 11.
    const Case good[] = {{"C major", 0, 4}, {"A minor", 9, 3}, {"F# dorian", 6, 3}, {"Bb harmonic-minor", 10, 3}, {"Cb lydian", 11, 4}};
    for (const Case& k : good) {
        const auto key = ParseKey(k.text);
        ASSERT_TRUE(key) << k.text;
        EXPECT_EQ(key->tonic, k.tonic) << k.text;
        EXPECT_EQ(key->steps[2], k.third) << k.text;
    }
    for (const char* bad : {"c major", "C", "C  major", "C majr", "H minor", "major", "C# ", "Cx major"}) {
        EXPECT_FALSE(ParseKey(bad)) << bad;
    }
}

}  // namespace
