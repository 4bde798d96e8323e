// The themes' parts sound played, not programmed: measured on what the renderer plays from
// content/music (every drum hit rendered on its own, every note's velocity, every drum verse's
// bars), one table row per drum lane and pitched loop, each checked against the style's rules
// (docs/music.md): electro keeps its kick and clap on the grid, hip-hop lays its snare back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tests/tools/synth/SynthTestKit.h"
#include "tools/synth/Balance.h"
#include "tools/synth/Feel.h"
#include "tools/synth/FeelCheck.h"
#include "tools/synth/Recipe.h"

namespace {

namespace fs = std::filesystem;

std::vector<synth::ThemeRecipe> Themes() {
    std::vector<synth::ThemeRecipe> themes;
    for (const auto& e : fs::directory_iterator(fs::path(QUIV_SOURCE_DIR) / "content" / "music")) {
        if (e.path().extension() != ".json") continue;
        kit::QuietLog quiet;
        auto theme = synth::LoadRecipe(e.path().string());
        if (theme && !theme->oneShot && !theme->mixdown) themes.push_back(std::move(*theme));
    }
    std::sort(themes.begin(), themes.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return themes;
}

// What a style wants on the grid: electro's kick and clap stay there (within 1 ms), and its
// synth lines carry accents rather than a played feel.
bool OnTheGrid(const std::string& theme, const std::string& lane) {
    return theme == "electro" && (lane == "kick" || lane == "clap");
}

TEST(MusicFeelTest, EveryPartIsPlayedWithTheFeelOfItsStyle) {
    const auto themes = Themes();
    ASSERT_GE(themes.size(), 3u);
    for (const synth::ThemeRecipe& theme : themes) {
        std::printf("%s\n  %-10s %-7s %5s %9s %9s %9s %9s %6s %5s %8s %5s\n", theme.name.c_str(), "loop", "lane", "hits", "level dB",
                    "onset ms", "mean ms", "most ms", "alike", "vels", "vel dB", "bars");
        bool snareSeen = false;
        for (const synth::LaneFeel& r : synth::MeasureFeel(theme)) {
            const std::string where = theme.name + "/" + r.loop + (r.lane.empty() ? "" : "/" + r.lane);
            if (r.role != synth::Role::Drums) {
                std::printf("  %-10s %-7s %5zu %9s %9s %9s %9s %6s %5zu %8.2f %5s\n", r.loop.c_str(),
                            std::string(synth::RoleName(r.role)).c_str(), r.hits, "-", "-", "-", "-", "-", r.velocities,
                            r.velocitySpreadDb, "-");
                const bool accents = theme.name == "electro";
                EXPECT_GE(r.velocities, accents ? 2u : 4u) << where;
                EXPECT_GE(r.velocitySpreadDb, accents ? 1.0 : 1.5) << where;
                continue;
            }
            std::printf("  %-10s %-7s %5zu %9.2f %9.2f %+9.2f %9.2f %6.3f %5s %8s %5zu\n", r.loop.c_str(), r.lane.c_str(), r.hits,
                        r.levelSpreadDb, r.onsetSpreadMs, r.onsetMeanMs, r.onsetMostMs, r.similarity, "-", "-", r.distinctBars);
            const bool shaken = r.lane.starts_with("hat") || r.lane.starts_with("shaker");
            EXPECT_GE(r.levelSpreadDb, shaken ? 2.5 : 1.5) << where;
            EXPECT_LT(r.similarity, 0.95) << where;
            EXPECT_GE(r.distinctBars, 2u) << where << ": every drum verse changes in its last bar at least";
            if (OnTheGrid(theme.name, r.lane)) {
                EXPECT_LE(r.onsetMostMs, 1.0) << where;
            } else {
                EXPECT_GE(r.onsetSpreadMs, 2.0) << where;
                EXPECT_LE(r.onsetSpreadMs, 6.0) << where;
            }
            if (theme.name == "hiphop" && r.lane == "snare") {
                snareSeen = true;
                EXPECT_GE(r.onsetMeanMs, 8.0) << where << ": the snare lays back";
                EXPECT_LE(r.onsetMeanMs, 20.0) << where;
            }
        }
        if (theme.name == "hiphop") {
            EXPECT_TRUE(snareSeen);
        }
    }
}

// A reverb sized to the instrument: keys and leads ring 0.8 to 1.8 s, not the big room of a pad or a choir.
TEST(MusicFeelTest, KeysAndLeadsRingInARoomTheirSize) {
    size_t checked = 0;
    for (const synth::ThemeRecipe& theme : Themes()) {
        for (const synth::LoopRecipe& loop : theme.loops) {
            if (loop.kind != synth::Kind::Keys && loop.kind != synth::Kind::Lead) continue;
            const double rt60 = synth::ReverbSeconds(loop.params);
            std::printf("  %-8s %-8s reverb RT60 %.2f s\n", theme.name.c_str(), loop.name.c_str(), rt60);
            EXPECT_GE(rt60, 0.8) << theme.name << "/" << loop.name;
            EXPECT_LE(rt60, 1.8) << theme.name << "/" << loop.name;
            ++checked;
        }
    }
    EXPECT_GE(checked, 6u);
}

// The feel is part of the recipe: the same recipe plays the same take, another seed another one,
// and a part without feel settings plays exactly as written.
TEST(MusicFeelTest, TheFeelIsSeededAndOffUnlessAsked) {
    const std::string loops = R"({"name": "drums", "instrument": "kit",
        "settings": {"snare": {"dynamics": 2, "timing": 4, "late": 10}},
        "verses": [{"steps": {"kick": "x... x... x... x...", "snare": ".... x... .... x..."}}]})";
    const auto take = [&](int seed) {
        const auto theme = synthtest::MustParse(synthtest::Theme(loops, 120, 1, ", \"seed\": " + std::to_string(seed)));
        return std::pair{synth::PlayLane(theme, theme.loops[0], 0, 0), synth::PlayLane(theme, theme.loops[0], 0, 1)};
    };
    const auto [kick, snare] = take(1);
    const auto [kickAgain, snareAgain] = take(1);
    const auto [kick2, snare2] = take(2);
    ASSERT_EQ(kick.size(), 4u);
    ASSERT_EQ(snare.size(), 2u);
    for (const synth::Played& k : kick) {
        EXPECT_EQ(k.start, k.grid);
        EXPECT_EQ(k.velocity, k.written);
        EXPECT_EQ(k.variation, 0.0);
    }
    bool differs = false;
    for (size_t i = 0; i < snare.size(); ++i) {
        EXPECT_EQ(snare[i].start, snareAgain[i].start);
        EXPECT_EQ(snare[i].velocity, snareAgain[i].velocity);
        differs = differs || snare[i].start != snare2[i].start || snare[i].velocity != snare2[i].velocity;
        // Laid back by 10 ms, give or take three deviations of 4 ms.
        EXPECT_GE(snare[i].start - snare[i].grid, (10 - 12) * 48);
        EXPECT_LE(snare[i].start - snare[i].grid, (10 + 12) * 48);
        EXPECT_NE(snare[i].variation, 0.0);
    }
    EXPECT_TRUE(differs) << "another seed is another take";
}

// A part played early never leaves its pass: a downbeat stays on the loop's first sample or after it.
TEST(MusicFeelTest, NothingIsPlayedBeforeTheLoopStartsOrAfterItEnds) {
    const std::string loops = R"({"name": "hats", "instrument": "hat", "settings": {"late": -30, "timing": 10},
        "verses": [{"steps": "xxxx xxxx xxxx xxxx"}]},
        {"name": "keys", "instrument": "keys", "settings": {"late": 30, "timing": 10}, "verses": [{"notes": [[0, 1, "1"], [3.99, 0.25, "5"]]}]})";
    const auto theme = synthtest::MustParse(synthtest::Theme(loops));
    for (const synth::Played& p : synth::PlayLane(theme, theme.loops[0], 0, 0)) {
        EXPECT_GE(p.start, 0);
        EXPECT_LT(p.start, theme.LengthSamples());
    }
    const auto notes = synth::PlayNotes(theme, theme.loops[1], 0);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].start, theme.LengthSamples() - 1);
}

}  // namespace
