// The utilities: headings, directions, intersections and the launch force
// with their worked examples; random members, descriptions and shuffles;
// ranged values; haptics through the vibration setting; counting files; and
// records to bytes and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/sdk/Haptics.h"
#include "engine/ui/RigidBody.h"
#include "game/services/Extensions.h"
#include "game/services/GameData.h"
#include "game/services/GlobalController.h"
#include "game/services/HapticController.h"
#include "game/services/Ranged.h"
#include "game/services/Utility.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace {
using engine::Vec2;
using engine::Vec3;
using game::Utility;

// Headings are degrees counted counterclockwise from straight up, so left is 90 and right is -90.
// The lower right is 225, not -135: code that compares or interpolates headings must allow for
// this jump just below the rightward direction.
TEST(UtilityTest, HeadingsFromOnePointToAnother) {
    struct Case { Vec2 to; float heading; } cases[] = {
        {{0, 1}, 0}, {{-1, 0}, 90}, {{0, -1}, 180}, {{1, 1}, -45}, {{1, 0}, -90}, {{-1, 1}, 45}, {{-1, -1}, 135}, {{1, -1}, 225},
        {{0, 0}, 0},  // the same point: no heading, and no NaN
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Utility::GetAngleBetweenPos({0, 0}, c.to), c.heading, 1e-4) << c.to.x << "," << c.to.y;
    EXPECT_NEAR(Utility::GetAngleBetweenPos({5, 5}, {5, 6}), 0, 1e-4) << "relative to the first point";
}

// Slanted and vertical velocities get the same headings as points, but right is 0 instead of -90
// and left is 180 instead of 90. A result of 0 can therefore mean up or right, and a body at rest
// reads 180.
TEST(UtilityTest, HeadingsOfVelocitiesDifferForHorizontalOnes) {
    struct Case { Vec2 v; float heading; } cases[] = {
        {{1, 0}, 0}, {{-1, 0}, 180}, {{0, 0}, 180}, {{0, 1}, 0}, {{1, 1}, -45}, {{0, -1}, 180}, {{1, -1}, 225},
    };
    for (const auto& c : cases) EXPECT_NEAR(Utility::GetAngleOfVelocity(c.v), c.heading, 1e-4) << c.v.x << "," << c.v.y;
}

// The angle carries no sign and does not depend on the lengths. From (1, 0) to (-1, -1) the long
// way round is 225, so the answer is 135.
TEST(UtilityTest, AngleBetweenTwoDirectionsIsAtMost180) {
    struct Case { Vec2 a, b; float angle; } cases[] = {
        {{0, 1}, {0, -1}, 180}, {{1, 1}, {-1, 1}, 90}, {{0, 1}, {0, 2}, 0}, {{1, -1}, {-1, -1}, 90}, {{1, 0}, {-1, -1}, 135},
    };
    for (const auto& c : cases) EXPECT_NEAR(Utility::GetAngleBetweenVectors(c.a, c.b), c.angle, 1e-3);
}

// The difference (3, 4) has length 5 and becomes (0.6, 0.8). Points that coincide or nearly do
// give zero, as there is no direction to scale to length 1.
TEST(UtilityTest, ForceVectorsAreUnitDirectionsOrZero) {
    const Vec2 d = Utility::GetForceVector(Vec2{0, 0}, Vec2{3, 4});
    EXPECT_NEAR(d.x, 0.6f, 1e-6);
    EXPECT_NEAR(d.y, 0.8f, 1e-6);
    EXPECT_EQ(Utility::GetForceVector(Vec2{2, 2}, Vec2{2, 2}), Vec2(0, 0));
    EXPECT_EQ(Utility::GetForceVector(Vec2{0, 0}, Vec2{0.000001f, 0}), Vec2(0, 0)) << "below the tolerance";

    engine::Engine e;
    engine::Object& a = e.CreateObject("A");
    engine::Object& parent = e.CreateObject("Parent");
    // The parent's 10 and the child's -10 cancel, so b stands straight above a in the world.
    // Working from the local position (-10, 5) would give an x of about -0.89.
    parent.SetLocalPosition({10, 0, 0});
    engine::Object& b = e.CreateObject("B", &parent);
    b.SetLocalPosition({-10, 5, 99});  // world (0, 5): z plays no part
    const Vec2 ab = Utility::GetForceVector(&a, &b);
    EXPECT_NEAR(ab.x, 0, 1e-6);
    EXPECT_NEAR(ab.y, 1, 1e-6);
    // A missing object on either side gives the zero vector, the same answer as for two objects in
    // one place.
    EXPECT_EQ(Utility::GetForceVector(&a, nullptr), Vec2(0, 0));
    EXPECT_EQ(Utility::GetForceVector(nullptr, &b), Vec2(0, 0));
}

