/*
 * Plays animations through the state and checks three things: the pose written to the skeleton,
 * the order of Complete and End events, and the timing of entries. SetAnimation and AddAnimation
 * hand back the entry they create, Update moves time on and switches entries, and Apply writes the
 * result to the skeleton, so a pose is only current after both have run. The fixture shares one
 * set of data between skeleton and state, and a listener logs events as text. Tests with several
 * cases reuse the same state, so each case has to deal with what the previous one left playing.
 */
#include "engine/anim/AnimationState.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Skeleton.h"
#include "engine/core/Log.h"
#include "tests/engine/anim/AnimFixtures.h"

namespace {
using namespace engine;

// Bone b's setup pose: x 1, y 2, rotation 10, scale (2, 1). "Ramp" moves x by
// 0 -> 100 over 1 s, "Ramp2" over 2 s; "HoldA" holds rotation +160 and x +10,
// "HoldB" rotation -180 and x +30; "Turn" rotation +20; "Grow" scale x2;
// "Short" lasts 0.25 s; "Static" has only keys at 0.
class AnimationStateTest : public ::testing::Test {
protected:
    // Must stay declared before the skeleton and the state: members are initialised in declaration
    // order, and both are built from it.
    std::shared_ptr<const SkeletonData> data = anim_test::Load(anim_test::kMover);
    Skeleton skeleton{data};
    AnimationState state{data};
    std::vector<std::string> events;

