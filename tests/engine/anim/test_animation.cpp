/*
 * Samples animations at chosen times and compares the resulting pose with values worked out by
 * hand. Each case loads nothing new: it sizes a blank pose to the skeleton data, lets Apply write
 * the keyed values combined with the setup pose, and reads back bones and slots. The first test
 * also checks the masks that report which kinds of property were written.
 */
#include "engine/anim/Animation.h"

#include <gtest/gtest.h>

#include "engine/anim/SkeletonData.h"
#include "tests/engine/anim/AnimFixtures.h"

namespace {
using namespace engine;

// "Keys" on bone b (setup x 1, y 2, rotation 10, scaleX 2): rotation 0 -> 90
// over 1 s, translation stepped (0,0) then (10,20) from 0.5, scale x 1 -> 3;
// slot s colour white -> clear, attachment "one", none from 0.5, "two" from 0.75.
TEST(AnimationTest, SamplesKeysRelativeToTheSetupPose) {
    auto data = anim_test::Load(anim_test::kMover);
    ASSERT_TRUE(data);
    const Animation* keys = data->FindAnimation("Keys");
    ASSERT_NE(keys, nullptr);
    const int one = data->FindAttachmentName("one"), two = data->FindAttachmentName("two");

    struct Case {
        float time;
        float rotation, x, y, scaleX;
        float colorR, colorA;
        int attachment;
    };
    // Rotation and translation add to the setup pose while scale multiplies it. At 0.25 that gives
    // 10 + 22.5 = 32.5 degrees, and a scale of 2 * 1.5 = 3.
    const Case cases[] = {
        {0.0f, 10, 1, 2, 2, 1, 1, one},
        {0.25f, 32.5f, 1, 2, 3, 0.75f, 0.75f, one},   // translation still held by the stepped key
        {0.5f, 55, 11, 22, 4, 0.5f, 0.5f, -1},        // attachment keyed to nothing: hidden
        {0.75f, 77.5f, 11, 22, 5, 0.25f, 0.25f, two},
        {1.0f, 100, 11, 22, 6, 0, 0, two},
        {5.0f, 100, 11, 22, 6, 0, 0, two},             // past the last key: holds it
    };
    for (const Case& c : cases) {
        Pose pose;
        pose.Bones.resize(data->Bones.size());
        pose.Slots.resize(data->Slots.size());
        // Fresh masks for each case, one element per bone or slot, so no bit can carry over from
        // an earlier time.
        std::vector<unsigned> boneMask(data->Bones.size()), slotMask(data->Slots.size());
        keys->Apply(*data, c.time, pose, &boneMask, &slotMask);
        const BonePose& b = pose.Bones[1];
        EXPECT_NEAR(b.Rotation, c.rotation, 1e-4) << "t=" << c.time;
        EXPECT_NEAR(b.X, c.x, 1e-4) << "t=" << c.time;
        EXPECT_NEAR(b.Y, c.y, 1e-4) << "t=" << c.time;
        EXPECT_NEAR(b.ScaleX, c.scaleX, 1e-4) << "t=" << c.time;
        EXPECT_NEAR(b.ScaleY, 1, 1e-4) << "t=" << c.time;
        EXPECT_NEAR(pose.Slots[0].Color.r, c.colorR, 1e-4) << "t=" << c.time;
        EXPECT_NEAR(pose.Slots[0].Color.a, c.colorA, 1e-4) << "t=" << c.time;
        EXPECT_EQ(pose.Slots[0].Attachment, c.attachment) << "t=" << c.time;
        EXPECT_EQ(boneMask[0], 0u) << "the root is not keyed";
        // Equality, not a bit test: a kind of timeline that is not keyed must leave its bit clear,
        // at every sampled time.
        EXPECT_EQ(boneMask[1], MaskBit(TimelineKind::Rotate) | MaskBit(TimelineKind::Translate) | MaskBit(TimelineKind::Scale));
        EXPECT_EQ(slotMask[0], MaskBit(TimelineKind::Color) | MaskBit(TimelineKind::Attachment));
    }
}

TEST(AnimationTest, KeysOfEqualTimeJumpAndTheFirstKeyHoldsBeforeItself) {
    auto data = anim_test::Load(R"({
      "bones": [{"name": "root"}],
      "animations": {"Jump": {"bones": {"root": {"translate": [
        {"time": 0.5, "x": 1}, {"time": 1, "x": 2}, {"time": 1, "x": 8}, {"time": 2, "x": 10}
      ]}}}}
    })");
    ASSERT_TRUE(data);
    const Animation& jump = data->Animations[0];
    // At 0.75 x is halfway from 1 to 2. At 1 the later of the two equal-time keys wins, giving 8,
    // and 1.5 then lies halfway from 8 to 10.
    const std::pair<float, float> cases[] = {{0, 1}, {0.5f, 1}, {0.75f, 1.5f}, {1, 8}, {1.5f, 9}, {2, 10}};
    for (const auto& [time, x] : cases) {
        Pose pose;
        pose.Bones.resize(1);
        jump.Apply(*data, time, pose);
        EXPECT_NEAR(pose.Bones[0].X, x, 1e-5) << "t=" << time;
    }
}

}  // namespace
