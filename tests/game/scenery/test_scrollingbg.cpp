// Scrolling backgrounds: the constant scroll wraps round with no jump at any
// speed, the parallax follows its target along one axis, and follow mode is
// decided at start.
#include "engine/core/Services.h"
#include "game/scenery/ScrollingBg.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "game/services/GlobalController.h"
#include "tests/kit/Listed.h"

namespace {
using game::Direction;
using game::ScrollingBg;

// Checks a background that moves its image's UvRect, either by a constant speed or by the movement
// of a target. Make builds the image and the component, and the first Step then runs the start
// code, which measures the texture length, works out moveRatio and chooses between the two modes.
// Tests therefore assign the target before that step and override the computed values after it.
// Later steps turn the target's movement since the last frame into targetGap, then moveGap, then a
// shift of UvRect.
struct ScrollingBgTest : ::testing::Test {
    engine::Engine e;
    engine::Object& canvas = e.CreateObject("Canvas");
    engine::Object& target = e.CreateObject("Target");

    void SetUp() override {
        canvas.AddComponent<engine::Canvas>();
        engine::Services::ResetStatics();
    }
    // A background of the given size; with a target it follows it.
    ScrollingBg& Make(engine::Vec2 size, Direction direction, bool follow) {
        engine::Object& o = e.CreateObject("Background", &canvas);
        o.AddComponent<engine::UIRect>().SizeDelta = size;
        auto& image = o.AddComponent<engine::RawImage>();
        image.Repeat = true;
        auto& scroll = o.AddComponent<ScrollingBg>();
        scroll.bg = &image;
        scroll.scrollingDirection = direction;
        // Set before the first step, since a target assigned after the start does not switch
        // following on.
        if (follow) scroll.target = &target;
        return scroll;
    }
};

TEST_F(ScrollingBgTest, TheConstantScrollAdvancesEveryFrameAndWrapsWithoutAJump) {
    // Whatever the speed and the start, the texture's place advances by exactly moveSpeed a frame, as
    // seen through the repeat (modulo whole textures), and stays within one repeat.
    for (float speed : {0.0016667f, 0.37f, 0.999f, 1.0f, 2.5f, -0.013f, -1.7f, 0.0f}) {
        for (float start : {0.0f, 0.5f, 0.9999f}) {
            ScrollingBg& scroll = Make({1080, 1920}, Direction::Vertical, false);
            e.Step();
            // Speed and place are set after the starting step, so the counted frames begin at
            // exactly the chosen start.
            scroll.moveSpeed = speed;
            scroll.bg->UvRect.x = start;
            // Kept in double and never wrapped, so the reference gathers far less rounding error
            // over 600 frames than the float it is compared with.
            double expected = start;
            for (int frame = 0; frame < 600; ++frame) {
                e.Step();
                expected += speed;
                const float x = scroll.bg->UvRect.x;
                ASSERT_GE(x, 0) << "speed " << speed << " start " << start << " frame " << frame;
                // The upper bound is strict because a tiny negative place wrapped by adding 1,
                // such as -1e-9, rounds to exactly 1 in float.
                ASSERT_LT(x, 1) << "speed " << speed << " start " << start << " frame " << frame;
                const double seen = expected - std::floor(expected);
                const double apart = std::fabs(x - seen);
                // The distance is taken round the circle: 0.9999 and 0.00005 are 0.99985 apart as
                // numbers but only 0.00015 apart on a repeating texture, which passes.
                ASSERT_LT(std::min(apart, 1 - apart), 2e-4) << "speed " << speed << " start " << start << " frame " << frame;
            }
            EXPECT_EQ(scroll.bg->UvRect.y, 0) << "the constant scroll runs along x whatever the direction";
            e.DestroyImmediate(scroll.GetObject());
        }
    }
}

TEST_F(ScrollingBgTest, SpeedByTimeAndTheTextureLengthComeFromTheLayout) {
    ScrollingBg& scroll = Make({540, 960}, Direction::Horizontal, false);
    scroll.texLength = 1080;
    // This runs before the start code, so it uses the length set by hand: 0.02 / 1080 * 54 = 0.001
    // per frame. The start then replaces that length with the rectangle's own.
    scroll.SetSpeedByTime(54);
    EXPECT_FLOAT_EQ(scroll.moveSpeed, 0.02f / 1080 * 54) << "a fixed step's share";
    e.Step();
    EXPECT_EQ(scroll.texLength, 540) << "the rectangle's width, recomputed at start";
    ScrollingBg& tall = Make({540, 960}, Direction::Vertical, false);
    e.Step();
    EXPECT_EQ(tall.texLength, 960);
    scroll.SetNumTextures(4);
    EXPECT_EQ(scroll.xOffset, 0.25f);
    EXPECT_EQ(scroll.NumTextures, 4);
}

TEST_F(ScrollingBgTest, TheParallaxFollowsItsTargetAlongItsAxisOnly) {
    e.SetScreenSize({1080, 1920});
    ScrollingBg& h = Make({1080, 1920}, Direction::Horizontal, true);
    h.targetFollowRatio = 2;
    e.Step();
    EXPECT_TRUE(h.follow.isFollowingTarget);
    // 2 x (1080 / 1080) / (world width 10 x 1080 / 1920)
    EXPECT_NEAR(h.moveRatio, 2 / (10 * 1080.0f / 1920), 1e-6);

    // Replaces the ratio computed at start with a round one: 2 units times 0.05 is a shift of 0.1.
    h.moveRatio = 0.05f;
    target.SetLocalPosition({2, 0, 0});
    e.Step();
    EXPECT_NEAR(h.bg->UvRect.x, 0.1f, 1e-6);
    EXPECT_NEAR(h.follow.targetGap.x, 2, 1e-6);
    target.SetLocalPosition({2, 3, 0});
    e.Step();
    EXPECT_NEAR(h.bg->UvRect.x, 0.1f, 1e-6) << "a vertical move scrolls nothing";
    EXPECT_EQ(h.bg->UvRect.y, 0);

    ScrollingBg& v = Make({1080, 1920}, Direction::Vertical, true);
    e.Step();
    v.moveRatio = 0.05f;
    // The vertical background started with the target at (2, 3, 0), so this move is 7 along x and
    // 1 along y; only 1 * 0.05 reaches the texture.
    target.SetLocalPosition({9, 4, 0});
    e.Step();
    EXPECT_EQ(v.bg->UvRect.x, 0) << "vertical: only y counts";
    EXPECT_NEAR(v.bg->UvRect.y, 0.05f, 1e-6);
    EXPECT_EQ(v.follow.moveGap, engine::Vec3(0, 0.05f, 0));
}

TEST_F(ScrollingBgTest, ATargetGivenAfterTheStartMovesNothingUntilFollowingIsSwitchedOn) {
    ScrollingBg& scroll = Make({1080, 1920}, Direction::Horizontal, false);
    e.Step();
    scroll.target = &target;
    scroll.moveRatio = 0.5f;
    target.SetLocalPosition({1, 0, 0});
    e.StepFrames(3);
    EXPECT_EQ(scroll.bg->UvRect.x, 0) << "not following, and no longer constant";
    // The last position has to be brought up to date before following is switched on. The next gap
    // is then 0.5 and the shift 0.5 * 0.5 = 0.25; measured from the origin it would be 0.75.
    scroll.follow.lastTargetPos = target.WorldPosition();
    scroll.follow.isFollowingTarget = true;
    target.SetLocalPosition({1.5f, 0, 0});
    e.Step();
    EXPECT_NEAR(scroll.bg->UvRect.x, 0.25f, 1e-6);
}

TEST_F(ScrollingBgTest, InspectShowsTheFollowValuesByTheirNamesInOrder) {
    ScrollingBg& scroll = Make({1080, 1920}, Direction::Horizontal, true);
    e.Step();
    scroll.moveRatio = 0.05f;
    target.SetLocalPosition({2, 1, 0});
    e.Step();
    const auto j = kit::Listed(scroll);
    // The comparison covers order as well as names, and the values held in the nested follow
    // member are listed flat among the component's own.
    EXPECT_EQ(kit::Names(j), (std::vector<std::string>{"moveSpeed", "texLength", "xOffset", "bg", "scrollingDirection", "target",
                                               "targetFollowRatio", "lastTargetPos", "isFollowingTarget", "targetGap",
                                               "moveGap", "moveRatio", "NumTextures", "uvRect"}));
    EXPECT_EQ(j["target"], "Target");
    EXPECT_EQ(j["scrollingDirection"], "Horizontal");
    EXPECT_EQ(j["isFollowingTarget"], true);
    EXPECT_EQ(j["lastTargetPos"], (std::vector<double>{2, 1, 0}));
    EXPECT_EQ(j["targetGap"], (std::vector<double>{2, 1, 0}));
    EXPECT_NEAR(j["moveGap"][0].get<double>(), 0.1, 1e-6);
    EXPECT_EQ(j["moveGap"][1], 0) << "horizontal: the y move is not applied";
}

}  // namespace