    void SetUp() override {
        state.AddListener([this](AnimationEventType type, TrackEntry& e) {
            // Any type other than Complete is logged as End, so the log tells just these two
            // apart.
            events.push_back((type == AnimationEventType::Complete ? "Complete " : "End ") + std::string(e.AnimationName()));
        });
    }
    Skeleton::Bone& B() { return skeleton.Bones()[1]; }
    // Update comes first so that Apply poses the skeleton at the new time. Tests that look only at
    // events or entry times call Update alone.
    void Step(float dt) {
        state.Update(dt);
        state.Apply(skeleton);
    }
};

// Degrees equal up to whole turns.
void ExpectAngle(float actual, float expected, const char* what) {
    // The remainder lies between -180 and 180, so -190 against 170 gives -360, which reduces to 0
    // and counts as equal.
    EXPECT_NEAR(std::remainder(actual - expected, 360.0f), 0, 1e-3) << what << ": " << actual << " vs " << expected;
}

TEST_F(AnimationStateTest, SetAnimationPlaysFromItsStart) {
    struct Case {
        bool loop;
        std::vector<float> steps;
        float x;
    };
    // x is 1 + 100 * time. After 1.25 s the looping entry has wrapped to 0.25 and reads 26, while
    // the other holds its end at 101. The zero step must read 1 although the case before left the
    // bone at 101.
    const Case cases[] = {{true, {0.25f}, 26}, {true, {0.25f, 1.0f}, 26}, {false, {0.25f, 1.0f}, 101}, {false, {0}, 1}};
    for (const Case& c : cases) {
        auto e = state.SetAnimation(0, "Ramp", c.loop);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(state.GetCurrent(0), e);
        for (float dt : c.steps) Step(dt);
        EXPECT_NEAR(B().X, c.x, 1e-3) << (c.loop ? "looping" : "once") << " after " << c.steps.size() << " steps";
        EXPECT_FLOAT_EQ(B().Y, 2);  // "Ramp" keys no y: it stays on the setup pose
    }
}

TEST_F(AnimationStateTest, CompletesOncePerLoopEvenWhenOneUpdateSpansSeveral) {
    struct Case {
        const char* animation;
        bool loop;
        std::vector<float> steps;
        int completions;
    };
    // Completions count the loop ends reached: 0.99 s reaches none, 2.5 s passes two. Without
    // looping there is one at most, however long the entry goes on. The last case would pass a
    // million ends in one update, so the cap decides the count.
    const Case cases[] = {
        {"Ramp", true, {0.5f, 0.5f}, 1},
        {"Ramp", true, {0.5f, 0.49f}, 0},
        {"Ramp", true, {2.5f}, 2},
        {"Ramp", true, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, 2},
        {"Ramp", true, {0.75f, 0.75f, 0.75f, 0.75f}, 3},
        {"Ramp", false, {3}, 1},
        {"Ramp", false, {0.5f, 0.5f, 0.5f, 0.5f}, 1},
        {"Static", true, {0.1f, 0.1f}, 1},  // zero length: complete once, not every frame
        {"Ramp", true, {1e6f}, AnimationState::kMaxCompletionsPerUpdate},
    };
    for (const Case& c : cases) {
        events.clear();
        auto e = state.SetAnimation(0, c.animation, c.loop);
        int perEntry = 0;
        e->OnComplete([&perEntry](TrackEntry&) { ++perEntry; });
        events.clear();  // the End of the previous case's entry
        for (float dt : c.steps) state.Update(dt);
        EXPECT_EQ(perEntry, c.completions) << c.animation << (c.loop ? " looping" : " once") << ", " << c.steps.size() << " steps";
        // Comparing the whole log also shows that no End was sent: an entry that has played
        // through without looping stays current until something replaces it.
        EXPECT_EQ(events, std::vector<std::string>(size_t(c.completions), "Complete " + std::string(c.animation)));
    }
}

// A queued entry starts `delay` after the previous entry ends the loop it is in
// when queued (Ramp lasts 1 s). The second update spans the start, so the new
// entry's time also shows the start is exact, not rounded to a frame.
TEST_F(AnimationStateTest, QueuedEntryStartsAfterThePreviousLoopEndPlusDelay) {
    struct Case {
        bool loop;
        float queuedAt, delay, startsAt;
    };
    // Queued at 1.3 in a looping Ramp, the loop in progress ends at 2. A negative delay starts the
    // new entry before the loop end, here at 1 - 0.25 = 0.75.
    const Case cases[] = {
        {true, 0.3f, 0, 1.0f}, {true, 1.3f, 0, 2.0f}, {true, 0.3f, 0.5f, 1.5f}, {true, 0.3f, -0.25f, 0.75f},
        {false, 0.3f, 0, 1.0f}, {false, 1.5f, 0, 1.5f},  // already ended: starts on the next update
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.loop ? "looping" : "once") << ", queued at " << c.queuedAt << ", delay " << c.delay);
        auto first = state.SetAnimation(0, "Ramp", c.loop);
        state.Update(c.queuedAt);
        auto next = state.AddAnimation(0, "Ramp2", false, c.delay);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(state.GetCurrent(0), first);
        EXPECT_EQ(state.QueuedCount(0), 1u);
        double now = c.queuedAt;
        // Stops 0.01 s short of the start. In the first case this is 1.0 - 0.3 - 0.01 = 0.69. In
        // the last it is negative, so there is no wait to check and the step is skipped.
        const float justBefore = c.startsAt - c.queuedAt - 0.01f;
        if (justBefore > 0) {
            state.Update(justBefore);
            now += justBefore;
            EXPECT_EQ(state.GetCurrent(0), first);
            EXPECT_FALSE(first->IsEnded());
        }
        // Goes 0.2 s past the start after a wait, so the new entry must read 0.2. In the last case
        // it starts at the beginning of this update and must read the full 0.21.
        state.Update(0.21f);
        now += 0.21f;
        ASSERT_EQ(state.GetCurrent(0), next);
        EXPECT_TRUE(first->IsEnded());
        EXPECT_EQ(state.QueuedCount(0), 0u);
        EXPECT_NEAR(next->TrackTime(), now - c.startsAt, 1e-5);
    }
}