// Checks the force by flying it. In the first case, 10 units at 45 degrees, v.x and v.y are both
// about 7.0; after about 1.43 s the body has covered 10 units and is back at height 0.
TEST(UtilityTest, LaunchForceThrowsTheBodyOntoTheTarget) {
    // The flight check below uses 9.81 as well, so gravity is set here instead of relying on what
    // an earlier test left.
    engine::SetGravity2D({0, -9.81f});
    struct Case { Vec3 start, target; float angle, mass; } cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 45, 1},  {{0, 0, 0}, {-6, 2, 0}, 60, 2}, {{1, 5, 0}, {4, -1, 0}, 30, 0.5f},
        {{0, 0, 0}, {3, 0, 4}, 45, 1},   // the distance runs over x and z; the throw goes along x
    };
    for (const auto& c : cases) {
        const Vec3 force = Utility::GetPhysicsForceToTarget(c.mass, c.start, c.target, c.angle);
        // Dividing by the mass gives the launch speed, so the force is meant to act as an impulse,
        // and a heavier body needs proportionally more.
        const Vec3 v = force * (1 / c.mass);
        // For the target (3, 0, 4) this is 5, not 3. All of it is flown along x, since z of the
        // force stays 0.
        const float distance = std::hypot(c.target.x - c.start.x, c.target.z - c.start.z);
        EXPECT_EQ(v.z, 0);
        EXPECT_EQ(v.x > 0, c.target.x > c.start.x) << "toward the target's side";
        // The absolute value lets throws to the left be measured from the horizontal like those to
        // the right; without it the second case would read 120 instead of 60.
        EXPECT_NEAR(std::atan2(v.y, std::fabs(v.x)) / engine::kDegToRad, c.angle, 1e-3) << "at the given angle";
        // Flying `distance` along the ground, the body comes down at the target's height.
        const float t = distance / std::fabs(v.x);
        EXPECT_NEAR(c.start.y + v.y * t - 0.5f * 9.81f * t * t, c.target.y, 1e-3);
    }
    EXPECT_EQ(Utility::GetPhysicsForceToTarget(1, {0, 0, 0}, {0, 3, 5}, 45), Vec3()) << "same x: no throw along x";
    // At 10 degrees the straight line of aim is only about 0.18 high after 1 unit, so no speed
    // reaches a height of 10. The answer is a zero force, not NaN.
    EXPECT_EQ(Utility::GetPhysicsForceToTarget(1, {0, 0, 0}, {1, 10, 0}, 10), Vec3()) << "too high for the angle";
}

TEST(UtilityTest, LinesMeetOnlyWhenInOnePlaneAndNotParallel) {
    Vec3 at{9, 9, 9};
    // The arguments are a point and a direction for each line, not two end points as in
    // AreLinesIntersecting.
    EXPECT_TRUE(Utility::LineLineIntersection(at, {0, 0, 0}, {1, 0, 0}, {1, -1, 0}, {0, 1, 0}));
    EXPECT_EQ(at, Vec3(1, 0, 0));
    // Reset to a value that is no answer, so the next check shows that a failed call really writes
    // zero into the point.
    at = {9, 9, 9};
    EXPECT_FALSE(Utility::LineLineIntersection(at, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0})) << "parallel";
    EXPECT_EQ(at, Vec3());
    EXPECT_FALSE(Utility::LineLineIntersection(at, {0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 0, 1})) << "skew";
    EXPECT_EQ(at, Vec3());
}

// The result says whether the segments meet; the point belongs to the endless lines through them.
// It may lie outside a segment, like (3, 0, 0) for one that ends at x = 1, so callers must test
// the result before using the point.
TEST(UtilityTest, SegmentsIn3DMeetInsideBothOrKeepThePointOfTheirLines) {
    Vec3 at;
    EXPECT_TRUE(Utility::AreLinesIntersecting(at, {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}));
    EXPECT_EQ(at, Vec3(1, 1, 0));
    EXPECT_FALSE(Utility::AreLinesIntersecting(at, {0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0})) << "beyond the first segment";
    EXPECT_EQ(at, Vec3(3, 0, 0)) << "the point of the lines stays set";
    EXPECT_FALSE(Utility::AreLinesIntersecting(at, {0, 0, 0}, {4, 0, 0}, {2, 1, 0}, {2, 3, 0})) << "beyond the second";
    EXPECT_EQ(at, Vec3(2, 0, 0));
    EXPECT_FALSE(Utility::AreLinesIntersecting(at, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}));
    EXPECT_EQ(at, Vec3()) << "parallel: none";
}

