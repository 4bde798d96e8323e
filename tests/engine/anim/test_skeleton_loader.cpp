/*
 * Tests the skeleton loader, from JSON text and from files, by comparing the loaded data with
 * known values. A failed load must return null and log an error that starts with the source name,
 * so the tests set up a LogCapture before the load whose messages they check. Misspelled or extra
 * keys only warn and the document still loads. The last test takes a real content file through the
 * whole runtime path: loaded data, an AnimationState posing a Skeleton, world transforms, then a
 * draw list for each skin.
 */
#include "engine/anim/SkeletonLoader.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "engine/anim/AnimationState.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Log.h"
#include "tests/engine/anim/AnimFixtures.h"
#include "tests/kit/TempDir.h"

namespace {
using namespace engine;

TEST(SkeletonLoaderTest, ReadsBonesSlotsSkinsAndAttachments) {
    // The numbers expected below mirror the text of kFigure in the fixtures header, so the two
    // must change together. The second argument is the source name the data keeps.
    auto data = anim_test::Load(anim_test::kFigure, "figure.json");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Source, "figure.json");
    ASSERT_EQ(data->Bones.size(), 3u);
    // Parents are indices into Bones, with -1 for the root. Bone 2 hangs from bone 1, so this is a
    // chain and not two children of the root.
    EXPECT_EQ(data->Bones[0].Parent, -1);
    EXPECT_EQ(data->Bones[2].Parent, 1);
    // The two scales differ, as do X and Y, so a loader that swapped the axes would fail here.
    const BonePose& arm = data->Bones[1].Setup;
    EXPECT_FLOAT_EQ(arm.X, 10);
    EXPECT_FLOAT_EQ(arm.Y, 0);
    EXPECT_FLOAT_EQ(arm.Rotation, 90);
    EXPECT_FLOAT_EQ(arm.ScaleX, 2);
    EXPECT_FLOAT_EQ(arm.ScaleY, 3);

