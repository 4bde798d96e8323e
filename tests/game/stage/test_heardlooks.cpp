// What the stage shows follows what is heard. With a heard delay set through
// the audio system's hook, each look that answers a sound started on the clock
// (the dance and the cycle bar at a tick, a verse change, the empty slot at
// the end of a beat-off, what a listener of the tick does) starts exactly that
// many audio frames after its tick, while the sound still lands on the tick's
// sample + L. A touch shows at once, and a look a touch has outrun is left
// out. Offline nothing delays what is heard: the looks stay in the tick's frame.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/TimedCallContext.h"
#include "game/stage/CycleMarks.h"
#include "tests/game/stage/StageFixture.h"

namespace {
using namespace stagetest;
using game::HumanStatus;

constexpr int kFrame = kRate / 60;  // samples per frame of the virtual clock
constexpr int kDelay = 1200;        // a window's L: 25 ms, one and a half frames

int64_t FirstFrameFrom(int64_t sample) { return (sample + kFrame - 1) / kFrame * kFrame; }

class HeardLooksTest : public StageFixture {
protected:
    // A stage with `beats` on it, the heard delay set (-1: none set, as offline), the tick's due
    // frames and the loops' onsets (their impulses in the plain sum) noted.
    void Start(std::vector<game::BeatItemData> beatList, int delay) {
        Build(Catalogue({Theme("a", std::move(beatList))}));
        audio.SetHeardDelayFrames(delay);
        audio.SetRawTap([this](const float* stereo, int frames, int64_t first) {
            for (int i = 0; i < frames; ++i)
                if (std::abs(stereo[2 * i]) > 1e-4f) onsets.push_back(first + i);
        });
        beats->onCycle.Add([this] { ticks.push_back(engine::CurrentTimedCall()->dueFrame); });
        beats->SetUp(0);
        Step();
    }
    int64_t Sample() const { return std::llround(e->GetClock().UnscaledTime() * kRate); }
    // Steps frame by frame until `shown` holds; the sample of that frame (-1: not within a second).
    template <class F>
    int64_t SampleWhen(F shown) {
        for (int n = 0; n < 60 && !shown(); ++n) Step();
        return shown() ? Sample() : -1;
    }
    game::CycleMarks& Marks() { return *beats->progressBar->GetObject().GetComponent<game::CycleMarks>(); }
    std::string AnimOf(HumanItem& h) {
        auto* graphic = h.statusActiveAnim->GetComponent<engine::SkeletonGraphic>();
        auto entry = graphic && graphic->State() ? graphic->State()->GetCurrent(0) : nullptr;
        return entry && entry->GetAnimation() ? entry->GetAnimation()->Name : "";
    }
    void TearDown() override {
        audio.SetRawTap({});
        audio.SetHeardDelayFrames(-1);
        StageFixture::TearDown();
    }

