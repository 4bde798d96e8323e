// Damaged music recipes: refused with errors naming the file, or read into a
// recipe the synthesiser can render (its lengths, pitches and steps in range).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kit/Damaged.h"
#include "tests/tools/synth/SynthTestKit.h"
#include "tools/synth/Recipe.h"

namespace {

// Checks a recipe the parser accepted, one range after another. EXPECT rather than ASSERT lets one
// damaged case report all its broken values, with `what` telling which damage caused them.
void ExpectRenderable(const synth::ThemeRecipe& t, const std::string& what) {
    EXPECT_TRUE(std::isfinite(t.bpm) && t.bpm > 0) << what;
    EXPECT_TRUE(t.Beats() > 0 && t.stepsPerBeat > 0) << what;
    // At most 60 seconds, with one sample of slack.
    EXPECT_LE(t.LengthSamples(), int64_t(60) * synth::kSampleRate + 1) << what;
    EXPECT_TRUE(std::isfinite(t.swing) && t.swing >= 0 && t.swing <= 0.5) << what;
    EXPECT_FALSE(t.loops.empty() && t.sounds.empty()) << what;
    auto verses = [&](const synth::LoopRecipe& loop, int64_t steps) {
        EXPECT_TRUE(!loop.verses.empty() && loop.verses.size() <= 8) << what;
        for (const synth::Verse& v : loop.verses) {
            for (const synth::Lane& lane : v.lanes)
                for (const synth::Hit& h : lane.hits) EXPECT_TRUE(h.step >= 0 && h.step < steps) << what;
            for (const synth::Note& n : v.notes) {
                EXPECT_TRUE(std::isfinite(n.beat) && n.beat >= 0 && std::isfinite(n.length) && n.length > 0) << what;
                EXPECT_FALSE(n.pitches.empty()) << what;
                for (int p : n.pitches) EXPECT_TRUE(p >= 0 && p <= 127) << what;
                EXPECT_TRUE(n.velocity > 0 && n.velocity <= 1) << what;
            }
        }
    };
    for (const synth::LoopRecipe& loop : t.loops) verses(loop, t.Steps());
    for (const synth::OneShotRecipe& s : t.sounds) {
        EXPECT_TRUE(s.Frames() > 0 && s.Frames() <= 10 * synth::kSampleRate + 1) << what;
        // A one-shot's layers are not held to the theme's step count: the limit of 2 to the power
        // 40 is so high that in effect only a negative step fails here.
        for (const synth::LoopRecipe& layer : s.layers) verses(layer, int64_t(1) << 40);
    }
}

// Damages a real recipe twice, once as raw text and once as parsed JSON with the next seed, then
// parses each result under the real file name so that the messages can be matched against it.
void Sweep(const std::string& file, uint32_t seed) {
    const std::string text = kit::ReadFile(std::string(QUIV_SOURCE_DIR "/content/music/") + file);
    ASSERT_FALSE(text.empty()) << file;
    std::vector<robust::Damaged> cases = robust::DamagedTexts(text, seed);
    for (auto& c : robust::DamagedJson(robust::Json::parse(text), seed + 1)) cases.push_back(std::move(c));
    robust::Sweep(cases, [&](const robust::Damaged& c, robust::Tally& tally) {
        kit::QuietLog quiet;
        const auto theme = synth::ParseRecipe(c.text, file);
        // Warnings count too: each captured line has to begin with the file name, whether the
        // recipe was accepted or not.
        for (const auto& line : quiet.capture.Lines())
            EXPECT_TRUE(line.text.starts_with(file + ": ")) << line.text.substr(0, 200);
        tally.Count(bool(theme));
        if (!theme) {
            EXPECT_GE(quiet.capture.Count(engine::LogLevel::Error), 1u);
            return;
        }
        // An accepted recipe may have logged warnings but no error, so an error and a refusal have
        // to come together.
        EXPECT_EQ(quiet.capture.Count(engine::LogLevel::Error), 0u);
        ExpectRenderable(*theme, c.what);
    });
}

TEST(RecipeRobustnessTest, ADamagedLoopRecipeIsRefusedByNameOrRenderable) { Sweep("hiphop.json", 71); }

TEST(RecipeRobustnessTest, ADamagedOneShotRecipeIsRefusedByNameOrRenderable) { Sweep("ui.json", 73); }

}  // namespace
