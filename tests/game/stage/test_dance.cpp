// A playing performer dances all cycle long: the verse's animation loops in
// time with the theme's tempo, a whole number of passes to a cycle, in phase
// with the tick as heard. A performer whose loop waits for its first tick
// shows a ring filling to that tick's heard moment, gone on it. The stills
// (an empty slot, a muted performer) breathe, and a muted one does not dance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/characters/Breathing.h"
#include "tests/game/stage/StageFixture.h"

namespace {
using namespace stagetest;
using game::HumanStatus;

constexpr int kDelay = 1200;  // a window's heard delay: 25 ms, one and a half frames

struct PassCase {
    double drawn, tempo, cycle, pass;
};

class DancePasses : public ::testing::TestWithParam<PassCase> {};

INSTANTIATE_TEST_SUITE_P(Stages, DancePasses,
                         ::testing::Values(PassCase{2, 120, 8, 2},             // pop: a bar, four to a cycle
                                           PassCase{1, 120, 8, 1},             // half a bar
                                           PassCase{2, 90, 32.0 / 3, 8.0 / 3},  // hip-hop: slower, still a bar
                                           PassCase{4, 90, 32.0 / 3, 16.0 / 3}, // two bars
                                           PassCase{2, 128, 7.5, 1.875},       // electro: faster
                                           PassCase{2, 100, 8, 8.0 / 3},       // a tempo off the cycle: fitted to it
                                           PassCase{3, 0, 2, 2},               // no tempo: as drawn, fitted (once)
                                           PassCase{1.5, 0, 0, 1.5},           // no cycle: as drawn
                                           PassCase{0, 120, 8, 0}));           // nothing to dance

TEST_P(DancePasses, APassFitsAWholeNumberOfTimesIntoTheCycle) {
    const PassCase c = GetParam();
    const double pass = HumanItem::DancePass(c.drawn, c.tempo, c.cycle);
    EXPECT_NEAR(pass, c.pass, 1e-9);
    if (pass > 0 && c.cycle > 0) EXPECT_NEAR(std::fmod(c.cycle / pass + 0.5, 1.0), 0.5, 1e-9) << "whole passes to the cycle";
}

class DanceTest : public StageFixture, public ::testing::WithParamInterface<int> {
protected:
    // A theme at 120 beats a minute whose loops last `seconds` (the cycle), each beat with `verses` verses.
    void Start(double seconds, int verses = 1) {
        const int frames = int(seconds * kRate);
        game::ThemeBeat theme = Theme("a", {Beat("a", std::vector<int>(size_t(verses), frames)),
                                            Beat("b", std::vector<int>(size_t(verses), frames))});
        theme.Tempo = 120;
        Build(Catalogue({theme}));
        audio.SetHeardDelayFrames(GetParam());
        beats->SetUp(0);
        Step();
    }
    void TearDown() override {
        audio.SetHeardDelayFrames(-1);
        StageFixture::TearDown();
    }
    static double Delay() { return BeatController::HeardDelay(); }
    // Steps until `done` holds (at most `frames` frames); whether it did.
    template <class F>
    bool StepUntil(F done, int frames = 240) {
        for (int n = 0; n < frames && !done(); ++n) Step();
        return done();
    }
};

INSTANTIATE_TEST_SUITE_P(Heard, DanceTest, ::testing::Values(-1, kDelay));

// Distance of two times on a loop of `length`.
double OnLoop(double a, double b, double length) {
    const double d = std::fmod(std::abs(a - b), length);
    return std::min(d, length - d);
}

TEST_P(DanceTest, APlayingPerformerDancesAllCycleLongInPhaseWithTheHeardTick) {
    Start(2.0, 2);  // a 2 s cycle at 120: the one-second dances (two beats) pass twice a cycle
    HumanItem& h = Human(0);
    DropNow(Tile(0), h);
    ASSERT_TRUE(StepUntil([&] { return h.Status() == HumanStatus::Active; }));
    int frames = 0;
    for (int n = 0; n < 3 * 120; ++n, Step()) {
        const auto entry = h.spineAnim->InTime();
        ASSERT_NE(entry, nullptr) << "still dancing at " << Now();
        const int verse = beats->HeardVerse();
        ASSERT_GE(verse, 0);
        EXPECT_EQ(entry->AnimationName(), "Sound_" + std::to_string(verse + 1)) << Now();
        EXPECT_TRUE(entry->Loop);
        // One pass a second, from the heard tick on.
        const double since = Now() - beats->HeardTickTime() - Delay();
        EXPECT_LT(OnLoop(entry->AnimationTime(), since, 1.0), 1e-3) << "at " << Now() << " s, " << since << " s into the cycle";
        ++frames;
    }
    EXPECT_EQ(frames, 360);
}

TEST_P(DanceTest, AWaitingPerformersRingFillsToItsTickAndIsGoneOnIt) {
    Start(1.0);
    HumanItem& first = Human(0);
    EXPECT_EQ(first.WaitShown(), -1.0f);
    EXPECT_FALSE(first.waitRing->ActiveSelf());
    // The first beat starts the clock: its tick is due half a second later and heard the delay after.
    DropNow(Tile(0), first);
    const double heard = e->GetClock().UnscaledTime() + BeatController::kFirstTickDelay + Delay();
    Step();
    int shown = 0;
    for (; first.Status() == HumanStatus::Idle; Step(), ++shown) {
        EXPECT_TRUE(first.waitRing->ActiveSelf());
        const double left = heard - e->GetClock().UnscaledTime();
        EXPECT_NEAR(first.WaitShown(), std::clamp(1 - left / BeatController::kFirstTickDelay, 0.0, 1.0), 1e-4);
        EXPECT_NEAR(first.waitFill->FillAmount, first.WaitShown(), 1e-6);
        ASSERT_LT(shown, 60);
    }
    EXPECT_GE(shown, 29);
    EXPECT_EQ(first.Status(), HumanStatus::Active);
    EXPECT_GE(e->GetClock().UnscaledTime(), heard - 1e-9) << "gone when the tick is heard, not before";
    EXPECT_EQ(first.WaitShown(), -1.0f);
    EXPECT_FALSE(first.waitRing->ActiveSelf());

    // A beat dropped mid-cycle waits for the next tick: the ring is the cycle's share gone.
    Seconds(0.3);
    HumanItem& second = Human(1);
    DropNow(Tile(1), second);
    const double next = beats->HeardTickTime() + 1.0 + Delay();
    Step();
    float last = 0;
    for (shown = 0; second.Status() == HumanStatus::Idle; Step(), ++shown) {
        const double left = next - Now();
        EXPECT_NEAR(second.WaitShown(), std::clamp(1 - left, 0.0, 1.0), 1e-4) << Now();
        EXPECT_GE(second.WaitShown(), last) << "it only fills";
        last = second.WaitShown();
        ASSERT_LT(shown, 70);
    }
    EXPECT_GT(last, 0.97f) << "full as the tick comes";
    EXPECT_GE(Now(), next - 1e-9);
    EXPECT_EQ(second.WaitShown(), -1.0f);
    EXPECT_FALSE(second.waitRing->ActiveSelf());
    EXPECT_EQ(first.WaitShown(), -1.0f) << "a playing performer shows none";
}

TEST_P(DanceTest, AMutedPerformersStillBreathesButDoesNotDanceAndAnEmptySlotBreathes) {
    Start(1.0);
    HumanItem& h = Human(0);
    DropNow(Tile(0), h);
    ASSERT_TRUE(StepUntil([&] { return h.Status() == HumanStatus::Active; }));
    beats->ToggleMute(h);
    ASSERT_TRUE(StepUntil([&] { return h.Status() == HumanStatus::InActive; }));
    auto* graphic = h.statusActiveAnim->GetComponent<engine::SkeletonGraphic>();
    auto* still = h.statusInActive->GetComponent<game::Breathing>();
    auto* empty = Human(1).statusBase->GetComponent<game::Breathing>();
    ASSERT_NE(still, nullptr);
    ASSERT_NE(empty, nullptr);
    const float bottom = e->ScreenRectOf(*h.statusInActive)->y + e->ScreenRectOf(*h.statusInActive)->h;
    float low = 10, high = -10, lowEmpty = 10, highEmpty = -10;
    for (int n = 0; n < 4 * 60; ++n, Step()) {
        EXPECT_TRUE(h.statusInActive->ActiveSelf());
        EXPECT_EQ(graphic->GetAlpha(), 0.0f) << "the dance is not seen while muted";
        const float scale = h.statusInActive->LocalScale().y;
        low = std::min(low, scale);
        high = std::max(high, scale);
        lowEmpty = std::min(lowEmpty, Human(1).statusBase->LocalScale().y);
        highEmpty = std::max(highEmpty, Human(1).statusBase->LocalScale().y);
        const auto r = e->ScreenRectOf(*h.statusInActive);
        EXPECT_NEAR(r->y + r->h, bottom, 0.05f) << "its feet stay on the floor";
    }
    EXPECT_NEAR(low, 1.0f, 0.002f);
    EXPECT_NEAR(high, 1.0f + still->Depth, 0.002f) << "a breath in and out within four seconds";
    EXPECT_LE(high - low, 0.05f) << "small";
    EXPECT_NEAR(highEmpty - lowEmpty, empty->Depth, 0.002f) << "the empty slot breathes too";
}

}  // namespace