TEST_F(AnimationStateTest, QueueOnAnEmptyTrackCountsTheDelayFromNow) {
    // With nothing playing and no delay the entry becomes current inside the call, without waiting
    // for an Update.
    auto now = state.AddAnimation(0, "Ramp", true, 0);
    EXPECT_EQ(state.GetCurrent(0), now);
    state.ClearTrack(0);

    // The 0.5 s run from this call. At 0.4 the track is still empty, and at 0.6 the entry has
    // played for 0.1.
    auto later = state.AddAnimation(0, "Ramp", true, 0.5f);
    state.Update(0.4f);
    EXPECT_EQ(state.GetCurrent(0), nullptr);
    state.Update(0.2f);
    ASSERT_EQ(state.GetCurrent(0), later);
    EXPECT_NEAR(later->TrackTime(), 0.1, 1e-6);
}

TEST_F(AnimationStateTest, QueueBehindAQueuedEntryWaitsForItsWholeFirstLoop) {
    state.SetAnimation(0, "Ramp", false);
    state.AddAnimation(0, "Ramp2", false, 0);
    auto last = state.AddAnimation(0, "Short", false, 0);
    events.clear();
    // One update crosses two switches, and the time left over is handed from entry to entry: 3.1 -
    // 1 - 2 leaves 0.1 for the last. Events must come out in playing order, each entry's Complete
    // before its End.
    state.Update(3.1f);  // Ramp ends at 1, Ramp2 at 3
    ASSERT_EQ(state.GetCurrent(0), last);
    EXPECT_NEAR(last->TrackTime(), 0.1, 1e-5);
    const std::vector<std::string> expected{"Complete Ramp", "End Ramp", "Complete Ramp2", "End Ramp2"};
    EXPECT_EQ(events, expected);
}

TEST_F(AnimationStateTest, SetAnimationWithDelayKeepsTheCurrentOneUntilThen) {
    auto first = state.SetAnimation(0, "Ramp", true);
    state.AddAnimation(0, "Short", false, 0);
    state.Update(0.2f);
    events.clear();
    // Unlike a queued entry's delay, this one counts from the call and not from the loop end: made
    // at 0.2, it starts at 0.7. The dropped entry gets its End although it never played, while
    // Ramp gets none yet.
    auto second = state.SetAnimation(0, "Ramp2", true, 0.5f);
    EXPECT_EQ(events, std::vector<std::string>{"End Short"});  // the queue was dropped
    state.Update(0.4f);
    EXPECT_EQ(state.GetCurrent(0), first);
    state.Update(0.2f);
    ASSERT_EQ(state.GetCurrent(0), second);
    EXPECT_NEAR(second->TrackTime(), 0.1, 1e-5);
}

// Halfway through a mix the pose is the average of the two, rotation along the
// shorter arc: from 170 to -170 passes 180, not 0.
TEST_F(AnimationStateTest, PoseDuringAMixIsTheBlendOfBoth) {
    state.DefaultMix = 0.5f;
    state.SetAnimation(0, "HoldA", true);
    Step(0.1f);
    ExpectAngle(B().Rotation, 170, "before");
    // The first entry had nothing to mix from and so showed at full strength after 0.1 s. This one
    // replaces a playing entry, which is kept as MixingFrom until the fade is over.
    auto incoming = state.SetAnimation(0, "HoldB", true);
    ASSERT_NE(incoming->MixingFrom(), nullptr);
    state.Apply(skeleton);
    EXPECT_NEAR(B().X, 11, 1e-4);  // mix just started: all outgoing

    struct Stage {
        float dt, x, rotation;
    };
    // The steps add up to 0.25, 0.375 and 0.5 s of a 0.5 s mix, so the weights are 0.5, 0.75 and
    // 1. At 0.75, x is 11 + 20 * 0.75 = 26 and rotation is 170 + 20 * 0.75 = 185.
    const Stage stages[] = {{0.25f, 21, 180}, {0.125f, 26, 185}, {0.125f, 31, -170}};
    for (const Stage& s : stages) {
        Step(s.dt);
        EXPECT_NEAR(B().X, s.x, 1e-3) << "mix time " << incoming->MixTime();
        ExpectAngle(B().Rotation, s.rotation, "rotation");
    }
    EXPECT_EQ(incoming->MixingFrom(), nullptr);  // the fade is over, the old entry is gone
}

