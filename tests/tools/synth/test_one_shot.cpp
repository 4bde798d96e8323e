// One-shot sounds: how their recipes read, and that they render once, cut at their end, at their level.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/tools/synth/SynthTestKit.h"
#include "tools/synth/LoopRenderer.h"
#include "tools/synth/MixCheck.h"

namespace {

using synthtest::MustParse;
using synthtest::OneShots;
using kit::QuietLog;

// Checks one-shot recipes from JSON text to finished samples. The first two tests stop at the
// parsed recipe or at the logged refusal, while the later ones pass each parsed sound to
// RenderOneShot and examine the stereo result. Those examine windows of frames, counted at 48000 a
// second, with PeakOf, which takes the larger side of left and right, stops at the sound's last
// frame and gives 0 for an empty window. The expected positions follow from the tempo: half a
// second is one beat, or four steps.
float PeakOf(const synth::Stereo& s, size_t from, size_t to) {
    float peak = 0;
    for (size_t i = from; i < to && i < s.Frames(); ++i) peak = std::max({peak, std::abs(s.left[i]), std::abs(s.right[i])});
    return peak;
}

// The roll lasts 0.5 s, which is four steps, so its eight-step pattern runs past the end. Only
// rests lie out there, and the hits at steps 0, 2 and 3 are kept.
TEST(OneShotTest, ReadsSoundsWithTheirLayersAndPlaysPatternsOnce) {
    const auto ui = MustParse(OneShots(R"(
        {"name": "roll", "seconds": 0.5, "layers": [
            {"instrument": "hat", "steps": "x.xX ...."},
            {"instrument": "bell", "settings": {"reverb": 0.2}, "notes": [[0, 0.5, "1 5"]]}]},
        {"name": "tick", "seconds": 0.05, "peak": -20, "layers": [{"instrument": "mallet", "notes": [[0, 0.05, "E6"]]}]})"),
                              "ui.json");
    EXPECT_TRUE(ui.oneShot);
    EXPECT_TRUE(ui.loops.empty());
    ASSERT_EQ(ui.sounds.size(), 2u);
    const synth::OneShotRecipe& roll = ui.sounds[0];
    EXPECT_EQ(roll.name, "roll");
    EXPECT_EQ(roll.Frames(), 24000);
    EXPECT_DOUBLE_EQ(roll.peak, -3);  // the default
    ASSERT_EQ(roll.layers.size(), 2u);
    const auto& hits = roll.layers[0].verses.at(0).lanes.at(0).hits;
    ASSERT_EQ(hits.size(), 3u);  // once, not repeated to fill anything; the rests past the end are allowed
    // Steps count from 0 here, so the capital X, fourth in the pattern, is step 3.
    EXPECT_EQ(hits[2].step, 3);
    EXPECT_FLOAT_EQ(hits[2].velocity, 1.0f);
    EXPECT_EQ(roll.layers[1].kind, synth::Kind::Bell);
    EXPECT_EQ(roll.layers[1].verses.at(0).notes.at(0).pitches, (std::vector<int>{72, 79}));  // degree 1 of a bell in octave 5
    EXPECT_DOUBLE_EQ(roll.layers[1].params.Number("reverb"), 0.2);
    // A layer has a peak of its own, -12 by default, apart from the sound's -3: the layers' peaks
    // set the balance between them, the sound's peak the level of the whole.
    EXPECT_DOUBLE_EQ(roll.layers[1].params.Number("peak"), -12);
    EXPECT_DOUBLE_EQ(ui.sounds[1].peak, -20);
    EXPECT_EQ(ui.sounds[1].Frames(), 2400);
}

TEST(OneShotTest, ProblemsAreRefusedWithTheSoundAndTheLayer) {
    const std::string bell = R"({"instrument": "bell", "notes": [[0, 0.25, "C5"]]})";
    // Wraps the given fields between a valid name and a valid bell layer, so a case built with it
    // can only fail on those fields.
    auto sound = [&](const std::string& fields) { return OneShots(R"({"name": "s", )" + fields + R"(, "layers": [)" + bell + "]}"); };
    struct Case {
        std::string text;
        std::string message;
    };
    // The cases go from the header through a sound's fields to its layers and notes. Layers, notes
    // and steps are numbered from 1 in the messages: in "..x." the hit has index 2 but is reported
    // as step 3. At 0.25 s the sound holds two steps, indices 0 and 1, so that hit would start
    // exactly at the end and is refused.
    const Case cases[] = {
        {R"({"oneShot": "yes", "bpm": 120, "key": "C major", "sounds": []})", "ui.json: 'oneShot' must be true or false"},
        {R"({"oneShot": true, "bpm": 120, "key": "C major", "loops": [{"name": "x"}]})", "ui.json: missing 'sounds'"},
        {OneShots(R"({"name": "s", "layers": [)" + bell + "]}"), "ui.json: sound 's': missing 'seconds'"},
        {sound(R"("seconds": 20)"), "sound 's': 'seconds' must be a number from 0.01 to 10, not 20"},
        {sound(R"("seconds": 1, "peak": 0)"), "sound 's': 'peak' must be a number from -40 to -1, not 0"},
        {OneShots(R"({"name": "s", "seconds": 1, "layers": []})"), "sound 's': 'layers' must be an array of 1 to 8 layers"},
        {OneShots(R"({"name": "s", "seconds": 1, "layers": [{"instrument": "kazoo"}]})"), "sound 's' layer 1: unknown instrument \"kazoo\""},
        {OneShots(R"({"name": "s", "seconds": 0.25, "layers": [)" + bell + R"(, {"instrument": "bell", "notes": [[1, 0.25, "C5"]]}]})"),
         "sound 's' layer 2 note 1: the beat must be a number from 0 to"},
        {OneShots(R"({"name": "s", "seconds": 0.25, "layers": [{"instrument": "snare", "steps": "..x."}]})"),
         "sound 's' layer 1: step 3 is a hit after the sound's end (it lasts 2 steps"},
        {OneShots(R"({"name": "s", "seconds": 1, "layers": [{"instrument": "snare", "steps": "...."}]})"), "sound 's' layer 1: has no hits"},
        {OneShots(R"({"name": "s", "seconds": 1, "layers": [)" + bell + R"(]},
                                                           {"name": "s", "seconds": 1, "layers": [)" + bell + "]}"),
         "sound 's': the name is used by an earlier sound"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so that a message logged by an earlier case cannot
        // satisfy this one.
        QuietLog quiet;
        EXPECT_FALSE(synth::ParseRecipe(c.text, "ui.json")) << c.text;
        // The expected text is only a part of the logged line, so some cases leave out the file
        // name or the end of the message.
        EXPECT_TRUE(quiet.capture.Contains(c.message)) << "expected: " << c.message << "\nin: " << c.text << "\ngot: "
                                                       << (quiet.capture.Lines().empty() ? "" : quiet.capture.Lines()[0].text);
    }
}

// The three sounds are chosen to be still ringing when they are cut: a snare with a long decay, a
// bell in a large reverb, and a pad with a 3 s release beside an echoing string. A sound that had
// already died away would say nothing about the fade.
TEST(OneShotTest, ASoundHasItsExactLengthAndPeakAndStartsAndEndsInSilence) {
    const auto ui = MustParse(OneShots(R"(
        {"name": "snare", "seconds": 0.3, "peak": -6, "layers": [{"instrument": "snare", "settings": {"decay": 1}, "steps": "x"}]},
        {"name": "ring", "seconds": 0.77, "layers": [{"instrument": "bell", "settings": {"reverb": 0.6, "room": 0.8}, "notes": [[0.5, 1, "1 3 5"]]}]},
        {"name": "swell", "seconds": 1.2345, "peak": -1, "layers": [
            {"instrument": "pad", "settings": {"release": 3}, "notes": [[0, 2, "1 5"]]},
            {"instrument": "string", "settings": {"delay": 0.25, "feedback": 0.7}, "notes": [[1, 1, "3'"]]}]})"));
    for (const synth::OneShotRecipe& sound : ui.sounds) {
        const synth::Stereo s = synth::RenderOneShot(ui, sound);
        // The length is rounded to the nearest frame: 0.77 s gives 36960 and 1.2345 s gives 59256.
        EXPECT_EQ(int64_t(s.Frames()), std::llround(sound.seconds * 48000)) << sound.name;
        // The peak is measured on the finished sound, fade included, so the level has to hold for
        // what is actually written out and not only for the mix before the cut.
        EXPECT_NEAR(synth::ToDb(s.Peak()), sound.peak, 0.01) << sound.name;
        // The first and last frames must be exactly zero on both sides, because a sound that
        // begins or ends on any other value jumps there from silence, which is heard as a click.
        EXPECT_EQ(s.left.front(), 0.0f) << sound.name;
        EXPECT_EQ(s.right.front(), 0.0f) << sound.name;
        EXPECT_EQ(s.left.back(), 0.0f) << sound.name;
        EXPECT_EQ(s.right.back(), 0.0f) << sound.name;
        // Each of these still sounds when it is cut: the fade takes it down no faster than it moves on its own.
        const size_t fade = size_t(synth::kOneShotFadeSeconds * 48000);
        // Two windows of equal length are compared: the fade itself, which is the last one, and
        // the stretch just before it. The check that follows proves the earlier window is not
        // silent, without which the comparison of steps would mean little.
        const size_t end = s.Frames();
        EXPECT_GT(PeakOf(s, end - 2 * fade, end - fade), 0.001f) << sound.name;
        // Finds the largest change between neighbouring frames on either side. It reads the frame
        // before each index, so the window must not start at 0.
        auto largestStep = [&s](size_t from, size_t to) {
            float step = 0;
            for (size_t i = from; i < to; ++i) step = std::max({step, std::abs(s.left[i] - s.left[i - 1]), std::abs(s.right[i] - s.right[i - 1])});
            return step;
        };
        // The fade may move up to half as fast again as the sound did just before it. The small
        // constant keeps the limit from being too tight where the sound barely moves.
        EXPECT_LE(largestStep(end - fade, end), 1.5f * largestStep(end - 2 * fade, end - fade) + 1e-4f) << sound.name;
    }
}

// The note is on beat 1, which is frame 24000 of 48000. Its release, reverb and echoes all reach
// well past the cut, so any wrapping would show up in the first half.
TEST(OneShotTest, NothingComesRoundFromTheEnd) {
    // A long pad with reverb and echoes starts halfway: in a loop its tail would sound at the start.
    const auto ui = MustParse(OneShots(R"(
        {"name": "late", "seconds": 1, "layers": [{"instrument": "pad",
            "settings": {"attack": 0.05, "release": 2, "reverb": 1, "room": 1, "delay": 0.5, "feedback": 0.8}, "notes": [[1, 1, "C4"]]}]})"));
    const synth::Stereo s = synth::RenderOneShot(ui, ui.sounds[0]);
    // Compared with exactly zero and not with a small limit, since nothing at all has been played
    // before the note.
    EXPECT_EQ(PeakOf(s, 0, 24000), 0.0f);
    EXPECT_GT(PeakOf(s, 24000, s.Frames()), 0.5f);
}

// The louder layer sets the sound's peak, and both are moved by the same amount: -6 becomes -4, a
// rise of 2 dB, so -18 becomes -16. Had each layer been brought to the sound's peak by itself, the
// two notes would come out equally loud.
TEST(OneShotTest, LayersKeepTheBalanceTheirPeaksSet) {
    // Two mallet notes half a second apart, one layer each: the second is 12 dB under the first.
    const auto ui = MustParse(OneShots(R"(
        {"name": "two", "seconds": 1, "peak": -4, "layers": [
            {"instrument": "mallet", "settings": {"peak": -6}, "notes": [[0, 0.25, "C5"]]},
            {"instrument": "mallet", "settings": {"peak": -18, "reverb": 0.3}, "notes": [[1, 0.25, "G5"]]}]})"));
    const synth::Stereo s = synth::RenderOneShot(ui, ui.sounds[0]);
    EXPECT_NEAR(synth::ToDb(PeakOf(s, 0, 24000)), -4, 0.01);
    EXPECT_NEAR(synth::ToDb(PeakOf(s, 24000, s.Frames())), -16, 0.1);
}

}  // namespace
