// Reading theme recipes: what a good one turns into, and how bad ones are refused.
#include <gtest/gtest.h>

#include "tests/tools/synth/SynthTestKit.h"
#include "tools/synth/Recipe.h"

namespace {

using synthtest::MustParse;
using kit::QuietLog;
using synthtest::Theme;

// Checks the parser of theme recipes on JSON written in the tests, and the timing arithmetic of
// the parsed theme. Good recipes must come out fully expanded: patterns and phrases repeated to
// the loop's length, pitches resolved to MIDI numbers and settings filled with defaults. Bad ones
// must give no recipe and log errors that name the file and the entry, while unknown keys only
// cause warnings. The tests of problems read the log through a QuietLog, which has to exist before
// the parser is called. Two tests skip the parser and set the timing fields of a ThemeRecipe
// directly.
TEST(RecipeTest, ReadsTheHeaderAndExpandsPatternsToTheWholeLoop) {
    const auto theme = MustParse(R"({
        "bpm": 90, "key": "A minor", "bars": 2, "swing": 0.1,
        "loops": [
          {"name": "drums", "instrument": "kit", "settings": {"perc2": {"sound": "cowbell", "level": 0.5}, "reverb": 0.2},
           "verses": [{"steps": {"kick": "x... x... x... x...", "perc2": "..gX"}}]},
          {"name": "hat", "instrument": "hat", "verses": [{"steps": "x.o.|X.O."}, {"steps": "xxxx xxxx"}]}
        ]})", "groove.json");
    // The theme's name is not in the JSON; it is the file name without its extension.
    EXPECT_EQ(theme.name, "groove");
    EXPECT_EQ(theme.bpm, 90);
    EXPECT_EQ(theme.key.tonic, 9);
    // Two bars of four beats with four steps to a beat make 32 steps, the length each pattern is
    // repeated to fill.
    EXPECT_EQ(theme.Steps(), 32);
    ASSERT_EQ(theme.loops.size(), 2u);

    const synth::LoopRecipe& drums = theme.loops[0];
    EXPECT_EQ(drums.kind, synth::Kind::Kit);
    EXPECT_DOUBLE_EQ(drums.params.Number("reverb"), 0.2);
    ASSERT_EQ(drums.verses.size(), 1u);
    ASSERT_EQ(drums.verses[0].lanes.size(), 2u);
    const synth::Lane& kick = drums.verses[0].lanes[0];
    // "perc2" is a second percussion lane: it is of kind Perc like "perc", and takes its settings
    // from the entry of its own name in the kit's settings.
    const synth::Lane& bell = drums.verses[0].lanes[1];
    EXPECT_EQ(kick.kind, synth::Kind::Kick);
    ASSERT_EQ(kick.hits.size(), 8u);  // one bar of four, repeated over two bars
    // The pattern hits steps 0, 4, 8 and 12, so the sixth hit is the second of the repeat: 16 + 4
    // = 20.
    EXPECT_EQ(kick.hits[5].step, 20);
    EXPECT_EQ(bell.kind, synth::Kind::Perc);
    EXPECT_EQ(bell.params.Word("sound"), "cowbell");
    EXPECT_DOUBLE_EQ(bell.params.Number("level"), 0.5);
    EXPECT_DOUBLE_EQ(bell.params.Number("tune"), 1);  // the rest at their defaults
    // The four-step pattern has two hits and fits eight times into 32 steps.
    ASSERT_EQ(bell.hits.size(), 16u);
    EXPECT_EQ(bell.hits[0].step, 2);
    // A 'g' is a quiet hit at 0.45, an 'X' a full one at 1.0.
    EXPECT_FLOAT_EQ(bell.hits[0].velocity, 0.45f);
    EXPECT_FLOAT_EQ(bell.hits[1].velocity, 1.0f);

    const synth::LoopRecipe& hat = theme.loops[1];
    ASSERT_EQ(hat.verses.size(), 2u);
    const auto& hits = hat.verses[0].lanes[0].hits;
    // The bar sign in the pattern takes up no step: eight steps with four hits, played four times,
    // give 16 hits. If it counted, the pattern would have nine steps and could not divide the
    // loop.
    ASSERT_EQ(hits.size(), 16u);
    EXPECT_FALSE(hits[0].open);
    // For a hat, 'o' and 'O' are open hits, and the capital is the louder one, as with 'x' and
    // 'X'.
    EXPECT_TRUE(hits[1].open);
    EXPECT_EQ(hits[1].step, 2);
    EXPECT_FLOAT_EQ(hits[2].velocity, 1.0f);
    EXPECT_TRUE(hits[3].open);
    EXPECT_EQ(hat.verses[1].lanes[0].hits.size(), 32u);
}