TEST_F(AnimationStateTest, MixDurationComesFromDefaultMixUnlessTheEntrySetsIt) {
    struct Case {
        float defaultMix;
        float entryMix;  // < 0: leave the entry's own
        float x;         // after 0.25 s of the mix, from HoldA (x 11) to HoldB (x 31)
    };
    // x is 11 + 20 * weight, so a quarter of a 1 s mix gives 16. The last case sets a mix after
    // SetAnimation ran with a default of 0, so the outgoing entry must still be available at that
    // point.
    const Case cases[] = {{0, -1, 31}, {1, -1, 16}, {1, 0, 31}, {0, 0.5f, 21}};
    for (const Case& c : cases) {
        state.DefaultMix = c.defaultMix;
        state.SetAnimation(0, "HoldA", true);
        Step(0.1f);
        auto e = state.SetAnimation(0, "HoldB", true);
        EXPECT_FLOAT_EQ(e->MixDuration, c.defaultMix);
        if (c.entryMix >= 0) e->MixDuration = c.entryMix;
        Step(0.25f);
        EXPECT_NEAR(B().X, c.x, 1e-3) << "default " << c.defaultMix << ", entry " << c.entryMix;
        // Leaves the track empty so that the next HoldA starts at full strength. Otherwise a
        // default mix of 1 s would still be fading it in when HoldB arrives.
        state.ClearTracks();
    }
}

// What only the outgoing animation keys fades back to the setup pose and lands
// exactly on it; afterwards the state leaves it alone.
TEST_F(AnimationStateTest, PropertiesOnlyTheOutgoingEntryKeysFadeToTheSetupPose) {
    state.SetAnimation(0, "Grow", true);
    Step(0.1f);
    EXPECT_FLOAT_EQ(B().ScaleX, 4);
    state.DefaultMix = 0.5f;
    state.SetAnimation(0, "HoldA", true);
    Step(0.25f);
    // Halfway from the grown scale 4 to the setup scale 2.
    EXPECT_NEAR(B().ScaleX, 3, 1e-4);
    Step(0.3f);
    EXPECT_FLOAT_EQ(B().ScaleX, 2);
    EXPECT_FLOAT_EQ(B().ScaleY, 1);
    // A value written by hand shows whether Apply still touches scale. HoldA does not key it and
    // the fade is over, so the 7 must survive.
    B().ScaleX = 7;
    Step(0.1f);
    EXPECT_FLOAT_EQ(B().ScaleX, 7);
}

TEST_F(AnimationStateTest, AttachmentsSwitchHalfwayThroughAMix) {
    const int one = data->FindAttachmentName("one"), two = data->FindAttachmentName("two");
    state.SetAnimation(0, "Static", true);
    Step(0.1f);
    EXPECT_EQ(skeleton.Slots()[0].Attachment, two);
    state.DefaultMix = 1;
    state.SetAnimation(0, "Keys", true);  // "one" at its start
    // A quarter of the way in, the outgoing attachment still shows. The next step brings the mix
    // to 0.55, past half, and the incoming entry decides, sampled at its own time of 0.55.
    Step(0.25f);
    EXPECT_EQ(skeleton.Slots()[0].Attachment, two);
    Step(0.3f);
    EXPECT_EQ(skeleton.Slots()[0].Attachment, -1);  // Keys hides it from 0.5 s on
    // Setting the duration to 0 on the returned entry overrides the default of 1 s, so the
    // restarted animation shows its attachment at once.
    state.SetAnimation(0, "Keys", true)->MixDuration = 0;
    Step(0.1f);
    EXPECT_EQ(skeleton.Slots()[0].Attachment, one);
}

