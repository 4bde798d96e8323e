// Small placement helpers: turning toward the camera rig, and starting an animation at start.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "game/scenery/FacingCamera.h"
#include "game/scenery/QuickAnimPlayer.h"
#include "game/scenery/CameraController.h"
#include "tests/kit/QuietLog.h"

namespace {

// Checks two components that find what they need by themselves: one turns its object toward the
// camera rig, the other starts an animation on the first step. The facing test calls Face directly
// and runs no frame, while the animation test sets the names first and lets Step do the work.
TEST(FacingCameraTest, TheForwardAxisPointsAtTheRig) {
    engine::Engine e;
    engine::Object& rig = e.CreateObject("CameraRig");
    rig.AddComponent<game::CameraController>();
    engine::Object& board = e.CreateObject("Board");
    auto& facing = board.AddComponent<game::FacingCamera>();
    // The board stays at the origin, so yaw is atan2(x, z) of the rig's position and looking up is
    // a negative pitch: (-5, 0, 5) gives yaw -45, and (0, 10, 10) gives pitch -45.
    struct Case { engine::Vec3 rigAt; float yaw, pitch; } cases[] = {
        {{0, 0, 10}, 0, 0}, {{10, 0, 0}, 90, 0}, {{0, 0, -10}, 180, 0}, {{0, 10, 10}, 0, -45}, {{-5, 0, 5}, -45, 0},
    };
    for (const auto& c : cases) {
        rig.SetLocalPosition(c.rigAt);
        facing.Face();
        EXPECT_NEAR(board.LocalEuler().y, c.yaw, 1e-3);
        EXPECT_NEAR(board.LocalEuler().x, c.pitch, 1e-3);
        EXPECT_EQ(board.LocalEuler().z, 0) << "the drawn turn stays";
    }
}

TEST(QuickAnimPlayerTest, StartsTheStateAndTriggerOnItsOwnOrTheObjectsAnimator) {
    kit::QuietLog quiet;
    engine::Engine e;
    engine::Object& o = e.CreateObject("Dancer");
    auto& anim = o.AddComponent<engine::Animator>();
    // Wave is listed second, so ending up in it cannot come from falling back to the first state.
    for (const char* name : {"Idle", "Wave"}) {
        engine::AnimState state;
        state.Name = name;
        anim.States.push_back(state);
    }
    auto& player = o.AddComponent<game::QuickAnimPlayer>();
    player.animName = "Wave";
    player.triggerName = "Cheer";
    e.Step();
    EXPECT_EQ(player.anim.Get(), &anim) << "the animator on the same object";
    EXPECT_EQ(anim.CurrentState(), "Wave");
    EXPECT_TRUE(anim.IsTriggerSet("Cheer"));
    EXPECT_TRUE(anim.KeepStateOnDisable);

    engine::Object& bare = e.CreateObject("Bare");
    bare.AddComponent<game::QuickAnimPlayer>().animName = "Wave";
    e.Step();  // nothing to play: nothing happens
    EXPECT_FALSE(bare.GetComponent<game::QuickAnimPlayer>()->anim);
}

}  // namespace