// A crossing that lies on an end point of either segment counts as none, whichever value the last
// argument has. The last two cases bracket the tolerance: 0.00002 from an end still crosses,
// 0.000005 does not.
TEST(UtilityTest, SegmentsIn2DCrossAwayFromTheirEnds) {
    struct Case { Vec2 a1, a2, b1, b2; bool withEnds, withoutEnds; const char* what; } cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, true, "an X"},
        {{0, 0}, {2, 0}, {2, 0}, {2, 2}, false, false, "touching at an end point"},
        {{0, 0}, {2, 0}, {1, 0}, {1, 2}, false, false, "a T on the first segment: the crossing is an end of the second"},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false, false, "parallel"},
        {{0, 0}, {2, 0}, {1, 1}, {1, 0.5f}, false, false, "the second stops short"},
        {{0, 0}, {1, 0}, {0.00002f, -1}, {0.00002f, 1}, true, true, "just past the tolerance from an end"},
        {{0, 0}, {1, 0}, {0.000005f, -1}, {0.000005f, 1}, false, false, "closer than the tolerance"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utility::AreLinesIntersecting(c.a1, c.a2, c.b1, c.b2, true), c.withEnds) << c.what;
        EXPECT_EQ(Utility::AreLinesIntersecting(c.a1, c.a2, c.b1, c.b2, false), c.withoutEnds) << c.what;
    }
}

// The upper bound is exclusive, so 2 to 5 means positions 2, 3 and 4. With Light removed two
// members share 600 draws, about 300 each, and the fixed seed makes the counts repeatable.
TEST(UtilityTest, RandomMembersComeFromTheRangeAndNeverFromTheExceptions) {
    using game::HapticType;
    engine::Rand().Reseed(11);
    std::map<HapticType, int> seen;
    const std::vector<HapticType> except{HapticType::Light};
    for (int i = 0; i < 600; ++i) ++seen[Utility::GetRandomEnum<HapticType>(2, 5, &except)];
    EXPECT_EQ(seen.size(), 2u) << "Success and Medium: positions 2..4 without Light";
    EXPECT_GT(seen[HapticType::Success], 200);
    EXPECT_GT(seen[HapticType::Medium], 200);

    seen.clear();
    for (int i = 0; i < 900; ++i) ++seen[Utility::GetRandomEnum<HapticType>()];
    EXPECT_EQ(seen.size(), 9u) << "every member, to -1 meaning the last";

    // The exceptions cover the whole range here. The call then returns one of them, so a caller
    // that may exclude everything cannot count on getting a permitted member.
    const std::vector<HapticType> all{HapticType::Warning, HapticType::Failure};
    EXPECT_LT(int(Utility::GetRandomEnum<HapticType>(0, 2, &all)), 2) << "nothing left to pick: the first draw, no endless loop";
    EXPECT_EQ(Utility::GetRandomEnum<HapticType>(20, 30), HapticType::Selection) << "a range past the end holds the last member";
    EXPECT_EQ(Utility::GetRandomEnum<HapticType>(3, 3), HapticType::Light) << "an empty range holds its first member";
    EXPECT_EQ(Utility::GetEnumLength<HapticType>(), 9);
    EXPECT_EQ(Utility::GetEnumLength<game::ItemType>(), 3);
}

// Weapon has a description of its own, "Headset"; Skin and Selection have none and give their
// names. A value outside the enum is written as its number.
TEST(UtilityTest, DescriptionsFallBackToTheMembersName) {
    EXPECT_EQ(game::Extensions::ToDescription(game::ItemType::Weapon), "Headset");
    EXPECT_EQ(game::Extensions::ToDescription(game::ItemType::Skin), "Skin");
    EXPECT_EQ(game::Extensions::ToDescription(game::HapticType::Selection), "Selection");
    EXPECT_EQ(game::Extensions::ToDescription(static_cast<game::ItemType>(7)), "7");
}