    ASSERT_EQ(data->Slots.size(), 3u);
    EXPECT_EQ(data->Slots[1].Bone, 2);
    const Color body = data->Slots[0].Setup.Color;
    EXPECT_FLOAT_EQ(body.r, 1);
    EXPECT_FLOAT_EQ(body.g, 0);
    // 128 of 255 is about 0.50196. The tolerance of 1e-6 is tight enough to tell it from a plain
    // 0.5 or from a neighbouring 8-bit step.
    EXPECT_NEAR(body.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(data->Slots[2].Setup.Attachment, -1);  // no attachment named: shows nothing

    ASSERT_EQ(data->Skins.size(), 2u);
    EXPECT_EQ(data->Skins[0].Name, "default");
    ASSERT_NE(data->FindSkin("blue"), nullptr);

    // A null skin stands for no skin chosen, and the attachment must still be found. The 1 is the
    // slot's index.
    const Attachment* mitt = data->ResolveAttachment(nullptr, 1, data->FindAttachmentName("mitt"));
    ASSERT_NE(mitt, nullptr);
    EXPECT_EQ(mitt->Kind, AttachmentKind::Sprite);
    EXPECT_EQ(mitt->SpritePath, "sprites/mitt.svg");
    // Corners TL, TR, BR, BL around the offset (1, 0).
    const std::vector<Vec2> corners{{-1, 1}, {3, 1}, {3, -1}, {-1, -1}};
    // The vectors compare element by element and exactly, so both the values and the corner order
    // count. The corners reach 2 to each side of the offset's x and 1 above and below its y, a 4
    // by 2 sprite.
    EXPECT_EQ(mitt->Vertices, corners);

    const Attachment* box = data->ResolveAttachment(nullptr, 0, data->FindAttachmentName("box"));
    ASSERT_NE(box, nullptr);
    // Triangles holds corner indices, three to a triangle, so six of them make the two triangles
    // of a four-cornered outline.
    EXPECT_EQ(box->Triangles.size(), 6u);
}

TEST(SkeletonLoaderTest, DurationIsTheLastKeyOfAnyTimeline) {
    auto data = anim_test::Load(anim_test::kMover);
    ASSERT_TRUE(data);
    // Static must load with a duration of 0; a length of zero is a valid result and not an error.
    const std::pair<const char*, float> cases[] = {{"Keys", 1}, {"Ramp2", 2}, {"Short", 0.25f}, {"Static", 0}};
    for (const auto& [name, duration] : cases) {
        const Animation* a = data->FindAnimation(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FLOAT_EQ(a->Duration, duration) << name;
    }
}

// Each broken document must fail with an error naming the file and the problem.
TEST(SkeletonLoaderTest, RejectsBrokenDocumentsWithAClearMessage) {
    struct Case {
        const char* what;
        std::string json;
        // Matched as a substring of the logged line, so a case may quote just the part that
        // matters.
        const char* message;
    };
    // These fragments are object members without the outer braces; a case adds "{", commas and its
    // own ending. They depend on each other: okSlots names the bone root and an attachment that
    // okSkin, or the case's own skin, defines for slot s. Leaving one out could bring up a
    // different error than the one under test.
    const std::string okBones = R"("bones": [{"name": "root"}])";
    const std::string okSkin = R"("skins": {"default": {"s": {"a": {"type": "polygon", "vertices": [[0,0],[1,0],[0,1]]}}}})";
    const std::string okSlots = R"("slots": [{"name": "s", "bone": "root", "attachment": "a"}])";
    // The two large numbers fail at different stages. 1e400 does not fit a double, so the JSON
    // itself is refused. 1e300 fits a double but passes the float limit of about 3.4e38, so it is
    // refused later, when the bone and key can be named.
    const Case cases[] = {
        {"bad JSON", R"({"bones": [)", "not valid JSON"},
        {"number beyond double", R"({"bones": [{"name": "root", "x": 1e400}]})", "not valid JSON"},
        {"number beyond float", R"({"bones": [{"name": "root", "x": 1e300}]})", "bone 'root': 'x' is out of range"},
        {"not an object", "[1, 2]", "the top level must be a JSON object"},
        {"no bones", R"({"bones": []})", "no bones"},
        {"missing parent", R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "torso"}]})",
         "bone 'arm': parent bone 'torso' does not exist"},
        {"parent after child", R"({"bones": [{"name": "root"}, {"name": "hand", "parent": "arm"}, {"name": "arm", "parent": "root"}]})",
         "bone 'hand': parent bone 'arm' must be listed before its children"},
        {"bone twice", R"({"bones": [{"name": "root"}, {"name": "root"}]})", "bone 'root': defined twice"},
        {"bone without name", R"({"bones": [{"x": 1}]})", "bone 0: missing 'name'"},
        {"number of wrong type", R"({"bones": [{"name": "root", "rotation": "90"}]})", "bone 'root': 'rotation' must be a number"},
        {"unknown bone in slot", "{" + okBones + R"(, "slots": [{"name": "s", "bone": "nope"}]})", "slot 's': unknown bone 'nope'"},
        {"bad colour", "{" + okBones + R"(, "slots": [{"name": "s", "bone": "root", "color": "red"}]})",
         "slot 's': 'color' must be a colour"},
        {"slot attachment in no skin", "{" + okBones + R"(, "slots": [{"name": "s", "bone": "root", "attachment": "x"}]})",
         "slot 's': no skin has an attachment 'x' for slot 's'"},
        {"unknown slot in skin", "{" + okBones + R"(, "skins": {"red": {"nope": {}}}})", "skin 'red': unknown slot 'nope'"},
        {"unknown attachment type", "{" + okBones + "," + okSlots + R"(, "skins": {"default": {"s": {"a": {"type": "mesh"}}}}})",
         "attachment 'a': unknown type 'mesh'"},
        {"too few vertices", "{" + okBones + "," + okSlots + R"(, "skins": {"default": {"s": {"a": {"type": "polygon", "vertices": [[0,0],[1,1]]}}}}})",
         "a polygon needs \"vertices\""},
        {"crossing edges", "{" + okBones + "," + okSlots + R"(, "skins": {"default": {"s": {"a": {"type": "polygon", "vertices": [[0,0],[2,2],[2,0],[0,2]]}}}}})",
         "do not outline a simple polygon"},
        {"sprite without size", "{" + okBones + "," + okSlots + R"(, "skins": {"default": {"s": {"a": {"type": "sprite", "path": "p.svg"}}}}})",
         "attachment 'a': missing 'width'"},
        {"unknown bone in animation", "{" + okBones + "," + okSlots + "," + okSkin + R"(, "animations": {"Idle": {"bones": {"leg": {}}}}})",
         "animation 'Idle': unknown bone 'leg'"},
        {"keys out of order", "{" + okBones + "," + okSlots + "," + okSkin +
             R"(, "animations": {"Idle": {"bones": {"root": {"rotate": [{"time": 1, "angle": 0}, {"time": 0.5, "angle": 1}]}}}}})",
         "animation 'Idle', bone 'root', rotate key 1: keys must be in time order"},
        {"negative time", "{" + okBones + "," + okSlots + "," + okSkin +
             R"(, "animations": {"Idle": {"bones": {"root": {"translate": [{"time": -1}]}}}}})",
         "'time' must not be negative"},
        {"timeline without keys", "{" + okBones + "," + okSlots + "," + okSkin +
             R"(, "animations": {"Idle": {"bones": {"root": {"scale": []}}}}})",
         "animation 'Idle', bone 'root', scale: has no keys"},
        {"rotate key without angle", "{" + okBones + "," + okSlots + "," + okSkin +
             R"(, "animations": {"Idle": {"bones": {"root": {"rotate": [{"time": 0}]}}}}})",
         "rotate key 0: missing 'angle'"},
        {"attachment key naming nothing", "{" + okBones + "," + okSlots + "," + okSkin +
             R"(, "animations": {"Idle": {"slots": {"s": {"attachment": [{"time": 0, "name": "zz"}]}}}}})",
         "no skin has an attachment 'zz' for slot 's'"},
        {"unknown slot in animation", "{" + okBones + "," + okSlots + "," + okSkin +
             R"(, "animations": {"Idle": {"slots": {"q": {}}}}})",
         "animation 'Idle': unknown slot 'q'"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the count below from including errors of earlier
        // cases.
        LogCapture log;
        EXPECT_EQ(LoadSkeletonDataFromText(c.json, "broken.json"), nullptr) << c.what;
        // Exactly one error means loading stops at the first problem instead of reporting its
        // consequences too. The assertion also guarantees that back() has a line to return.
        ASSERT_EQ(log.Count(LogLevel::Error), 1u) << c.what;
        const std::string& line = log.Lines().back().text;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(line.rfind("broken.json: ", 0), 0u) << c.what << ": " << line;
        EXPECT_NE(line.find(c.message), std::string::npos) << c.what << ": " << line;
    }
}