TEST_F(AnimationStateTest, EmptyAnimationFadesTheTrackOutToTheSetupPose) {
    state.SetAnimation(0, "HoldA", true);
    Step(0.1f);
    // The empty animation keys nothing, so x fades from 11 to the setup value 1 and passes 6
    // halfway.
    state.SetEmptyAnimation(0, 0.5f);
    Step(0.25f);
    EXPECT_NEAR(B().X, 6, 1e-4);
    Step(0.25f);
    EXPECT_FLOAT_EQ(B().X, 1);
    EXPECT_FLOAT_EQ(B().Rotation, 10);
}

TEST_F(AnimationStateTest, ClearingEndsEveryEntryAndKeepsThePose) {
    auto playing = state.SetAnimation(0, "Ramp", true);
    auto queued = state.AddAnimation(0, "Ramp2", true, 0);
    auto other = state.SetAnimation(1, "Turn", true);
    int ends = 0;
    for (auto& e : {playing, queued, other}) e->OnEnd([&ends](TrackEntry&) { ++ends; });
    Step(0.5f);
    EXPECT_NEAR(B().X, 51, 1e-3);

    // Ends the playing entry and the queued one, which never started. Track 1 is untouched, and as
    // Turn keys only rotation, x stays where Ramp left it.
    state.ClearTrack(0);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(state.GetCurrent(0), nullptr);
    EXPECT_EQ(state.QueuedCount(0), 0u);
    EXPECT_EQ(state.GetCurrent(1), other);
    Step(0.25f);
    EXPECT_NEAR(B().X, 51, 1e-3);  // stopped where it was, not reset

    state.ClearTracks();
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(state.GetCurrent(1), nullptr);
    state.ClearTracks();
    EXPECT_EQ(ends, 3);  // End fires once per entry
}

TEST_F(AnimationStateTest, TimeScalesMultiply) {
    struct Case {
        float stateScale, entryScale, dt;
        double trackTime, mixAlpha;  // mix of 1 s, counted in state-scaled time
    };
    // Track time is dt * state scale * entry scale, but the mix leaves out the entry scale: with
    // 2, 0.5 and 0.5 s, the track reaches 0.5 while the mix reaches 1. A negative state scale
    // stops time like 0 and does not run it backwards.
    const Case cases[] = {
        {1, 1, 0.25f, 0.25, 0.25}, {2, 1, 0.25f, 0.5, 0.5}, {1, 0.5f, 0.5f, 0.25, 0.5},
        {2, 0.5f, 0.5f, 0.5, 1}, {0, 1, 1, 0, 0}, {-1, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        state.TimeScale = 1;
        // No mix for HoldA, then 1 s for Ramp2, so the mix measured below is always the one from
        // HoldA to Ramp2.
        state.DefaultMix = 0;
        state.SetAnimation(0, "HoldA", true);
        state.DefaultMix = 1;
        auto e = state.SetAnimation(0, "Ramp2", true);
        e->TimeScale = c.entryScale;
        state.TimeScale = c.stateScale;
        state.Update(c.dt);
        EXPECT_NEAR(e->TrackTime(), c.trackTime, 1e-6) << "state " << c.stateScale << ", entry " << c.entryScale;
        EXPECT_NEAR(e->MixAlpha(), c.mixAlpha, 1e-6) << "state " << c.stateScale << ", entry " << c.entryScale;
    }
}

TEST_F(AnimationStateTest, AMissingAnimationWarnsAndChangesNothing) {
    auto playing = state.SetAnimation(0, "Ramp", true);
    state.AddAnimation(0, "Ramp2", true, 0);
    Step(0.3f);
    events.clear();

    LogCapture log;
    EXPECT_EQ(state.SetAnimation(0, "Sound_9", false), nullptr);
    EXPECT_EQ(state.AddAnimation(0, "Sound_9", false, 0), nullptr);
    EXPECT_EQ(log.Count("test.json: SetAnimation: no animation 'Sound_9'"), 1u);
    EXPECT_EQ(log.Count("test.json: AddAnimation: no animation 'Sound_9'"), 1u);
    EXPECT_EQ(state.GetCurrent(0), playing);
    EXPECT_EQ(state.QueuedCount(0), 1u);
    EXPECT_TRUE(events.empty());
    // Ramp goes on from 0.3 to 0.5, which gives x 51, so the failed calls did not restart or pause
    // it.
    Step(0.2f);
    EXPECT_NEAR(B().X, 51, 1e-3);
}

TEST_F(AnimationStateTest, TracksOutOfRangeWarnAndReturnNone) {
    LogCapture log;
    EXPECT_EQ(state.SetAnimation(-1, "Ramp", true), nullptr);
    // Tracks count from 0, so kMaxTracks itself is the first index out of range.
    EXPECT_EQ(state.AddAnimation(AnimationState::kMaxTracks, "Ramp", true, 0), nullptr);
    state.ClearTrack(1000000);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
    EXPECT_EQ(state.GetCurrent(1000000), nullptr);
}

// Callbacks run once the state is consistent, so they may start other animations
// or clear everything from inside an event.
TEST_F(AnimationStateTest, CallbacksMayChangeTheStateFromInsideAnEvent) {
    auto shortOne = state.SetAnimation(0, "Short", false);
    // Replaces the entry whose event is being handled. Its End must still follow its Complete, and
    // Ramp must be current when the step returns.
    shortOne->OnComplete([this](TrackEntry&) { state.SetAnimation(0, "Ramp", true); });
    Step(0.3f);
    auto ramp = state.GetCurrent(0);
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->AnimationName(), "Ramp");
    EXPECT_EQ(events, (std::vector<std::string>{"Complete Short", "End Short"}));

    // HoldA is already in place when Ramp's End is delivered, so clearing from there ends HoldA
    // too and the track is left empty.
    ramp->OnEnd([this](TrackEntry&) { state.ClearTracks(); });
    events.clear();
    state.SetAnimation(0, "HoldA", true);
    EXPECT_EQ(state.GetCurrent(0), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"End Ramp", "End HoldA"}));
}

