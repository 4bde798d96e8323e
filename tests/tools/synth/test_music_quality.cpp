// The rendered music as the game plays it: every loop joins itself and its other
// verses without a click, carries no offset and keeps to its key; a theme's
// loudest stack, the win jingle over it, stays under -1 dBTP; and what five
// performers play sounds full but unsquashed after the master bus. The build renders the music before the
// tests run; `quiv-synth --measure` prints the same figures.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "engine/audio/MasterBus.h"
#include "tests/tools/synth/SynthTestKit.h"
#include "tools/synth/Measure.h"
#include "tools/synth/MusicCheck.h"
#include "tools/synth/WavFile.h"

namespace {

namespace fs = std::filesystem;

// Measuring every loop and mix takes some 600 s of CPU in a sanitizer build (19 s plain), past a
// test's limit on a two-core machine; the figures are the content's, held by the plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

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

// Every loop is whole in mono: left and right never work against each other, and summed they lose
// no more than two unrelated sides would.
void EveryLoopIsMonoSafe() {
    for (const auto& theme : Figures()) {
        for (const auto& l : theme.loops) {
            EXPECT_GE(l.correlation, 0.0) << theme.name << "/" << l.name;
            EXPECT_LE(l.monoLossDb, 3.0) << theme.name << "/" << l.name;
        }
    }
}

// Two basses played together add: in no eighth note does one take the other away.
void TwoBassesTogetherNeverCancel() {
    for (const auto& theme : Figures()) {
        EXPECT_FALSE(theme.bassPairs.empty()) << theme.name;
        for (const auto& pair : theme.bassPairs) {
            std::printf("  %-8s basses %-20s worst eighth %+.1f dB\n", theme.name.c_str(), pair.names.c_str(), pair.worstDipDb);
            EXPECT_GE(pair.worstDipDb, -3.0) << theme.name << ": " << pair.names;
        }
    }
}

// Whatever five performers play sits at -14 LUFS (give or take 1), under -1 dBTP, and the bus only
// catches peaks: its gain stays put within a beat (19 beats in 20; a rare peak is caught).
void FivePerformerMixesSitAtMinusFourteenLufsUntouched() {
    for (const auto& theme : Figures()) {
        std::printf("  %-8s five-loop mixes %.1f .. %.1f LUFS, true peak at most %.2f dBTP, bus gain moving %.2f dB (at most %.2f)\n",
                    theme.name.c_str(), theme.mixLoudnessLow, theme.mixLoudnessHigh, theme.mixTruePeakHigh, theme.mixGainMove,
                    theme.mixGainMoveHigh);
        EXPECT_GE(theme.mixLoudnessLow, -15.0) << theme.name;
        EXPECT_LE(theme.mixLoudnessHigh, -13.0) << theme.name;
        EXPECT_LE(theme.mixTruePeakHigh, -1.0) << theme.name;
        EXPECT_LE(theme.mixGainMove, 1.0) << theme.name;
    }
}

// The same instrument sounds of its own theme: no two themes' loops of one instrument share a colour.
void EachThemeHasItsOwnSound() {
    for (const auto& m : synth::CompareColours(Music())) {
        std::printf("  colour of %-7s %-16s ~ %-16s %.3f\n", m.instrument.c_str(), m.a.c_str(), m.b.c_str(), m.correlation);
        EXPECT_LE(m.correlation, 0.90) << m.instrument << ": " << m.a << " and " << m.b;
    }
}

// Each theme's band (the first loop of each part) has its low end: the 63 Hz band no more than 6 dB
// under the line through its spectrum, 15-30 % of its energy under 60 Hz. Its slope and its bands'
// distance from the line are printed, not yet held (docs/music.md, "Balance").
void TheBandHasItsLowEnd() {
    for (const auto& theme : Figures()) {
        const auto& t = theme.firstOfEach;
        std::printf("  %-8s one of each part (%s): slope %.2f dB/oct, worst band %+.1f dB, 63 Hz %+.1f dB, %.0f%% below 60 Hz\n",
                    theme.name.c_str(), theme.firstOfEachMix.c_str(), t.slope, t.worstDb, t.at63Db, 100 * t.below60);
        EXPECT_GE(t.at63Db, -6.0) << theme.name;
        EXPECT_GE(t.below60, 0.15) << theme.name;
        EXPECT_LE(t.below60, 0.30) << theme.name;
    }
}

// The figures take a while to measure, so one test measures them once and checks them all.
TEST(MusicQualityTest, TheRenderedMusicSoundsAsItShould) {
    if (kSanitized) GTEST_SKIP() << "the music's figures are measured in the plain build";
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
        SCOPED_TRACE("EveryLoopIsMonoSafe");
        EveryLoopIsMonoSafe();
    }
    {
        SCOPED_TRACE("TwoBassesTogetherNeverCancel");
        TwoBassesTogetherNeverCancel();
    }
    {
        SCOPED_TRACE("FivePerformerMixesSitAtMinusFourteenLufsUntouched");
        FivePerformerMixesSitAtMinusFourteenLufsUntouched();
    }
    {
        SCOPED_TRACE("EachThemeHasItsOwnSound");
        EachThemeHasItsOwnSound();
    }
    {
        SCOPED_TRACE("TheBandHasItsLowEnd");
        TheBandHasItsLowEnd();
    }
    {
        SCOPED_TRACE("TheWinJingleOverTheLoudestStackStaysUnderMinusOneDbTruePeak");
        TheWinJingleOverTheLoudestStackStaysUnderMinusOneDbTruePeak();
    }
}

}  // namespace
