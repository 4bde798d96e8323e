// The performers' skeletons in content/skeletons: each loads cleanly, wears
// every theme skin, and dances loops that move and differ from one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/AnimationState.h"
#include "engine/anim/DrawList.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Log.h"
#include "engine/ui/SkeletonPlayer.h"

namespace {
using namespace engine;

// Checks the shipped skeletons by posing them and comparing the outcome: bone positions for the
// animation tests, drawn vertices and colours for the skin and size tests. Each test takes a
// category through Load, stops if that gives null, and hands the shared data to BonesAt or
// SetupDrawList. Both helpers build a new Skeleton per call, so no pose or skin carries over from
// one sample to the next.
const char* const kCategories[] = {"drums", "bass", "chords", "melody", "voice"};
const char* const kSkins[] = {"default", "pop", "hiphop", "electro"};
const char* const kDances[] = {"Sound_1", "Sound_2"};

std::string PathOf(const std::string& category) { return "skeletons/" + category + ".json"; }

// ADD_FAILURE records the path but does not stop the test, and the null is still returned; callers
// must assert on the result before they dereference it.
std::shared_ptr<const SkeletonData> Load(const std::string& category) {
    auto data = LoadSkeleton(PathOf(category));
    if (!data) ADD_FAILURE() << PathOf(category) << " did not load";
    return data;
}

// World positions of every bone with `animation` at `time` (not looping, so the
// end time gives the last keys).
std::vector<Vec2> BonesAt(const std::shared_ptr<const SkeletonData>& data, const std::string& animation, float time) {
    Skeleton skeleton(data);
    AnimationState state(data);
    // An empty name sets no animation, so the bones stay in the setup pose; the dance test uses
    // this as its reference.
    if (!animation.empty()) state.SetAnimation(0, animation, false);
    // The order matters: Update moves the state to the wanted time, Apply poses the bones from it,
    // and UpdateWorldTransform turns that pose into the World values read below.
    state.Update(time);
    state.Apply(skeleton);
    skeleton.UpdateWorldTransform();
    std::vector<Vec2> out;
    // Only positions are kept, so a bone that merely turns in place shows up through its children,
    // not by itself.
    for (const auto& bone : skeleton.Bones()) out.push_back({bone.World.X, bone.World.Y});
    return out;
}

// Returns the farthest distance between bones of equal index, so both lists should come from the
// same skeleton. Bones at (0, 0) and (3, 4) are 5 apart; an empty list gives 0.
float LargestGap(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    float gap = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        gap = std::max(gap, std::hypot(a[i].x - b[i].x, a[i].y - b[i].y));
    return gap;
}

DrawList SetupDrawList(const std::shared_ptr<const SkeletonData>& data, const char* skin) {
    Skeleton skeleton(data);
    // ASSERT macros need a void function, hence EXPECT here. After an unknown skin the skeleton
    // keeps the one it had, so a list is still built and returned.
    EXPECT_TRUE(skeleton.SetSkin(skin)) << data->Source << " skin " << skin;
    skeleton.UpdateWorldTransform();
    DrawList list;
    skeleton.BuildDrawList(list);
    return list;
}

TEST(ContentSkeletons, EveryPerformerLoadsWithoutWarningsAndHasItsSkinsAndDances) {
    for (const char* category : kCategories) {
        // Must exist before Load so that it catches the loader's messages, and is made anew per
        // category so that the counts belong to one file.
        LogCapture log;
        const auto data = Load(category);
        ASSERT_TRUE(data);
        // Unknown keys are only warnings to the loader, but in shipped content they are typos.
        EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << category;
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << category;
        for (const char* skin : kSkins) EXPECT_NE(data->FindSkin(skin), nullptr) << category << " skin " << skin;
        const Animation* idle = data->FindAnimation("Idle");
        ASSERT_NE(idle, nullptr) << category;
        EXPECT_GT(idle->Duration, 0.5f) << category;
        for (const char* dance : kDances) {
            const Animation* a = data->FindAnimation(dance);
            ASSERT_NE(a, nullptr) << category << " " << dance;
            // The stage restarts the dance on every loop of the beat: whole seconds keep it in step.
            EXPECT_TRUE(std::abs(a->Duration - 1) < 1e-4f || std::abs(a->Duration - 2) < 1e-4f)
                << category << " " << dance << " lasts " << a->Duration << " s";
        }
    }
}

TEST(ContentSkeletons, EveryAnimationEndsInTheSamePoseItStarts) {
    for (const char* category : kCategories) {
        const auto data = Load(category);
        ASSERT_TRUE(data);
        for (const char* name : {"Idle", "Sound_1", "Sound_2"}) {
            const Animation* a = data->FindAnimation(name);
            ASSERT_NE(a, nullptr);
            // Relies on BonesAt not looping: a looping animation would wrap to its start at
            // Duration, and the pose would be compared with itself.
            EXPECT_LT(LargestGap(BonesAt(data, name, 0), BonesAt(data, name, a->Duration)), 0.01f)
                << category << " " << name << " jumps at its loop point";
        }
    }
}

TEST(ContentSkeletons, DancesMoveVisiblyAndDifferFromEachOther) {
    constexpr float kVisible = 8;  // skeleton units: pixels on the 1080-wide canvas at scale 1
    constexpr int kSamples = 16;
    for (const char* category : kCategories) {
        const auto data = Load(category);
        ASSERT_TRUE(data);
        const auto setup = BonesAt(data, "", 0);
        float moved1 = 0, moved2 = 0, apart = 0, idleMoved = 0;
        for (int i = 0; i < kSamples; ++i) {
            // Samples lie 0.125 s apart, from 0 to 1.875.
            const float t = 2.0f * float(i) / kSamples;  // both dances loop within two seconds
            // The wrap has to be done here because BonesAt does not loop: at t = 1.25 a one-second
            // dance is posed at 0.25 instead of past its end.
            const auto s1 = BonesAt(data, "Sound_1", std::fmod(t, data->FindAnimation("Sound_1")->Duration));
            const auto s2 = BonesAt(data, "Sound_2", std::fmod(t, data->FindAnimation("Sound_2")->Duration));
            moved1 = std::max(moved1, LargestGap(s1, setup));
            moved2 = std::max(moved2, LargestGap(s2, setup));
            // Compares both dances at the same moment, so a difference in timing counts as well as
            // one in shape.
            apart = std::max(apart, LargestGap(s1, s2));
            idleMoved = std::max(idleMoved, LargestGap(BonesAt(data, "Idle", t), setup));
        }
        EXPECT_GT(moved1, kVisible) << category << " Sound_1 hardly moves";
        EXPECT_GT(moved2, kVisible) << category << " Sound_2 hardly moves";
        EXPECT_GT(apart, kVisible) << category << " Sound_1 and Sound_2 look alike";
        // Waiting is calm next to dancing.
        EXPECT_LT(idleMoved, std::min(moved1, moved2)) << category;
    }
}

TEST(ContentSkeletons, SkinsRecolourTheSameShapes) {
    for (const char* category : kCategories) {
        const auto data = Load(category);
        ASSERT_TRUE(data);
        const DrawList base = SetupDrawList(data, "default");
        ASSERT_FALSE(base.Items.empty()) << category;
        for (const char* skin : kSkins) {
            const DrawList look = SetupDrawList(data, skin);
            // Has to stop the test on a mismatch, since the loop below pairs items of both lists
            // by index.
            ASSERT_EQ(look.Items.size(), base.Items.size()) << category << " " << skin;
            // Exact float equality is fair here: both lists come from the same setup pose through
            // the same arithmetic, so any difference means the skin changed a shape.
            EXPECT_EQ(look.Vertices, base.Vertices) << category << " " << skin;
            size_t recoloured = 0;
            for (size_t i = 0; i < look.Items.size(); ++i) {
                const Color a = look.Items[i].Color, b = base.Items[i].Color;
                // Alpha is left out, so an item whose opacity alone changes does not count as
                // recoloured.
                if (a.r != b.r || a.g != b.g || a.b != b.b) ++recoloured;
            }
            // The default skin is compared with a second build of itself, which shows that the
            // count stays at 0 when nothing differs.
            if (std::string(skin) == "default")
                EXPECT_EQ(recoloured, 0u);
            else
                EXPECT_GE(recoloured, 4u) << category << " " << skin << " changes too little to tell the theme";
        }
    }
}

TEST(ContentSkeletons, FiguresStandOnTheOriginInsideTheirStillPictures) {
    // The stills (sprites/performer/*.svg, 220 x 360) put the skeleton origin at
    // their bottom centre at one unit per pixel: the setup pose must fit them.
    for (const char* category : kCategories) {
        const auto data = Load(category);
        ASSERT_TRUE(data);
        const DrawList list = SetupDrawList(data, "default");
        // Each bound starts beyond any real coordinate, so the first vertex replaces it. With no
        // vertices minY would stay at 1e9 and fail the floor check below.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const Vec2& v : list.Vertices) {
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
        }
        // Y grows upwards from the floor at 0: the lowest vertex may sink 2 units below it or
        // hover up to 12 above.
        EXPECT_GE(minY, -2.0f) << category;
        EXPECT_LE(minY, 12.0f) << category << " floats above the floor";
        // The origin is at the middle of the 220-wide still, which leaves 110 units to each side.
        EXPECT_GE(minX, -110.0f) << category;
        EXPECT_LE(maxX, 110.0f) << category;
        EXPECT_GT(maxY, 220.0f) << category << " is too small next to the others";
        EXPECT_LE(maxY, 360.0f) << category;
    }
}

}  // namespace
