// The rendered music as the game plays it: every loop joins itself and its other
// verses without a click, carries no offset and keeps to its key; a theme's
// loudest stack stays under -1 dBTP. The build renders the music before the
// tests run; `quiv-synth --measure` prints the same figures.
#include <gtest/gtest.h>

#include "tests/tools/synth/SynthTestKit.h"
#include "tools/synth/MusicCheck.h"

namespace {

namespace fs = std::filesystem;

const std::vector<synth::RenderedTheme>& Music() {
    static const auto music = [] {
        const auto m = synth::ReadRendered((fs::path(QUIV_BINARY_DIR) / "generated" / "music").string());
        return m ? *m : std::vector<synth::RenderedTheme>{};
    }();
    return music;
}

const std::vector<synth::ThemeFigures>& Figures() {
    static const auto figures = [] {
        std::vector<synth::ThemeFigures> all;
        for (size_t t = 0; t < Music().size(); ++t) all.push_back(synth::MeasureTheme(Music()[t], 25, unsigned(t + 1)));
        return all;
    }();
    return figures;
}

constexpr double kQuantum = 2.0 / 32768;  // a join of two 16-bit files may be off by a step each

TEST(MusicQualityTest, EveryLoopJoinsItselfAndItsOtherVersesWithoutAClick) {
    ASSERT_GE(Music().size(), 3u);
    for (const auto& theme : Figures()) {
        for (const auto& l : theme.loops) {
            EXPECT_LE(l.selfJoin, l.ownStep + kQuantum) << theme.name << "/" << l.name;
            EXPECT_LE(l.verseJoin, l.ownStep + kQuantum) << theme.name << "/" << l.name;
            // No burst of treble at a change of verse beyond what the loop makes joining itself.
            EXPECT_LE(l.verseBurstDb, 6.0) << theme.name << "/" << l.name;
        }
    }
}

TEST(MusicQualityTest, NoLoopCarriesAnOffset) {
    for (const auto& theme : Figures())
        for (const auto& l : theme.loops) EXPECT_LT(l.offsetDb, -60.0) << theme.name << "/" << l.name;
}

TEST(MusicQualityTest, PitchedLoopsKeepToTheirThemesKey) {
    for (const auto& theme : Figures()) {
        for (const auto& l : theme.loops) {
            if (l.inScale >= 0) {
                EXPECT_GE(l.inScale, 0.9) << theme.name << "/" << l.name << ": most off the key " << l.offKey;
            }
        }
    }
}

TEST(MusicQualityTest, NothingReachesPastTwentyKilohertzOrPeaksBetweenSamples) {
    for (const auto& theme : Figures()) {
        for (const auto& l : theme.loops) {
            EXPECT_LT(l.above20k, 0.001) << theme.name << "/" << l.name;
            EXPECT_LT(l.truePeakOverDb, 1.0) << theme.name << "/" << l.name;
        }
    }
}

TEST(MusicQualityTest, TheLoudestSevenLoopsStayUnderMinusOneDbTruePeak) {
    for (const auto& theme : Figures()) EXPECT_LT(theme.worstTruePeakDb, -1.0) << theme.name << ": " << theme.worst;
}

}  // namespace
