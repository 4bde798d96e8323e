// Animator: sampling keys, states that end, loop or go on, triggers, speed, and disabling.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"

namespace {
using engine::AnimKey;
using engine::AnimProperty;
using engine::AnimState;
using engine::AnimTrack;
using engine::Animator;
using engine::Vec3;

// These tests check how an Animator turns keyed tracks into poses, first on a bare track and then
// on a small rig with four states. Play enters a state and applies its pose at once; after that,
// time comes either from engine frames or from Advance, which moves the animator without stepping
// the engine. Each step may also take a transition whose trigger is set, or go on to the state's
// Next when its time runs out. Disabling the component either undoes the pose or freezes it,
// depending on KeepStateOnDisable.
TEST(AnimatorTest, TracksHoldBeforeTheFirstKeyAndAfterTheLastAndAreLinearBetween) {
    // Two keys share the time 1.5 to make a jump: the value climbs towards 10 and is 20 at exactly
    // 1.5, so the later key wins. At 1.25, three quarters of the way from 0.5 to 1.5, x is 7.5.
    const AnimTrack track{"", AnimProperty::Position, {{0.5f, {0, 0, 0}}, {1.5f, {10, -4, 2}}, {1.5f, {20, 0, 0}}, {2, {30, 0, 0}}}};
    const std::pair<float, Vec3> cases[] = {{0, {0, 0, 0}},    {0.5f, {0, 0, 0}}, {1, {5, -2, 1}}, {1.25f, {7.5f, -3, 1.5f}},
                                            {1.5f, {20, 0, 0}}, {1.75f, {25, 0, 0}}, {9, {30, 0, 0}}};
    for (auto [t, v] : cases) {
        const Vec3 got = track.Sample(t);
        EXPECT_NEAR(got.x, v.x, 1e-4f) << t;
        EXPECT_NEAR(got.y, v.y, 1e-4f) << t;
        EXPECT_NEAR(got.z, v.z, 1e-4f) << t;
    }
}

// The numbers are chosen to be read back easily: Shake moves x by 10 units a second for half a
// second, Idle raises y by 1 over its second, Spin turns to 90 degrees, and Fade works on the
// child icon instead of the rig.
struct AnimatorFixture : ::testing::Test {
    engine::Engine e;
    engine::Object& rig = e.CreateObject("Rig");
    engine::Object& icon = e.CreateObject("Icon", &rig);
    Animator& anim = rig.AddComponent<Animator>();