TEST_F(AnimationStateTest, HigherTracksOverrideWhatTheyKeyAndFadeBackToLowerTracks) {
    state.SetAnimation(0, "HoldA", true);
    state.SetAnimation(1, "Turn", true);
    Step(0.1f);
    // 10 + 20 from the setup pose, not 170 + 20: the higher track replaces the lower track's
    // rotation and does not add to it.
    EXPECT_FLOAT_EQ(B().Rotation, 30);  // track 1's rotation
    EXPECT_FLOAT_EQ(B().X, 11);         // track 0's translation
    state.SetEmptyAnimation(1, 0.5f);
    Step(0.25f);
    // Track 1 fades toward what track 0 gives, not toward the setup pose: halfway from 30 to 170
    // is 100.
    ExpectAngle(B().Rotation, 100, "halfway back to track 0");
    Step(0.25f);
    ExpectAngle(B().Rotation, 170, "back on track 0");
}

TEST_F(AnimationStateTest, ApplyRefusesASkeletonOfOtherData) {
    auto otherData = anim_test::Load(anim_test::kFigure, "figure.json");
    Skeleton other(otherData);
    state.SetAnimation(0, "Ramp", true);
    state.Update(0.5f);
    LogCapture log;
    state.Apply(other);
    // Applied twice on purpose: the refusal is logged once, not on every call.
    state.Apply(other);
    EXPECT_EQ(log.Count("the skeleton uses other data (figure.json); not applied"), 1u);
    EXPECT_FLOAT_EQ(other.Bones()[1].X, 10);
}

TEST_F(AnimationStateTest, BadTimeStepsAreIgnored) {
    auto e = state.SetAnimation(0, "Ramp", true);
    LogCapture log;
    // Each bad step is dropped with its own warning. Had NaN or infinity been added, the track
    // time could not return to a finite value.
    for (float dt : {-1.0f, NAN, INFINITY}) state.Update(dt);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
    EXPECT_EQ(e->TrackTime(), 0);
}

}  // namespace
