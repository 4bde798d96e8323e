// Moving an object with the pointer over a horizontal plane seen through the game camera.
#include "game/scenery/MoveOnMouse.h"

#include <gtest/gtest.h>

#include "game/scenery/CameraController.h"

namespace {
using engine::Vec3;

// Checks how an object follows the pointer across its own horizontal plane, with rays cast by a
// perspective camera. A test queues a pointer move, steps the engine, then compares the object's
// position with the ground point worked out for the same screen position. The mover is handed no
// camera here: the fixture registers one as the rig's GameCamera before the first step. Positions
// carry over between steps, so the order of the moves matters.
struct MoveOnMouseTest : ::testing::Test {
    engine::Engine e;
    engine::Camera* camera = nullptr;
    engine::Object& mover = e.CreateObject("Mover");
    game::MoveOnMouse* mover_ = nullptr;

    void SetUp() override {
        engine::Object& rigObject = e.CreateObject("CameraRig");
        auto& rig = rigObject.AddComponent<game::CameraController>();
        engine::Object& cam = e.CreateObject("Game Camera", &rigObject);
        cam.SetLocalPosition({0, 10, -10});  // above the plane, looking along +z: rays below the centre go down
        camera = &cam.AddComponent<engine::Camera>();
        camera->Orthographic = false;
        camera->FieldOfView = 90;
        rig.GameCamera = camera;
        rig.minOrthoSize = 0;
        mover_ = &mover.AddComponent<game::MoveOnMouse>();
    }
    // Where the pointer's ray meets the ground plane y = 0.
    Vec3 Ground(engine::Vec2 screen) {
        const engine::Ray r = camera->ScreenPointToRay(screen);
        // The ray's height is Origin.y + t * Direction.y, which is zero at t = -Origin.y /
        // Direction.y: from height 10 with Direction.y -0.5, t is 20. A level ray would divide by
        // zero, so pass points below the centre while the camera is in perspective.
        return r.At(-r.Origin.y / r.Direction.y);
    }
    void Point(engine::Vec2 screen) { e.GetInput().PushPointer(engine::PointerAction::Move, screen); }
};

TEST_F(MoveOnMouseTest, TheFirstFrameJumpsToThePointerThenFollowsItsMovement) {
    Point({540, 1500});
    e.Step();
    const Vec3 first = Ground({540, 1500});
    EXPECT_NEAR(mover.WorldPosition().x, first.x, 1e-3);
    EXPECT_NEAR(mover.WorldPosition().z, first.z, 1e-3) << "all of the way with moveEase 1";
    EXPECT_EQ(mover.WorldPosition().y, 0) << "on its own horizontal plane";
    Point({700, 1600});
    e.Step();
    const Vec3 second = Ground({700, 1600});
    EXPECT_NEAR(mover.WorldPosition().x, second.x, 1e-3);
    EXPECT_NEAR(mover.WorldPosition().z, second.z, 1e-3);
}

TEST_F(MoveOnMouseTest, HalfAnEaseMovesHalfThePointersMovementEachFrame) {
    mover_->moveEase = 0.5f;
    Point({540, 1500});
    e.Step();
    // Measured after the first step, because that step jumps to the pointer and would otherwise be
    // mixed into the eased movement.
    const Vec3 before = mover.WorldPosition();
    Point({640, 1500});
    e.Step();
    const Vec3 pointerMoved = Ground({640, 1500}) - Ground({540, 1500});
    EXPECT_NEAR(mover.WorldPosition().x - before.x, pointerMoved.x / 2, 1e-3);
    EXPECT_NEAR(mover_->delta.x, pointerMoved.x, 1e-3) << "delta: the pointer point's whole movement";
}

TEST_F(MoveOnMouseTest, ARayAlongThePlaneOrAManualModeMovesNothing) {
    mover.SetLocalPosition({2, 0, 3});
    camera->Orthographic = true;  // looks straight along +z: never meets a horizontal plane
    Point({100, 100});
    e.StepFrames(3);
    EXPECT_EQ(mover.WorldPosition(), Vec3(2, 0, 3));
    EXPECT_EQ(mover_->distance, 0);
    camera->Orthographic = false;
    mover_->IsAuto = false;
    Point({540, 1500});
    e.StepFrames(3);
    EXPECT_EQ(mover.WorldPosition(), Vec3(2, 0, 3)) << "not automatic: only UpdateMovePos moves it";
    // The call still computes the plane point and stores it in movePos; the false argument is what
    // keeps the object from being moved there.
    mover_->UpdateMovePos(mover.WorldPosition(), false);
    EXPECT_EQ(mover.WorldPosition(), Vec3(2, 0, 3)) << "without ease: the point is taken, the object stays";
    EXPECT_NE(mover_->movePos, Vec3(2, 0, 3));
}

}  // namespace