TEST(SkeletonLoaderTest, UnknownKeysWarnButLoad) {
    LogCapture log;
    auto data = LoadSkeletonDataFromText(R"({"bones": [{"name": "root", "rotaton": 5}], "extra": 1})", "typo.json");
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(log.Contains("typo.json: bone 'root': unknown key 'rotaton' ignored"));
    EXPECT_TRUE(log.Contains("typo.json: the top level: unknown key 'extra' ignored"));
    // The misspelled key's 5 must not reach the pose; Rotation keeps its default of 0.
    EXPECT_FLOAT_EQ(data->Bones[0].Setup.Rotation, 0);
}

TEST(SkeletonLoaderTest, FileErrorsNameTheFile) {
    const kit::TempDir dir{"anim-loader"};
    const std::string good = dir.File("good.json"), bad = dir.File("bad.json");
    kit::WriteFile(good, anim_test::kFigure);
    kit::WriteFile(bad, "{ nope");

    LogCapture log;
    auto data = LoadSkeletonData(good);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Source, good);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    const std::string missing = (dir / "missing.json").string();
    // The directory case matters because the path exists: it must still be reported as no skeleton
    // file, not as bad JSON.
    const std::pair<std::string, const char*> cases[] = {
        {missing, "no such skeleton file"}, {dir.string(), "no such skeleton file"}, {bad, "not valid JSON"}};
    for (const auto& [path, message] : cases) {
        log.Clear();
        EXPECT_EQ(LoadSkeletonData(path), nullptr) << path;
        EXPECT_TRUE(log.Contains(path + ": " + message)) << path;
    }
}

// The sample figure the sandbox shows: it must load, carry its skins, and its
// three dances must look different from each other.
TEST(SkeletonLoaderTest, DancerContentLoadsAndItsDancesDiffer) {
    LogCapture log;
    auto data = LoadSkeletonData(std::string(QUIV_SOURCE_DIR) + "/content/skeletons/dancer.json");
    ASSERT_NE(data, nullptr);
    // Warnings count as well, so a misspelled key in the content file fails this test.
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
    EXPECT_GE(data->Skins.size(), 2u);

    const char* names[] = {"Idle", "Sound_1", "Sound_2"};
    std::vector<std::vector<Vec2>> tracks;  // world positions of every bone, sampled over a second
    for (const char* name : names) {
        const Animation* a = data->FindAnimation(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_GE(a->Duration, 1.0f) << name;
        EXPECT_LE(a->Duration, 2.0f) << name;
        // Each dance gets its own skeleton and state, so no pose or playback time carries over
        // from the one before.
        Skeleton skeleton(data);
        AnimationState state(data);
        state.SetAnimation(0, name, true);
        std::vector<Vec2> samples;
        // Eight steps of 0.125 cover one second, sampled at 0.125, 0.25 and so on up to 1.0. With
        // durations limited to 1 to 2 seconds, that is at least half of each dance.
        for (int i = 0; i < 8; ++i) {
            // The order matters: Update advances the time, Apply writes the pose for that time
            // into the skeleton, and UpdateWorldTransform derives from it the world positions read
            // below. Reading them earlier would sample the previous step.
            state.Update(0.125f);
            state.Apply(skeleton);
            skeleton.UpdateWorldTransform();
            for (const auto& bone : skeleton.Bones()) samples.push_back({bone.World.X, bone.World.Y});
        }
        tracks.push_back(samples);
    }
    // Averages the gap between samples with the same index, which are the same bone at the same
    // moment because the tracks are filled in the same order. Gaps of 2 and 6 give 4. Both tracks
    // must have the same length and not be empty.
    auto distance = [](const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
        float sum = 0;
        for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]).Length();
        return sum / float(a.size());
    };
    EXPECT_GT(distance(tracks[0], tracks[1]), 3.0f);  // average bone travel apart, in skeleton units
    EXPECT_GT(distance(tracks[0], tracks[2]), 3.0f);
    EXPECT_GT(distance(tracks[1], tracks[2]), 3.0f);

    Skeleton skeleton(data);
    for (const Skin& skin : data->Skins) {
        EXPECT_TRUE(skeleton.SetSkin(skin.Name));
        // A new list for each skin keeps the item counts apart.
        DrawList list;
        skeleton.BuildDrawList(list);
        EXPECT_EQ(list.Items.size(), data->Slots.size()) << skin.Name;  // every slot shows something
    }
}

}  // namespace
