// Gradient backgrounds: one pair of colours picked at start, or the laid-out look kept.
#include "game/scenery/GradientBackground.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"

namespace {
using game::ColorPair;
using game::GradientBackground;

struct GradientBackgroundTest : ::testing::Test {
    // Must stay the first member: members are initialised in the order of declaration, and the
    // camera and skyline below are created from this engine.
    engine::Engine e;
    engine::Camera& camera = e.CreateObject("Camera").AddComponent<engine::Camera>();
    engine::SpriteRenderer& skyline = e.CreateObject("Skyline").AddComponent<engine::SpriteRenderer>();
    // All fields are filled in before the step, because the step runs the start, where the colours
    // are picked. Each call adds another background and leaves the earlier ones in the engine.
    GradientBackground& Make(std::vector<ColorPair> pairs) {
        auto& g = e.CreateObject("Gradient").AddComponent<GradientBackground>();
        g.colorPairs = std::move(pairs);
        g.bgCamera = &camera;
        g.skyline = &skyline;
        e.Step();
        return g;
    }
};

TEST_F(GradientBackgroundTest, EachStartPicksOneOfThePairsForCameraAndSkylineTogether) {
    const engine::Color a{1, 0, 0, 1}, b{0, 1, 0, 1}, c{0, 0, 1, 1}, d{1, 1, 0, 1};
    // A fixed seed makes the 40 picks the same on every run, so the check that both pairs come up
    // cannot fail by chance.
    engine::Rand().Reseed(9);
    std::set<float> cameraReds;
    for (int i = 0; i < 40; ++i) {
        GradientBackground& g = Make({{a, b}, {c, d}});
        EXPECT_EQ(GradientBackground::Instance(), &g) << "the one created last";
        // The camera's colour tells which pair was picked, and the skyline must then match that
        // pair. The red parts of `a` and `c` are 1 and 0, so two different reds in the set mean
        // both pairs were used.
        const bool first = camera.BackgroundColor == a;
        EXPECT_TRUE(first || camera.BackgroundColor == c);
        EXPECT_EQ(skyline.Color, first ? b : d) << "the pair stays together";
        cameraReds.insert(camera.BackgroundColor.r);
    }
    EXPECT_EQ(cameraReds.size(), 2u) << "both pairs come up";
    Make({{c, d}});
    EXPECT_EQ(camera.BackgroundColor, c) << "one pair: always that one";
    EXPECT_EQ(skyline.Color, d);
}

// The look is set before the background starts, so the start could overwrite it. `ChangeColor()`
// is then called directly as well, so both ways must cope with an empty list.
TEST_F(GradientBackgroundTest, NoPairsLeaveTheLayoutsLook) {
    camera.BackgroundColor = {0.2f, 0.3f, 0.4f, 1};
    skyline.Color = {0.5f, 0.5f, 0.5f, 1};
    GradientBackground& g = Make({});
    g.ChangeColor();
    EXPECT_EQ(camera.BackgroundColor, (engine::Color{0.2f, 0.3f, 0.4f, 1}));
    EXPECT_EQ(skyline.Color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
}

}  // namespace
