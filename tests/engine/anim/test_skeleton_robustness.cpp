// Damaged skeleton files: each is refused with an error naming the file, or
// loads into a skeleton whose indices and numbers are all usable.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/anim/SkeletonLoader.h"
#include "engine/core/Log.h"
#include "tests/engine/anim/AnimFixtures.h"
#include "tests/kit/Damaged.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace {

// What an accepted skeleton promises the player: every index in range, every number finite.
void ExpectUsable(const engine::SkeletonData& d, const std::string& what) {
    // A failed ASSERT leaves only this function, so the sweep goes on with its next case.
    ASSERT_FALSE(d.Bones.empty()) << what;
    for (size_t i = 0; i < d.Bones.size(); ++i) {
        const auto& b = d.Bones[i];
        // Parents must come before their children, which rules out cycles and lets one forward
        // pass compute world transforms. Bone 2 may have parent -1 (none), 0 or 1; bone 0 can only
        // have -1.
        EXPECT_TRUE(b.Parent >= -1 && b.Parent < int(i)) << what;
        for (float v : {b.Setup.X, b.Setup.Y, b.Setup.Rotation, b.Setup.ScaleX, b.Setup.ScaleY})
            EXPECT_TRUE(std::isfinite(v)) << what;
    }
    for (const auto& s : d.Slots) {
        EXPECT_TRUE(s.Bone >= 0 && s.Bone < int(d.Bones.size())) << what;
        // -1 is valid and stands for a slot that shows nothing.
        EXPECT_TRUE(s.Setup.Attachment >= -1 && s.Setup.Attachment < int(d.AttachmentNames.size())) << what;
    }
    ASSERT_FALSE(d.Skins.empty()) << what;
    for (const auto& skin : d.Skins) {
        // Every skin needs one entry list per slot, even an empty one, so that a slot index can be
        // used directly on skin.Slots.
        ASSERT_EQ(skin.Slots.size(), d.Slots.size()) << what;
        for (const auto& entries : skin.Slots)
            for (const auto& e : entries) {
                EXPECT_TRUE(e.Name >= 0 && e.Name < int(d.AttachmentNames.size())) << what;
                const auto& a = e.Attachment;
                EXPECT_EQ(a.Triangles.size() % 3, 0u) << what;
                // Together with the index check below this also rules out an attachment without
                // vertices, as no index is less than 0.
                EXPECT_FALSE(a.Triangles.empty()) << what;
                for (uint16_t t : a.Triangles) EXPECT_LT(t, a.Vertices.size()) << what;
                for (const auto& v : a.Vertices) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << what;
            }
    }
    for (const auto& anim : d.Animations) {
        EXPECT_TRUE(std::isfinite(anim.Duration) && anim.Duration >= 0) << what;
        for (const auto& tl : anim.Timelines) {
            // Guarantees a first and a last key to anyone who samples the timeline.
            ASSERT_FALSE(tl.Keys.empty()) << what;
            EXPECT_GE(tl.Target, 0) << what;
            for (size_t k = 0; k < tl.Keys.size(); ++k) {
                EXPECT_TRUE(std::isfinite(tl.Keys[k].Time) && tl.Keys[k].Time >= 0) << what;
                // The first key has no predecessor. Equal times are accepted; only a step
                // backwards fails.
                if (k) {
                    EXPECT_GE(tl.Keys[k].Time, tl.Keys[k - 1].Time) << what;
                }
                for (float v : tl.Keys[k].Value) EXPECT_TRUE(std::isfinite(v)) << what;
                // The cast keeps the comparison signed: next to an unsigned size, an index of -1
                // would turn into a huge number and fail.
                EXPECT_LT(tl.Keys[k].Attachment, int(d.AttachmentNames.size())) << what;
            }
        }
    }
}

void Sweep(const std::vector<robust::Damaged>& cases) {
    robust::Sweep(cases, [](const robust::Damaged& c, robust::Tally& tally) {
        // One capture per case, so the error counts below belong to this text alone.
        engine::LogCapture log;
        const auto data = engine::LoadSkeletonDataFromText(c.text, "damaged.json");
        tally.Count(data != nullptr);
        if (data) {
            ExpectUsable(*data, c.what);
            // Warnings are allowed on a file that loads; an error is not, since that is how a
            // refusal is reported.
            EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
            return;
        }
        // Exactly one error per refusal. The assert also protects the back() call below, which
        // needs at least one line.
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u);
        // rfind with position 0 can match only at the very start, so a result of 0 means the
        // message begins with the file name.
        EXPECT_EQ(log.Lines().back().text.rfind("damaged.json: ", 0), 0u) << log.Lines().back().text;
    });
}

class SkeletonRobustnessTest : public ::testing::Test {
protected:
    kit::QuietLog quiet;
};

TEST_F(SkeletonRobustnessTest, DamagedTextIsRefusedByNameOrLoadsUsable) {
    Sweep(robust::DamagedTexts(anim_test::kFigure, 11));
    Sweep(robust::DamagedTexts(anim_test::kMover, 12));
}

TEST_F(SkeletonRobustnessTest, DamagedMembersAreRefusedByNameOrLoadUsable) {
    // Damage is applied to the parsed document here, whereas the test above damages the raw text.
    Sweep(robust::DamagedJson(robust::Json::parse(anim_test::kFigure), 13));
    Sweep(robust::DamagedJson(robust::Json::parse(anim_test::kMover), 14));
}

TEST_F(SkeletonRobustnessTest, AFileThatIsNotASkeletonIsRefusedByItsPath) {
    const kit::TempDir dir{"skeleton-robust"};
    // The contents are std::string because the binary case holds NUL bytes: its explicit length of
    // 11 keeps the three at the end, where a plain C string would stop after 8.
    const std::pair<const char*, std::string> cases[] = {
        {"empty.json", ""},
        {"deep.json", robust::DeepText()},
        {"binary.json", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)},
        {"folder.json", ""},  // a folder, not a file
    };
    for (const auto& [name, text] : cases) {
        const auto path = dir / name;
        // The name decides this case: a directory is created in the file's place and the text is
        // not used.
        if (std::string(name) == "folder.json") std::filesystem::create_directories(path);
        else kit::WriteFile(path, text);
        engine::LogCapture log;
        EXPECT_EQ(engine::LoadSkeletonData(path.string()), nullptr) << name;
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u) << name;
        // The message must start with the path exactly as it was passed to the loader, not just
        // the file name.
        EXPECT_EQ(log.Lines().back().text.rfind(path.string() + ": ", 0), 0u) << log.Lines().back().text;
    }
}

}  // namespace