// The phrase lists its later note first on purpose, to show that the result is sorted by start and
// not kept in the order written.
TEST(RecipeTest, ReadsNotesWithChordsRepeatsAndLoopSettings) {
    const auto theme = MustParse(Theme(R"(
        {"name": "keys", "instrument": "keys", "settings": {"octave": 3, "transpose": 2, "strum": 0.01},
         "verses": [{"every": 2, "notes": [[1, 0.5, "1 3 5", 0.5], [0, 1, "C4"]]}]})", 120, 1));
    const synth::LoopRecipe& keys = theme.loops[0];
    const auto& notes = keys.verses[0].notes;
    ASSERT_EQ(notes.size(), 4u);  // a two-beat phrase twice in a bar of four, in start order
    EXPECT_EQ(notes[0].beat, 0);
    // The octave setting places degrees only: C4 stays at 60 before the transpose, while degree 1
    // goes to C3, which is 48. The transpose then moves both kinds, to 62 and 50.
    EXPECT_EQ(notes[0].pitches, (std::vector<int>{62}));  // C4 + 2
    EXPECT_EQ(notes[1].beat, 1);
    EXPECT_EQ(notes[1].pitches, (std::vector<int>{50, 54, 57}));  // C3 E3 G3 + 2
    EXPECT_FLOAT_EQ(notes[1].velocity, 0.5f);
    // A note that gives no velocity gets 0.8.
    EXPECT_FLOAT_EQ(notes[0].velocity, 0.8f);
    // The last note is the chord of the second repeat, at 1 + 2 = 3, and it keeps its length of
    // half a beat.
    EXPECT_EQ(notes[3].beat, 3);
    EXPECT_EQ(notes[3].length, 0.5);
    EXPECT_DOUBLE_EQ(keys.params.Number("strum"), 0.01);
    EXPECT_DOUBLE_EQ(keys.params.Number("decay"), 2);  // default
    EXPECT_DOUBLE_EQ(keys.params.Number("peak"), -12);
}

TEST(RecipeTest, LoopLengthIsExactToTheSample) {
    struct Case {
        double bpm;
        int bars, beatsPerBar;
        int64_t frames;
    };
    const Case cases[] = {
        {120, 4, 4, 384000}, {90, 2, 4, 256000}, {128, 4, 4, 360000},
        {93, 2, 4, 247742},   // 247741.94 rounds up
        {140, 3, 3, 185143},  // 185142.86
        {100, 1, 7, 201600},
    };
    for (const Case& c : cases) {
        synth::ThemeRecipe t;
        t.bpm = c.bpm;
        t.bars = c.bars;
        t.beatsPerBar = c.beatsPerBar;
        EXPECT_EQ(t.LengthSamples(), c.frames) << c.bpm << " BPM";
        // The position of the final beat must equal the loop's length, or notes and loop would
        // disagree about where the loop ends.
        EXPECT_EQ(t.BeatToSample(t.Beats()), c.frames) << c.bpm << " BPM";
    }
}

// Swing is given as a part of a step: 0.5 of 6000 samples moves step 1 from 6000 to 9000. Even
// steps stay in place, so each pair of steps still fills 12000 samples.
TEST(RecipeTest, SwingPushesEverySecondStepLateAndKeepsTheBeats) {
    synth::ThemeRecipe t;
    t.bpm = 120;  // 24000 samples a beat, 6000 a step
    t.bars = 1;
    t.swing = 0.5;
    EXPECT_EQ(t.BeatToSample(0.25), 9000);   // step 1: half a step late
    EXPECT_EQ(t.BeatToSample(0.5), 12000);   // step 2 stays
    // Step 2 now runs from 12000 to 21000, so its middle is 16500. Positions between steps are
    // stretched along with them.
    EXPECT_EQ(t.BeatToSample(0.625), 16500); // halfway through step 2, which is longer
    // Step 3 is left with 21000 to 24000, so its middle is 22500.
    EXPECT_EQ(t.BeatToSample(0.875), 22500); // halfway through step 3, which is shorter
    EXPECT_EQ(t.BeatToSample(4), 96000);
    t.swing = 0;
    EXPECT_EQ(t.BeatToSample(0.25), 6000);
}

TEST(RecipeTest, ProblemsAreRefusedWithTheFileAndTheEntry) {
    // A valid loop, used where the fault under test lies in the header or in a repeated name, so
    // that the loop adds no problem of its own.
    const std::string drum = R"({"name": "d", "instrument": "snare", "verses": [{"steps": "x..."}]})";
    struct Case {
        std::string text;
        std::string message;
    };
    // The messages count loops, verses and notes from 1, and a loop is named by its number until
    // it has a valid name. Several cases depend on sums: 16 bars at 40 BPM are 64 beats of 1.5 s,
    // or 96 s, over the limit of 60. A pattern of 12 steps does not divide 16. G9 is 127 and fits
    // by itself, but not after a transpose of 24.
    const Case cases[] = {
        {"{\"bpm\": 120, ", "song.json: not valid JSON"},
        {"[1, 2]", "song.json: the recipe must be a JSON object"},
        {R"({"key": "C major", "bars": 1, "loops": [)" + drum + "]}", "song.json: missing 'bpm'"},
        {R"({"bpm": 120, "bars": 1, "loops": [)" + drum + "]}", "song.json: missing 'key'"},
        {R"({"bpm": 120, "key": "C major", "bars": 1})", "song.json: missing 'loops'"},
        {R"({"bpm": 400, "key": "C major", "bars": 1, "loops": [)" + drum + "]}", "song.json: 'bpm' must be a number from 40 to 240, not 400"},
        {R"({"bpm": 120, "key": "H minor", "bars": 1, "loops": [)" + drum + "]}", "song.json: 'key' must be a tonic and a scale"},
        {R"({"bpm": 120, "key": "C major", "bars": 1.5, "loops": [)" + drum + "]}", "'bars' must be a whole number"},
        {R"({"bpm": 40, "key": "C major", "bars": 16, "loops": [)" + drum + "]}", "song.json: the loop would last longer than 60 s"},
        {Theme(R"({"instrument": "snare", "verses": [{"steps": "x..."}]})"), "song.json: loop 1: missing 'name'"},
        {Theme(R"({"name": "Big Bass", "instrument": "bass", "verses": []})"), "song.json: loop 1: 'name' must be lower-case"},
        {Theme(drum + "," + drum), "song.json: loop 'd': the name is used by an earlier loop"},
        {Theme(R"({"name": "g", "instrument": "guitarr", "verses": []})"), "song.json: loop 'g': unknown instrument \"guitarr\""},
        {Theme(R"({"name": "g", "verses": []})"), "song.json: loop 'g': missing 'instrument'"},
        {Theme(R"({"name": "g", "instrument": "pad"})"), "song.json: loop 'g': missing 'verses'"},
        {Theme(R"({"name": "b", "instrument": "bass", "verses": [{"notes": [[0, 1, "C2"], [1, 1, "H2"]]}]})"),
         "song.json: loop 'b' verse 1 note 2: bad pitch \"H2\""},
        {Theme(R"({"name": "b", "instrument": "bass", "verses": [{"notes": [[0, 1, "C2"]]}, {"notes": [[4, 1, "C2"]]}]})"),
         "song.json: loop 'b' verse 2 note 1: the beat must be a number from 0 to"},
        {Theme(R"({"name": "b", "instrument": "bass", "verses": [{"notes": [[0, 0, "C2"]]}]})"), "note 1: the length must be"},
        {Theme(R"({"name": "b", "instrument": "bass", "verses": [{"notes": [[0, 1]]}]})"), "note 1: must be [beat, length, pitch]"},
        {Theme(R"({"name": "b", "instrument": "bass", "verses": [{"every": 3, "notes": [[0, 1, "C2"]]}]})"),
         "loop 'b' verse 1: 'every' must divide the loop's 4 beats"},
        {Theme(R"({"name": "b", "instrument": "bass", "verses": [{"steps": "x..."}]})"), "loop 'b' verse 1: missing 'notes'"},
        {Theme(R"({"name": "d", "instrument": "snare", "verses": [{"steps": "x.. x.. x.. x.."}]})"),
         "loop 'd' verse 1: the pattern has 12 steps; it must divide the loop's 16 steps"},
        {Theme(R"({"name": "d", "instrument": "snare", "verses": [{"steps": "x.o."}]})"), "loop 'd' verse 1: 'o' (open) is for hats only"},
        {Theme(R"({"name": "d", "instrument": "snare", "verses": [{"steps": "x.y."}]})"), "loop 'd' verse 1: unknown step 'y'"},
        {Theme(R"({"name": "d", "instrument": "snare", "verses": [{"steps": "...."}]})"), "loop 'd' verse 1: has no hits"},
        {Theme(R"({"name": "k", "instrument": "kit", "verses": [{"steps": {"cymbal": "x..."}}]})"), "loop 'k' verse 1 lane 'cymbal': unknown drum"},
        {Theme(R"({"name": "p", "instrument": "bass", "settings": {"cutoff": 5}, "verses": [{"notes": [[0, 1, "C2"]]}]})"),
         "loop 'p': setting 'cutoff' must be a number from 40 to 8000, not 5"},
        {Theme(R"({"name": "p", "instrument": "bass", "settings": {"wave": "sine"}, "verses": [{"notes": [[0, 1, "C2"]]}]})"),
         "loop 'p': setting 'wave' must be one of saw, sub, square, reese"},
        {Theme(R"({"name": "k", "instrument": "kit", "settings": {"perc": {"sound": "gong"}}, "verses": [{"steps": {"perc": "x..."}}]})"),
         "loop 'k' lane 'perc': setting 'sound' must be one of rim, tom, cowbell, conga, snap"},
        {Theme(R"({"name": "p", "instrument": "bass", "settings": {"transpose": 24}, "verses": [{"notes": [[0, 1, "G9"]]}]})"),
         "note 1: the pitch is outside the MIDI range"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the error count below belongs to this recipe alone.
        QuietLog quiet;
        EXPECT_FALSE(synth::ParseRecipe(c.text, "song.json")) << c.text;
        EXPECT_TRUE(quiet.capture.Contains(c.message)) << "expected: " << c.message << "\nin: " << c.text << "\ngot: "
                                                       << (quiet.capture.Lines().empty() ? "" : quiet.capture.Lines()[0].text);
        // The problem must be logged as an error, since a warning goes with a recipe that is still
        // accepted.
        EXPECT_GT(quiet.capture.Count(engine::LogLevel::Error), 0u);
    }
}

// The two faults sit in different loops and are of different kinds, so the parser has to carry on
// after the first one to report the second.
TEST(RecipeTest, EveryProblemOfAFileIsReportedAtOnce) {
    QuietLog quiet;
    EXPECT_FALSE(synth::ParseRecipe(Theme(R"({"name": "a", "instrument": "flute", "verses": []},
                                           {"name": "b", "instrument": "bass", "verses": [{"notes": [[0, 1, "X"]]}]})"),
                                    "two.json"));
    EXPECT_TRUE(quiet.capture.Contains("two.json: loop 'a': unknown instrument"));
    EXPECT_TRUE(quiet.capture.Contains("two.json: loop 'b' verse 1 note 1: bad pitch"));
}

// Misspelled keys are tried at three levels: the loop, its settings and a verse. A "comment" key
// is accepted without a warning, which leaves room for notes in a recipe.
TEST(RecipeTest, UnknownKeysAreWarnedAboutAndIgnored) {
    QuietLog quiet;
    const auto theme = synth::ParseRecipe(
        Theme(R"({"name": "p", "instrument": "pad", "comment": "free text", "setings": {},
                 "settings": {"cutof": 300, "attack": 1}, "verses": [{"notes": [[0, 1, "C4"]], "lenght": 2}]})"),
        "warn.json");
    ASSERT_TRUE(theme);
    EXPECT_TRUE(quiet.capture.Contains("warn.json: loop 'p': unknown key 'setings' (ignored)"));
    EXPECT_TRUE(quiet.capture.Contains("warn.json: loop 'p': unknown setting 'cutof' for pad (ignored)"));
    EXPECT_TRUE(quiet.capture.Contains("warn.json: loop 'p' verse 1: unknown key 'lenght' (ignored)"));
    EXPECT_FALSE(quiet.capture.Contains("comment"));
    EXPECT_EQ(quiet.capture.Count(engine::LogLevel::Error), 0u);
    // The setting beside the misspelled one still takes effect.
    EXPECT_DOUBLE_EQ(theme->loops[0].params.Number("attack"), 1);
}

// The path is logged as it was given, so the reader can see which file was looked for.
TEST(RecipeTest, AMissingFileIsNamed) {
    QuietLog quiet;
    EXPECT_FALSE(synth::LoadRecipe("/nonexistent/folder/pop.json"));
    EXPECT_TRUE(quiet.capture.Contains("/nonexistent/folder/pop.json: cannot open the recipe"));
}

}  // namespace