// 4800 shuffles over 24 orders make 200 each. The standard deviation is about 14, so the limits of
// 140 and 260 leave more than four of them on both sides, while a biased shuffle would show.
TEST(UtilityTest, ShuffleReachesEveryOrderAlikeAndLeavesShortListsAlone) {
    engine::Rand().Reseed(5);
    std::map<std::array<int, 4>, int> orders;
    for (int i = 0; i < 4800; ++i) {
        std::array<int, 4> list{0, 1, 2, 3};
        game::Extensions::Shuffle(list);
        ++orders[list];
    }
    // Checked before the loop, because an order that never came up has no entry in the map and the
    // loop would pass over it.
    ASSERT_EQ(orders.size(), 24u) << "every permutation of four";
    for (const auto& [order, count] : orders) {
        EXPECT_GT(count, 140) << "about 200 each";
        EXPECT_LT(count, 260);
    }

    // Reseeding lets the last check compare the shared generator with a new one of the same seed.
    // They agree only if the two short lists used no number, so shuffling them does not shift
    // later random results.
    engine::Rand().Reseed(77);
    std::vector<int> one{42};
    game::Extensions::Shuffle(one);
    std::vector<int> none;
    game::Extensions::Shuffle(none);
    EXPECT_EQ(one, std::vector<int>{42});
    EXPECT_EQ(engine::Rand().NextU32(), engine::Random(77).NextU32()) << "no number drawn";
}

// Three arguments are value, min and max; two are min and max with 0 stored. For rint(2, 8) that 0
// reads as 2, and the percent is 2 / 8 = 0.25. For rint(6, 4, 8) it is 6 / 8 = 0.75, where the
// span would give 0.5.
TEST(RangedTest, ValuesReadClampedAndWritesStoreTheClampedValue) {
    using game::Ranged::rfloat;
    using game::Ranged::rint;
    struct Case { rint r; int value; bool isMin, isMax; float percent; const char* what; } cases[] = {
        {rint(5, 0, 3), 3, false, true, 1, "constructed above the range"},
        {rint(-4, 0, 3), 0, true, false, 0, "constructed below it"},
        {rint(5, 0, 10), 5, false, false, 0.5f, "inside"},
        {rint(2, 8), 2, true, false, 0.25f, "(min, max): the 0 stored reads as Min"},
        {rint(3, 0, 0), 0, true, true, 0, "Max 0: no ratio, 0"},
        {rint(6, 4, 8), 6, false, false, 0.75f, "the percent is of Max, not of the span"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.r.Value(), c.value) << c.what;
        EXPECT_EQ(c.r.IsMin(), c.isMin) << c.what;
        EXPECT_EQ(c.r.IsMax(), c.isMax) << c.what;
        EXPECT_FLOAT_EQ(c.r.Percent(), c.percent) << c.what;
    }
    rint r(0, 10);
    r.Value(-2);
    EXPECT_EQ(r.Value(), 0);
    r.Value(11);
    EXPECT_EQ(r.Value(), 10);
    EXPECT_TRUE(r.IsMax());
    rfloat f(0.5f, 1.5f);
    f.Value(2);
    EXPECT_EQ(f.Value(), 1.5f);
    EXPECT_TRUE(f.IsMax());
}

// Unlike the ranges of GetRandomEnum, both ends can be drawn here: 2 to 4 has to yield three
// different values.
TEST(RangedTest, RandomValuesCoverTheWholeRangeBothEndsIncluded) {
    engine::Rand().Reseed(3);
    const game::Ranged::rint r(2, 4);
    std::map<int, int> seen;
    for (int i = 0; i < 300; ++i) ++seen[r.RandomValue()];
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.begin()->first, 2);
    EXPECT_EQ(seen.rbegin()->first, 4);
    EXPECT_EQ(game::Ranged::rint(7, 7).RandomValue(), 7);
    EXPECT_EQ(game::Ranged::rint(9, 1).RandomValue(), 9) << "an empty range gives Min";
    // This range holds 2^32 values, one more than a 32-bit count can express. Any int would be a
    // valid result, so the draws are discarded and only the arithmetic is exercised.
    const game::Ranged::rint whole(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 10; ++i) (void)whole.RandomValue();  // no overflow of the span
    const game::Ranged::rfloat f(-1, 1);
    for (int i = 0; i < 200; ++i) {
        const float v = f.RandomValue();
        EXPECT_GE(v, -1);
        EXPECT_LE(v, 1);
    }
}

