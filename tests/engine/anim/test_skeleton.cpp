#include "engine/anim/Skeleton.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/engine/anim/AnimFixtures.h"

namespace {
using namespace engine;

void ExpectNear(Vec2 actual, Vec2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
}

class SkeletonTest : public ::testing::Test {
protected:
    std::shared_ptr<const SkeletonData> data = anim_test::Load(anim_test::kFigure);
    Skeleton skeleton{data};
};

// Figure: arm at (10, 0) rotated 90 and scaled (2, 3) under the root; hand at
// (5, 0) of the arm, rotated 90 more. The non-uniform parent scale must shear
// the child's axes, and the placement must apply above everything.
TEST_F(SkeletonTest, ChildBonesFollowTheirRotatedAndScaledParents) {
    struct Case {
        const char* what;
        float armRotation, placeX, placeY, scaleX;
        Vec2 handOrigin, handPoint;  // world of hand-space (0,0) and (1,0)
    };
    const Case cases[] = {
        {"setup pose", 90, 0, 0, 1, {10, 10}, {7, 10}},
        {"placed", 90, 100, -5, 1, {110, 5}, {107, 5}},
        {"flipped", 90, 0, 0, -1, {-10, 10}, {-7, 10}},
        {"arm straightened", 0, 0, 0, 1, {20, 0}, {20, 3}},
    };
    for (const Case& c : cases) {
        skeleton.FindBone("arm")->Rotation = c.armRotation;
        skeleton.X = c.placeX;
        skeleton.Y = c.placeY;
        skeleton.ScaleX = c.scaleX;
        skeleton.UpdateWorldTransform();
        const Affine2& hand = skeleton.FindBone("hand")->World;
        ExpectNear(hand.Apply({0, 0}), c.handOrigin, std::string(c.what) + " origin");
        ExpectNear(hand.Apply({1, 0}), c.handPoint, std::string(c.what) + " point");
    }
}

TEST_F(SkeletonTest, DrawListHoldsVisibleSlotsInWorldSpaceInDrawOrder) {
    DrawList list;
    skeleton.BuildDrawList(list);
    ASSERT_EQ(list.Items.size(), 2u);  // "hat" has no attachment

    const DrawItem& body = list.Items[0];
    EXPECT_EQ(body.Kind, AttachmentKind::Polygon);
    EXPECT_EQ(body.Slot, 0);
    EXPECT_EQ(body.Color, (Color{1, 0, 0, 128 / 255.0f}));  // slot colour x white attachment
    const std::vector<Vec2> box{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const auto boxVerts = list.VerticesOf(body);
    EXPECT_EQ(std::vector<Vec2>(boxVerts.begin(), boxVerts.end()), box);
    EXPECT_EQ(body.Triangles.size(), 6u);

    // The hand maps (x, y) to (10 - 3x, 10 - 2y); the mitt spans x -1..3, y -1..1.
    const DrawItem& glove = list.Items[1];
    EXPECT_EQ(glove.Kind, AttachmentKind::Sprite);
    EXPECT_EQ(glove.SpritePath, "sprites/mitt.svg");
    EXPECT_FLOAT_EQ(glove.Width, 4);
    ASSERT_EQ(glove.VertexCount, 4u);
    const Vec2 corners[] = {{13, 8}, {1, 8}, {1, 12}, {13, 12}};  // TL, TR, BR, BL of the image
    for (size_t i = 0; i < 4; ++i) ExpectNear(list.VerticesOf(glove)[i], corners[i], "corner " + std::to_string(i));
    const std::vector<uint16_t> quad{0, 1, 2, 0, 2, 3};
    EXPECT_EQ(std::vector<uint16_t>(glove.Triangles.begin(), glove.Triangles.end()), quad);

    // Rebuilding reuses the list instead of appending.
    skeleton.BuildDrawList(list);
    EXPECT_EQ(list.Items.size(), 2u);
    EXPECT_EQ(list.Vertices.size(), 8u);
}

TEST_F(SkeletonTest, SkeletonColourMultipliesEverySlotAndAlphaZeroHidesAll) {
    struct Case {
        float skeletonAlpha, slotAlpha;
        size_t items;
        float bodyAlpha, gloveAlpha;
    };
    const float red = 128 / 255.0f;
    const Case cases[] = {
        {1, 1, 2, red, 1},
        {0.5f, 1, 2, red * 0.5f, 0.5f},
        {1, 0, 1, 0, 1},  // body slot faded out: only the glove is left
        {0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        skeleton.Color = {1, 1, 1, c.skeletonAlpha};
        skeleton.FindSlot("body")->Color.a = c.slotAlpha * red;
        DrawList list;
        skeleton.BuildDrawList(list);
        ASSERT_EQ(list.Items.size(), c.items) << "skeleton alpha " << c.skeletonAlpha << ", slot alpha " << c.slotAlpha;
        for (const DrawItem& item : list.Items)
            EXPECT_NEAR(item.Color.a, item.Slot == 0 ? c.bodyAlpha : c.gloveAlpha, 1e-6);
    }
}

TEST_F(SkeletonTest, SkinsReplaceAttachmentsAndFallBackToTheDefault) {
    ASSERT_TRUE(skeleton.SetSkin("blue"));
    DrawList list;
    skeleton.BuildDrawList(list);
    ASSERT_EQ(list.Items.size(), 2u);
    EXPECT_EQ(list.VerticesOf(list.Items[0])[2], (Vec2{3, 3}));            // blue's larger box
    EXPECT_EQ(list.Items[0].Color, (Color{0, 0, 0, 128 / 255.0f}));          // blue x red slot colour
    EXPECT_EQ(list.Items[1].Kind, AttachmentKind::Sprite);                  // glove: not in blue, from default

    LogCapture log;
    EXPECT_FALSE(skeleton.SetSkin("gold"));
    EXPECT_TRUE(log.Contains("test.json: no skin 'gold'; keeping skin 'blue'"));
    EXPECT_EQ(skeleton.CurrentSkin().Name, "blue");
}

TEST_F(SkeletonTest, SetAttachmentShowsHidesAndRejectsUnknownNames) {
    ASSERT_TRUE(skeleton.SetAttachment("hat", "cap"));
    DrawList list;
    skeleton.BuildDrawList(list);
    ASSERT_EQ(list.Items.size(), 3u);
    EXPECT_EQ(list.Items[2].Color, (Color{0, 1, 0, 1}));

    LogCapture log;
    EXPECT_FALSE(skeleton.SetAttachment("hat", "box"));  // box belongs to another slot
    EXPECT_FALSE(skeleton.SetAttachment("scarf", "cap"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    skeleton.BuildDrawList(list);
    EXPECT_EQ(list.Items.size(), 3u);  // unchanged by the failures

    ASSERT_TRUE(skeleton.SetAttachment("hat", ""));
    skeleton.BuildDrawList(list);
    EXPECT_EQ(list.Items.size(), 2u);

    skeleton.SetSlotsToSetupPose();
    skeleton.SetAttachment("body", "");
    skeleton.SetToSetupPose();
    skeleton.BuildDrawList(list);
    EXPECT_EQ(list.Items.size(), 2u);  // setup pose brings the body back, the hat stays empty
}

}  // namespace