    void SetUp() override {
        icon.AddComponent<engine::Image>();
        AnimState idle{"Idle", 1, true, {{"", AnimProperty::Position, {{0, {0, 0, -10}}, {1, {0, 1, -10}}}}}, ""};
        AnimState shake{"Shake", 0.5f, false, {{"", AnimProperty::Position, {{0, {0, 0, -10}}, {0.5f, {5, 0, -10}}}}}, ""};
        shake.Next = "Idle";
        AnimState fade{"Fade", 1, false, {{"Icon", AnimProperty::Alpha, {{0, {1, 0, 0}}, {1, {0, 0, 0}}}},
                                          {"Icon", AnimProperty::Scale, {{0, {1, 1, 1}}, {1, {2, 2, 1}}}}}, ""};
        AnimState spin{"Spin", 1, false, {{"", AnimProperty::Rotation, {{0, {0, 0, 0}}, {1, {0, 0, 90}}}}}, ""};
        anim.States = {idle, shake, fade, spin};
        // The members are the trigger, the state to enter and the state it may leave from.
        anim.Transitions = {{"Go", "Spin", "Idle"}, {"Hit", "Shake", ""}};
    }
    float X() const { return rig.LocalPosition().x; }
    float Y() const { return rig.LocalPosition().y; }
};

TEST_F(AnimatorFixture, PlayShowsThePoseAtOnceAndFramesAdvanceByTheSpeed) {
    // The start is a fraction of the state's length, not seconds: 0.2 of 0.5 s is 0.1 s, which
    // puts x at 1.
    anim.Play("Shake", 0.2f);
    EXPECT_NEAR(X(), 1, 1e-4f);
    e.StepFrames(6);  // 0.1 s
    EXPECT_NEAR(X(), 2, 1e-3f);
    anim.Speed = 2;
    // At double speed six frames add 0.2 s, taking Shake from 0.2 to 0.4 s. The next six reach 0.6
    // s, 0.1 s past its end, and Idle starts with that remainder.
    e.StepFrames(6);
    EXPECT_NEAR(X(), 4, 1e-3f);
    EXPECT_EQ(anim.CurrentState(), "Shake");
    e.StepFrames(6);  // past its end: goes on to Idle with the time left over
    EXPECT_EQ(anim.CurrentState(), "Idle");
    EXPECT_NEAR(anim.StateTime(), 0.1f, 1e-3f);
    EXPECT_NEAR(X(), 0, 1e-4f);
    EXPECT_NEAR(Y(), 0.1f, 1e-3f);
    anim.Advance(1);  // Idle loops
    EXPECT_NEAR(anim.StateTime(), 0.1f, 1e-3f);
    anim.Play("Spin");
    anim.Advance(5);  // a state without Next holds its last pose
    EXPECT_EQ(anim.CurrentState(), "Spin");
    EXPECT_NEAR(rig.LocalEuler().z, 90, 1e-3f);
    EXPECT_NEAR(anim.NormalizedTime(), 1, 1e-5f);
}

TEST_F(AnimatorFixture, TriggersWaitForATransitionFromTheCurrentState) {
    anim.Play("Spin");
    anim.SetTrigger("Go");  // only from Idle
    anim.Advance(0.1f);
    EXPECT_EQ(anim.CurrentState(), "Spin");
    EXPECT_TRUE(anim.IsTriggerSet("Go"));
    // Play leaves pending triggers alone, so the Go set during Spin fires on the next Advance.
    anim.Play("Idle");
    anim.Advance(0.1f);
    EXPECT_EQ(anim.CurrentState(), "Spin");
    EXPECT_FALSE(anim.IsTriggerSet("Go")) << "taken by the transition";
    anim.SetTrigger("Hit");  // from any state
    // Transitions are checked even when no time passes.
    anim.Advance(0);
    EXPECT_EQ(anim.CurrentState(), "Shake");
    anim.SetTrigger("Go");
    anim.ResetTrigger("Go");
    // Had Go stayed set, it would lead from Idle to Spin here or on the Advance below.
    anim.Advance(0.6f);  // Shake ends into Idle; the reset trigger does not fire there
    EXPECT_EQ(anim.CurrentState(), "Idle");
    anim.SetTrigger("Nothing");  // no transition at all: stays set, changes nothing
    anim.Advance(0.1f);
    EXPECT_EQ(anim.CurrentState(), "Idle");
    EXPECT_TRUE(anim.IsTriggerSet("Nothing"));
}

TEST_F(AnimatorFixture, DisablingRestoresThePoseUnlessTheStateIsKept) {
    rig.SetLocalPosition({0, 0, -10});
    anim.DefaultState = "Idle";
    anim.Play("Fade", 0.5f);
    auto& image = *icon.GetComponent<engine::Image>();
    EXPECT_NEAR(image.Color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(icon.LocalScale().x, 1.5f, 1e-4f);
    // Both Fade tracks are undone on the child, and the current state is cleared as well.
    anim.SetEnabled(false);
    EXPECT_NEAR(image.Color.a, 1, 1e-4f) << "back as before the animator touched it";
    EXPECT_NEAR(icon.LocalScale().x, 1, 1e-4f);
    EXPECT_EQ(anim.CurrentState(), "");
    anim.SetEnabled(true);
    EXPECT_EQ(anim.CurrentState(), "Idle") << "enabling enters the default state";

    anim.KeepStateOnDisable = true;
    anim.Play("Fade", 0.5f);
    anim.SetEnabled(false);
    // Half a second of frames would finish Fade and bring alpha to 0 if the animator were still
    // running.
    e.StepFrames(30);
    EXPECT_NEAR(image.Color.a, 0.5f, 1e-4f) << "kept, and not advanced while disabled";
    // A kept state takes precedence over DefaultState, and continues from the time where it
    // stopped.
    anim.SetEnabled(true);
    EXPECT_EQ(anim.CurrentState(), "Fade");
    EXPECT_NEAR(anim.StateTime(), 0.5f, 1e-5f);
}

TEST_F(AnimatorFixture, AnUnknownStateChangesNothingAndIsReportedOnce) {
    engine::LogCapture log;
    anim.Play("Idle");
    anim.Play("Dance");
    anim.Play("Dance");
    EXPECT_EQ(anim.CurrentState(), "Idle");
    EXPECT_EQ(log.Count("no state named \"Dance\""), 1u);
}

}  // namespace