// The device is replaced by a recorder, so patterns are collected instead of played. The callback
// keeps a pointer to the fixture and must not be called after it is gone; TearDown resets the
// services while it still exists.
class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Services::ResetStatics();
        engine::sdk::Haptics::Get().SetDevice([this](engine::sdk::Haptic p) { played.push_back(p); });
    }
    void TearDown() override { engine::Services::Reset(); }
    std::vector<engine::sdk::Haptic> played;
};

TEST_F(HapticsTest, EachKindPlaysItsPatternOnlyWithVibrationOn) {
    using game::HapticType;
    using P = engine::sdk::Haptic;
    // The setting is static and keeps its value between tests, so both halves set it themselves.
    game::GlobalController::IsHapticOn = false;
    for (HapticType t : game::EnumMembers<HapticType>::Values) game::HapticController::TriggerHaptic(t);
    EXPECT_TRUE(played.empty()) << "vibration off: the plugin is never reached";

    game::GlobalController::IsHapticOn = true;
    const std::pair<HapticType, P> table[] = {
        {HapticType::Warning, P::Warning},     {HapticType::Failure, P::Failure},       {HapticType::Success, P::Success},
        {HapticType::Light, P::Light},   {HapticType::Medium, P::Medium},   {HapticType::Heavy, P::Heavy},
        {HapticType::Default, P::Default},     {HapticType::Vibrate, P::Vibrate},       {HapticType::Selection, P::Selection},
    };
    // The list is cleared for each kind, so the comparison demands exactly one pattern and also
    // catches a kind that plays a second one.
    for (const auto& [type, pattern] : table) {
        played.clear();
        game::HapticController::TriggerHaptic(type);
        EXPECT_EQ(played, std::vector<P>{pattern}) << game::Extensions::ToDescription(type);
    }
    played.clear();
    // Vibration is still on here, so the silence comes from the unknown value and not from the
    // setting.
    game::HapticController::TriggerHaptic(static_cast<HapticType>(42));
    EXPECT_TRUE(played.empty()) << "not a member: nothing";
}

// Only files directly in the folder count: the empty text gives 5, without e.png or the folder
// sub.png. The text may stand anywhere in the extension, so ".png" also takes d.pngx, and "x"
// finds .txt and .pngx but not noext. Case matters, and a missing folder counts 0.
TEST(UtilityTest, DirCountCountsFilesWhoseExtensionContainsTheText) {
    const kit::TempDir dir{"dircount"};
    for (const char* name : {"a.png", "b.png", "c.txt", "d.pngx", "noext", "sub.png/e.png"}) dir.Write(name, "x");
    struct Case { const char* ext; int count; } cases[] = {{"", 5}, {".png", 3}, {"png", 3}, {"PNG", 0}, {".txt", 1}, {"x", 2}};
    for (const auto& c : cases) EXPECT_EQ(Utility::DirCount(dir.string(), c.ext), c.count) << '"' << c.ext << '"';
    EXPECT_EQ(Utility::DirCount((dir / "missing").string()), 0);
}

TEST(UtilityTest, RecordsBecomeBytesAndComeBackOrAreRefusedWithAnError) {
    kit::QuietLog quiet;
    game::GameData data;
    data.Coin = 1234;
    data.Levels = {1, 2, 3};
    data.DecoItemIDs = {"lamp", "宝"};
    const std::vector<uint8_t> bytes = Utility::ObjectToByteArray(&data);
    const std::optional<game::GameData> back = Utility::ByteArrayToObject<game::GameData>(bytes);
    ASSERT_TRUE(back);
    // The records are compared through their JSON text, which covers all the fields written there
    // at once, including the text outside ASCII.
    EXPECT_EQ(engine::ToJson(*back), engine::ToJson(data));

    EXPECT_TRUE(Utility::ObjectToByteArray<game::GameData>(nullptr).empty()) << "none for none";
    // Empty and damaged bytes both return nothing, so the caller can tell them apart only by the
    // log. The capture starts before the empty case to show that it adds no error.
    engine::LogCapture cap;
    EXPECT_FALSE(Utility::ByteArrayToObject<game::GameData>({}));
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0u) << "empty bytes are none, not damage";
    std::vector<uint8_t> damaged = bytes;
    // Flips a single bit in the middle of the record, which is enough for the whole record to be
    // refused instead of coming back with one altered value.
    damaged[damaged.size() / 2] ^= 0x10;
    EXPECT_FALSE(Utility::ByteArrayToObject<game::GameData>(damaged));
    EXPECT_TRUE(cap.Contains("ByteArrayToObject: record damaged")) << "refused with an error";
}

}  // namespace