    std::vector<int64_t> ticks, onsets;
};

// Each delay on a fresh stage and a fresh mixer (the mixer's clock never runs backwards).
class HeardDelays : public HeardLooksTest, public ::testing::WithParamInterface<int> {};

// Delays around a frame's edge: the look is due to the sample, not rounded to a frame.
INSTANTIATE_TEST_SUITE_P(AroundAFrame, HeardDelays, ::testing::Values(-1, 0, 1, 799, 800, 801, kDelay));

TEST_P(HeardDelays, TheFirstTicksLooksStartTheDelayAfterItAndItsSoundStaysOnTheTick) {
    const int L = audio.LatencyFrames();
    const int delay = GetParam();
    {
        Start({Beat("p", {kRate}, false, 0.5f)}, delay);
        DropNow(Tile(0), Human(0));
        ASSERT_EQ(Human(0).Status(), HumanStatus::Idle) << "a drop's look answers the touch at once";

        const int64_t shown = SampleWhen([&] { return Human(0).Status() == HumanStatus::Active; });
        ASSERT_EQ(ticks.size(), 1u);
        const int64_t tick = ticks[0];
        EXPECT_EQ(shown, FirstFrameFrom(tick + std::max(delay, 0))) << "the first frame from the tick + the delay";
        // The dance, the bar and its marks start together.
        EXPECT_EQ(AnimOf(Human(0)), "Sound_1");
        EXPECT_EQ(beats->HeardVerse(), 0);
        EXPECT_TRUE(Marks().playhead->ActiveSelf());
        EXPECT_NE(beats->progressBar->TweenId(), game::UIProgress::kNoTween);
        if (shown > tick) {
            // The frame before: the tick had run and started its sound, nothing of it showed.
            EXPECT_EQ(beats->PlayingVerse(), 0);
        }
        Seconds(0.1);
        ASSERT_FALSE(onsets.empty());
        EXPECT_EQ(onsets[0], tick + L) << "the loop starts on the tick's sample + L, whatever the delay";
    }
}

TEST_F(HeardLooksTest, AVerseChangeAndTheBarsPhaseFollowTheHeardClock) {
    const int L = audio.LatencyFrames();
    Start({Beat("p", {kRate, kRate}, false, 0.5f)}, kDelay);
    DropNow(Tile(0), Human(0));
    SampleWhen([&] { return beats->HeardVerse() == 0; });
    // Up to the second tick and the frame after it: sent, not yet heard.
    while (ticks.size() < 2) Step();
    const int64_t tick = ticks[1];
    ASSERT_LT(Sample(), tick + kDelay);
    EXPECT_EQ(beats->PlayingVerse(), 1);
    EXPECT_EQ(beats->HeardVerse(), 0);
    EXPECT_EQ(AnimOf(Human(0)), "Sound_1");
    EXPECT_FLOAT_EQ(Marks().Phase(), float(kRate - kDelay) / kRate) << "the first cycle, heard up to the delay before its end";

    EXPECT_EQ(SampleWhen([&] { return beats->HeardVerse() == 1; }), FirstFrameFrom(tick + kDelay));
    EXPECT_EQ(AnimOf(Human(0)), "Sound_2") << "the dance changes verse with the bar";
    EXPECT_EQ(Marks().marks[1]->Sprite, Marks().MarkOn);
    // The playhead stands where the heard clock is in the cycle, frame after frame.
    for (int n = 0; n < 3; ++n, Step()) {
        const double heard = double(Sample() - kDelay - tick) / kRate;
        EXPECT_NEAR(Marks().Phase(), heard / beats->Duration(), 1e-6);
    }
    Seconds(0.1);
    ASSERT_GE(onsets.size(), 2u);
    EXPECT_EQ(onsets[1], tick + L);
}

TEST_P(HeardDelays, ABeatOffsEmptySlotShowsWhenTheLoopsStopIsHeard) {
    const int L = audio.LatencyFrames();
    const int delay = GetParam();
    // A level held throughout: the sum tells when the loop stops.
    game::BeatItemData held = Beat("p", {kRate});
    held.Verses[0] = engine::AudioClip::FromSamples("p", 1, std::vector<float>(size_t(kRate), 0.5f));
    {
        Start({held}, delay);
        DropNow(Tile(0), Human(0));
        Seconds(0.8);
        const double tap = e->GetClock().UnscaledTime();
        const float y = Human(0).GetObject().LocalPosition().y;
        beats->TakeOff(Human(0));
        Step();
        EXPECT_LT(Human(0).GetObject().LocalPosition().y, y) << "the slide answers the touch at once";

        const int64_t shown = SampleWhen([&] { return Human(0).Status() == HumanStatus::Base; });
        // The loop leaves at the bottom of the slide, on the clock.
        const double due = tap + HumanItem::kSlideSeconds - 1e-6;
        EXPECT_EQ(shown, FirstFrameFrom(int64_t(std::ceil(due * kRate + std::max(delay, 0) - 1e-9))));
        EXPECT_EQ(beats->HeardVerse(), -1) << "the last beat off: the bar goes idle with it";
        EXPECT_FALSE(Marks().playhead->ActiveSelf());

        // The 5 ms fade-out starts at full gain on the stop's sample: the level dips the sample after.
        int64_t stop = -1;
        audio.SetRawTap([&](const float* stereo, int frames, int64_t first) {
            for (int i = 0; i < frames && stop < 0; ++i)
                if (stereo[2 * i] < 0.5f) stop = first + i - 1;
        });
        Seconds(0.1);
        EXPECT_EQ(stop, std::llround(due * kRate) + L) << "the stop lands on its due sample + L, whatever the delay";
    }
}

TEST_F(HeardLooksTest, WhatAListenerOfTheTickDoesShowsWithTheTicksSound) {
    // Auto and a replay act inside the tick: the performer they give a beat goes from the empty
    // slot straight to the dance when its loop is heard, never showing the waiting look.
    const int L = audio.LatencyFrames();
    Start({Beat("p", {kRate}), Beat("q", {kRate}, false, 0.5f)}, kDelay);
    DropNow(Tile(0), Human(0));
    int onTick = 0;
    beats->onCycle.Add([&] {
        if (++onTick == 2) beats->Drop(Tile(1), Human(1));
    });
    while (ticks.size() < 2) {
        Step();
        ASSERT_EQ(Human(1).Status(), HumanStatus::Base);
    }
    const int64_t tick = ticks[1];
    EXPECT_EQ(Human(1).beat.Get(), &Tile(1)) << "the pairing is made in the tick";
    EXPECT_EQ(SampleWhen([&] { return Human(1).Status() != HumanStatus::Base; }), FirstFrameFrom(tick + kDelay));
    EXPECT_EQ(Human(1).Status(), HumanStatus::Active);
    Seconds(0.1);
    ASSERT_FALSE(onsets.empty());
    EXPECT_EQ(onsets[0], tick + L);
}

// A touch between a tick and its look: its own look shows at once and the tick's, come later,
// must not undo it. Each on a fresh stage.
struct Touch {
    const char* name;
    HumanStatus after;
};
void PrintTo(const Touch& t, std::ostream* os) { *os << t.name; }
class Touches : public HeardLooksTest, public ::testing::WithParamInterface<Touch> {};
INSTANTIATE_TEST_SUITE_P(BeforeTheLook, Touches,
                         ::testing::Values(Touch{"mute", HumanStatus::InActive}, Touch{"drop", HumanStatus::Idle}));

TEST_P(Touches, ATouchBeforeTheTicksLookIsHeardKeepsItsOwnLook) {
    const Touch& touch = GetParam();
    Start({Beat("p", {kRate}), Beat("q", {kRate})}, kDelay);
    DropNow(Tile(0), Human(0));
    while (ticks.empty()) Step();
    ASSERT_EQ(Human(0).Status(), HumanStatus::Idle) << "the tick's look is still to come";
    if (std::string(touch.name) == "mute") beats->ToggleMute(Human(0));
    else DropNow(Tile(1), Human(0));
    EXPECT_EQ(Human(0).Status(), touch.after);
    Seconds(0.2);
    EXPECT_EQ(Human(0).Status(), touch.after);
}

TEST_F(HeardLooksTest, APlayersMuteBeforeATicksUnmuteIsHeardKeepsTheMutedLook) {
    // A replay unmutes a performer in the tick; the player mutes it again before that is heard.
    Start({Beat("p", {kRate})}, kDelay);
    DropNow(Tile(0), Human(0));
    beats->ToggleMute(Human(0));
    beats->onCycle.Add([&] {
        if (ticks.size() == 2) beats->ToggleMute(Human(0));  // the second tick (noted already)
    });
    while (ticks.size() < 2) Step();
    ASSERT_FALSE(Tile(0).IsMuted());
    ASSERT_EQ(Human(0).Status(), HumanStatus::InActive) << "the unmute is not heard yet";
    beats->ToggleMute(Human(0));
    EXPECT_EQ(Human(0).Status(), HumanStatus::InActive);
    Seconds(0.2);
    EXPECT_TRUE(Tile(0).IsMuted());
    EXPECT_EQ(Human(0).Status(), HumanStatus::InActive) << "the tick's dancing look came too late to show";
}

}  // namespace
