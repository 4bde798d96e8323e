// The rendered music as the game plays it: every loop joins itself and its other
// verses without a click, carries no offset and keeps to its key; a theme's
// loudest stack, the win jingle over it, stays under -1 dBTP; and what five
// performers play sounds full but unsquashed after the master bus. The build renders the music before the
// tests run; `quiv-synth --measure` prints the same figures.
#include <gtest/gtest.h>

#include <thread>

#include "engine/audio/MasterBus.h"
#include "tests/tools/synth/SynthTestKit.h"
#include "tools/synth/Measure.h"
#include "tools/synth/MusicCheck.h"
#include "tools/synth/WavFile.h"

namespace {

namespace fs = std::filesystem;

const std::vector<synth::RenderedTheme>& Music() {
    static const auto music = [] {
        const auto m = synth::ReadRendered((fs::path(QUIV_GENERATED_DIR) / "music").string());
        return m ? *m : std::vector<synth::RenderedTheme>{};
    }();
    return music;
}

const std::vector<synth::ThemeFigures>& Figures() {
    static const auto figures = [] {
        std::vector<synth::ThemeFigures> all(Music().size());
        std::vector<std::thread> threads;
        for (size_t t = 0; t < Music().size(); ++t)
            threads.emplace_back([&all, t] { all[t] = synth::MeasureTheme(Music()[t], 25, unsigned(t + 1)); });
        for (std::thread& t : threads) t.join();
        return all;
    }();
    return figures;
}

constexpr double kQuantum = 2.0 / 32768;  // a join of two 16-bit files may be off by a step each

void EveryLoopJoinsItselfAndItsOtherVersesWithoutAClick() {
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

void NoLoopCarriesAnOffset() {
    for (const auto& theme : Figures())
        for (const auto& l : theme.loops) EXPECT_LT(l.offsetDb, -60.0) << theme.name << "/" << l.name;
}

void PitchedLoopsKeepToTheirThemesKey() {
    for (const auto& theme : Figures()) {
        for (const auto& l : theme.loops) {
            if (l.inScale >= 0) {
                EXPECT_GE(l.inScale, 0.9) << theme.name << "/" << l.name << ": most off the key " << l.offKey;
            }
        }
    }
}

void NothingReachesPastTwentyKilohertzOrPeaksBetweenSamples() {
    for (const auto& theme : Figures()) {
        for (const auto& l : theme.loops) {
            EXPECT_LT(l.above20k, 0.001) << theme.name << "/" << l.name;
            EXPECT_LT(l.truePeakOverDb, 1.0) << theme.name << "/" << l.name;
        }
    }
}

// Kick and bass hold the middle (they sum to mono unchanged); hats, shakers and percussion
// strike across the stereo field.
void DrumsAreWideWhereTheyShouldBeAndKickAndBassCentred() {
    for (const auto& theme : Figures()) {
        for (const auto& l : theme.loops) {
            const std::string where = theme.name + "/" + l.name;
            if (l.instrument == "kick" || l.instrument == "bass") {
                EXPECT_GE(l.correlation, 0.99) << where;
            }
            if (l.instrument == "hat" || l.instrument == "shaker" || l.instrument == "perc") {
                EXPECT_LE(l.correlation, 0.95) << where;
            }
        }
    }
}

void TheLoudestSevenLoopsStayUnderMinusOneDbTruePeak() {
    for (const auto& theme : Figures()) {
        EXPECT_LT(theme.worstTruePeakDb, -1.0) << theme.name << ": " << theme.worst << ", plain";
        EXPECT_LT(theme.worstBusTruePeakDb, -1.0) << theme.name << ": " << theme.worst << ", after the master bus";
    }
}

// What a player builds on five performers sounds full after the master bus, and not squashed.
void RandomFivePerformerMixesAreLoudAndKeepTheirPunch() {
    for (const auto& theme : Figures()) {
        EXPECT_GE(theme.mixes, 25u) << theme.name;
        EXPECT_GE(theme.mixLoudnessLow, -16.0) << theme.name;
        EXPECT_LE(theme.mixLoudnessHigh, -12.0) << theme.name;
        EXPECT_GE(theme.mixCrestLow, 8.0) << theme.name;
        EXPECT_GE(theme.fullStageLoudness, -15.0) << theme.name << ": " << theme.fullStage;
        EXPECT_LE(theme.fullStageLoudness, -12.0) << theme.name << ": " << theme.fullStage;
    }
}

// The win jingle over the loudest stack of a theme, wherever it lands in the loop, never clips.
void TheWinJingleOverTheLoudestStackStaysUnderMinusOneDbTruePeak() {
    const auto win = synth::ReadWav((fs::path(QUIV_GENERATED_DIR) / "music" / "ui" / "win.wav").string());
    ASSERT_TRUE(win);
    for (size_t t = 0; t < Music().size(); ++t) {
        const auto& theme = Music()[t];
        synth::Stereo stack{theme.loops.front().verses.front().Frames()};
        for (const size_t k : Figures()[t].worstLoops) {
            const auto& l = theme.loops[k];
            const synth::Stereo heard = synth::HeardAfter(l.verses.front(), l.tails.front());
            for (size_t i = 0; i < stack.Frames(); ++i) {
                stack.left[i] += heard.left[i];
                stack.right[i] += heard.right[i];
            }
        }
        for (size_t at = 0; at + win->Frames() < stack.Frames(); at += stack.Frames() / 8) {
            std::vector<float> frames(2 * stack.Frames());
            for (size_t i = 0; i < stack.Frames(); ++i) {
                const bool in = i >= at && i < at + win->Frames();
                frames[2 * i] = stack.left[i] + (in ? win->left[i - at] : 0.0f);
                frames[2 * i + 1] = stack.right[i] + (in ? win->right[i - at] : 0.0f);
            }
            engine::MasterBus bus;
            bus.Process(frames.data(), int(stack.Frames()));
            synth::Stereo out{stack.Frames()};
            for (size_t i = 0; i < out.Frames(); ++i) {
                out.left[i] = frames[2 * i];
                out.right[i] = frames[2 * i + 1];
            }
            EXPECT_LT(20 * std::log10(synth::TruePeak(out)), -1.0) << theme.name << ", the jingle at frame " << at;
        }
    }
}

// The figures take a while to measure, so one test measures them once and checks them all.
TEST(MusicQualityTest, TheRenderedMusicSoundsAsItShould) {
    {
        SCOPED_TRACE("EveryLoopJoinsItselfAndItsOtherVersesWithoutAClick");
        EveryLoopJoinsItselfAndItsOtherVersesWithoutAClick();
    }
    {
        SCOPED_TRACE("NoLoopCarriesAnOffset");
        NoLoopCarriesAnOffset();
    }
    {
        SCOPED_TRACE("PitchedLoopsKeepToTheirThemesKey");
        PitchedLoopsKeepToTheirThemesKey();
    }
    {
        SCOPED_TRACE("NothingReachesPastTwentyKilohertzOrPeaksBetweenSamples");
        NothingReachesPastTwentyKilohertzOrPeaksBetweenSamples();
    }
    {
        SCOPED_TRACE("DrumsAreWideWhereTheyShouldBeAndKickAndBassCentred");
        DrumsAreWideWhereTheyShouldBeAndKickAndBassCentred();
    }
    {
        SCOPED_TRACE("TheLoudestSevenLoopsStayUnderMinusOneDbTruePeak");
        TheLoudestSevenLoopsStayUnderMinusOneDbTruePeak();
    }
    {
        SCOPED_TRACE("RandomFivePerformerMixesAreLoudAndKeepTheirPunch");
        RandomFivePerformerMixesAreLoudAndKeepTheirPunch();
    }
    {
        SCOPED_TRACE("TheWinJingleOverTheLoudestStackStaysUnderMinusOneDbTruePeak");
        TheWinJingleOverTheLoudestStackStaysUnderMinusOneDbTruePeak();
    }
}

}  // namespace
