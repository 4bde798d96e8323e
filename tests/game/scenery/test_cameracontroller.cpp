// The camera rig: fitting the cameras to the screen's aspect when the set
// starts, and the end-of-level move the stage flow waits for.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Camera.h"
#include "game/services/GlobalController.h"
#include "game/scenery/CameraController.h"
#include "tests/kit/QuietLog.h"

namespace {
using game::CameraController;

// Each test builds a small rig with two cameras in a new engine, lets one step start it, and then
// checks the fitted sizes or drives a camera move by advancing the engine's clock. Rig must be
// given its sizes up front, since the fitting happens during that first step.
class CameraControllerTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Services::ResetStatics(); }
    void TearDown() override { e.reset(); }
    // A rig with a game camera and a UI camera of the given layout size, started on a screen.
    CameraController& Rig(engine::Vec2 screen, float layoutSize, float minOrthoSize) {
        // Replacing the engine destroys the previous rig, so a reference from an earlier Rig call
        // must not be used after this.
        e = std::make_unique<engine::Engine>();
        e->SetScreenSize(screen);
        engine::Object& rigObject = e->CreateObject("CameraRig");
        auto& rig = rigObject.AddComponent<CameraController>();
        rig.minOrthoSize = minOrthoSize;
        rig.GameCamera = &e->CreateObject("Game Camera", &rigObject).AddComponent<engine::Camera>();
        rig.GameCamera->OrthographicSize = layoutSize;
        rig.UICamera = &e->CreateObject("UI Camera", &rigObject).AddComponent<engine::Camera>();
        // A size that no case expects, so the UI camera can match the game camera only if the
        // fitting set it.
        rig.UICamera->OrthographicSize = 1;
        e->Step();
        return rig;
    }
    kit::QuietLog quiet;
    std::unique_ptr<engine::Engine> e;
};

TEST_F(CameraControllerTest, FittingFollowsTheScreensAspect) {
    // The size scales by the reference aspect 0.5625 over the screen's own. At 0.75 that gives 10
    // * 0.5625 / 0.75 = 7.5, and at 0.45 it gives 12.5. The second row has a lower bound of 0, as
    // 8 would hide the 7.5.
    struct Case { engine::Vec2 screen; float layoutSize, minSize, fov, size; } cases[] = {
        {{1080, 1920}, 10, 8, 40, 10},    // the reference aspect: the wide field of view is not taken
        {{1536, 2048}, 10, 0, 35, 7.5f},  // wider than the reference (0.75)
        {{1080, 2400}, 10, 8, 40, 12.5f}, // narrower: the size grows
        {{1080, 1920}, 5, 8, 40, 8},      // raised to the lower bound
    };
    for (const auto& c : cases) {
        CameraController& rig = Rig(c.screen, c.layoutSize, c.minSize);
        const std::string name = std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)) + " size " +
                                 std::to_string(c.layoutSize);
        EXPECT_FLOAT_EQ(rig.GameCamera->FieldOfView, c.fov) << name;
        EXPECT_NEAR(rig.GameCamera->OrthographicSize, c.size, 1e-4) << name;
        EXPECT_EQ(rig.UICamera->OrthographicSize, rig.GameCamera->OrthographicSize) << name;
    }
}

TEST_F(CameraControllerTest, EndCamMovesAndZoomsThenCallsBackOnceOrDoesNothingWithoutAnEndSize) {
    // An end size of zero or less means no move and also no callback, so a caller must not wait
    // for one in that case.
    struct Case { float endSize; bool moves; } cases[] = {{3, true}, {0, false}, {-1, false}};
    for (const auto& c : cases) {
        CameraController& rig = Rig({1080, 1920}, 10, 8);
        rig.camEndY = -4;
        rig.camEndSize = c.endSize;
        int calls = 0;
        // Rig has already stepped the clock, so the callback's time is measured from here and not
        // from zero.
        const double start = e->GetClock().Time();
        double calledAt = -1;
        rig.EndCam([&] {
            ++calls;
            calledAt = e->GetClock().Time() - start;
        });
        e->AdvanceSeconds(0.25);
        if (c.moves) {
            // A quarter second is half of the 0.5 second move, so y is about midway from 0 to -4.
            EXPECT_NEAR(rig.GetObject().LocalPosition().y, -2, 0.2) << "the move is under way";
            EXPECT_EQ(calls, 0);
        }
        // This runs well past the end of the move, so a second callback would show up in the
        // count.
        e->AdvanceSeconds(1);
        EXPECT_EQ(calls, c.moves ? 1 : 0) << "end size " << c.endSize;
        EXPECT_FLOAT_EQ(rig.GetObject().LocalPosition().y, c.moves ? -4.0f : 0.0f) << "end size " << c.endSize;
        EXPECT_FLOAT_EQ(rig.GameCamera->OrthographicSize, c.moves ? 3.0f : 10.0f) << "end size " << c.endSize;
        if (c.moves) {
            // The callback can only come on a frame, so it may be off by one frame of 1/60 second.
            EXPECT_NEAR(calledAt, 0.5, 1.0 / 60 + 1e-9);
        }
    }
}

TEST_F(CameraControllerTest, ShakeAndAngle) {
    CameraController& rig = Rig({1080, 1920}, 10, 8);
    auto& anim = rig.GetObject().AddComponent<engine::Animator>();
    engine::AnimState idle, shake;
    idle.Name = "Idle";
    idle.Loop = true;
    shake.Name = "Shake";
    anim.States = {idle, shake};
    rig.anim = &anim;
    rig.Shake();
    // No step is taken in between: Shake must change the state within the call itself.
    EXPECT_EQ(anim.CurrentState(), "Shake");
    rig.ChangeCameraAngle({0, 0, 30});
    // The turn must have finished within 0.6 seconds, as the tolerance leaves no room for one
    // still under way.
    e->AdvanceSeconds(0.6);
    EXPECT_NEAR(rig.GetObject().LocalEuler().z, 30, 1e-3);
}

}  // namespace
