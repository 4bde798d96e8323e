// Following a target: each axis mode with its smoothing, the offsets some modes clear, and the rig's follow.
#include "game/scenery/TransformFollow.h"

#include <gtest/gtest.h>

#include "game/scenery/CameraController.h"

namespace {
using engine::Vec3;
using game::TransformFollow;
using game::Vector3Axis;

// Checks how a follower closes the gap to its target, first by calling Follow directly for exact
// single steps, then through the engine's fixed steps and through the camera rig. Follow reads the
// target's position, the offset, the axis mode and the stickiness, and writes the follower's
// position; some modes also clear parts of the offset.
struct TransformFollowTest : ::testing::Test {
    engine::Engine e;
    engine::Object& target = e.CreateObject("Target");
    engine::Object& follower = e.CreateObject("Follower");
    TransformFollow& follow = follower.AddComponent<TransformFollow>();
    void SetUp() override { follow.Target = &target; }
};

TEST_F(TransformFollowTest, EachModeMovesTheNamedAxesPartWayPerStep) {
    // Expected values start from the origin with half stickiness: in Z mode the goal is 30 + 2 =
    // 32 and one step reaches 16, while All ignores stickiness and lands on 10 + 1, 20 + 1, 30 +
    // 1.
    struct Case { Vector3Axis mode; Vec3 offset; Vec3 afterOne; Vec3 offsetAfter; const char* what; } cases[] = {
        {Vector3Axis::All, {1, 1, 1}, {11, 21, 31}, {1, 1, 1}, "at once, with the offset"},
        {Vector3Axis::X, {0, 2, 0}, {5, 1, 0}, {0, 2, 0}, "x half way; the offset's y adds k x 2 a step"},
        {Vector3Axis::Y, {}, {0, 10, 0}, {}, "y half way"},
        {Vector3Axis::Z, {4, 4, 2}, {0, 0, 16}, {0, 0, 2}, "z half way; the offset's x and y are cleared"},
        {Vector3Axis::XY, {}, {5, 10, 0}, {}, "x and y"},
        {Vector3Axis::XZ, {0, 6, 0}, {5, 0, 15}, {}, "x and z; the offset's y is cleared"},
        {Vector3Axis::YZ, {}, {5, 0, 0}, {}, "follows x as X does"},
    };
    for (const auto& c : cases) {
        // Position and offset are both set again for each case, since Follow changes the first and
        // may clear parts of the second.
        follower.SetLocalPosition({});
        target.SetLocalPosition({10, 20, 30});
        follow.FollowAxis = c.mode;
        follow.Offset = c.offset;
        follow.Stickiness = 0.5f;
        follow.Follow();
        EXPECT_EQ(follower.LocalPosition(), c.afterOne) << c.what;
        EXPECT_EQ(follow.Offset, c.offsetAfter) << c.what;
    }
}

TEST_F(TransformFollowTest, StickinessEasesInAndIsLimitedToZeroToOne) {
    follow.FollowAxis = Vector3Axis::X;
    target.SetLocalPosition({10, 0, 0});
    // Each step covers half of what is left, here with the component's default stickiness: 10, 5,
    // 2.5 and then 1.25 remain.
    for (float want : {5.0f, 7.5f, 8.75f}) {
        follow.Follow();
        EXPECT_FLOAT_EQ(follower.LocalPosition().x, want);
    }
    // Eleven more halvings already bring the remaining 1.25 below the tolerance.
    e.AdvanceSeconds(1);
    EXPECT_NEAR(follower.LocalPosition().x, 10, 1e-3) << "the fixed steps run it";
    follower.SetLocalPosition({});
    // Without the limit, a factor of 3 would overshoot to 30 and the -2 below would move away to
    // -20.
    follow.Stickiness = 3;
    follow.Follow();
    EXPECT_EQ(follower.LocalPosition().x, 10) << "more than 1 counts as 1";
    follower.SetLocalPosition({});
    follow.Stickiness = -2;
    follow.Follow();
    EXPECT_EQ(follower.LocalPosition().x, 0) << "less than 0 counts as 0";
}

TEST_F(TransformFollowTest, NoTargetOrAnUnknownModeDoesNothing) {
    target.SetLocalPosition({10, 10, 10});
    follow.FollowAxis = static_cast<Vector3Axis>(9);
    follow.Follow();
    EXPECT_EQ(follower.LocalPosition(), Vec3());
    // A valid mode is restored so that the missing target alone is what stops the movement.
    follow.FollowAxis = Vector3Axis::All;
    follow.Target = nullptr;
    follow.Follow();
    EXPECT_EQ(follower.LocalPosition(), Vec3());
}

TEST_F(TransformFollowTest, TheRigFollowsItsTargetThroughItsFollowComponent) {
    engine::Object& rigObject = e.CreateObject("CameraRig");
    auto& rig = rigObject.AddComponent<game::CameraController>();
    rig.FollowTarget(&target);  // no follow component yet: nothing, and no crash
    auto& rigFollow = rigObject.AddComponent<TransformFollow>();
    rigFollow.FollowAxis = Vector3Axis::XY;
    rigFollow.Stickiness = 1;
    // The rig passes targets and offsets on through this reference, so it is set before the calls
    // below.
    rig.followScript = &rigFollow;
    rig.FollowTarget(&target);
    rig.SetFollowOffset({0, -2, 0});
    target.SetLocalPosition({3, 4, 0});
    e.AdvanceSeconds(0.1);
    EXPECT_EQ(rigObject.LocalPosition(), Vec3(3, 2, 0));
    rig.FollowTarget(nullptr);
    target.SetLocalPosition({9, 9, 0});
    e.AdvanceSeconds(0.1);
    EXPECT_EQ(rigObject.LocalPosition(), Vec3(3, 2, 0)) << "no target: the rig stays";
}

}  // namespace
