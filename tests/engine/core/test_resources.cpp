#include "engine/core/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>


#include "engine/core/Log.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace {
namespace fs = std::filesystem;
namespace Resources = engine::Resources;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot = Resources::ContentRoot();
        root.Write("music/loop.txt", std::string("bytes\0\xff\n", 8));
        root.Write("catalogue.json", "{}");
        ASSERT_TRUE(Resources::SetContentRoot(root.string()));
    }
    void TearDown() override { Resources::SetContentRoot(previousRoot); }
    kit::QuietLog quiet;
    kit::TempDir root{"content"};
    std::string previousRoot;
};

TEST_F(ResourcesTest, PathsInsideTheRoot) {
    struct Case {
        const char* relative;
        const char* expected;
    };
    for (const Case c : std::vector<Case>{{"catalogue.json", "catalogue.json"},
                                          {"music/loop.txt", "music/loop.txt"},
                                          {"./music//loop.txt", "music/loop.txt"},
                                          {"music/./new.ogg", "music/new.ogg"},
                                          {"music/", "music"}}) {
        EXPECT_EQ(Resources::Path(c.relative), (root / c.expected).string()) << c.relative;
    }
}

TEST_F(ResourcesTest, PathsThatLeaveTheRootAreRefused) {
    for (const char* bad : {"", "/etc/passwd", "../secret", "music/../../secret", "music/..", "..", ".", "./",
                            "a/../b"}) {
        engine::LogCapture log;
        EXPECT_EQ(Resources::Path(bad), std::nullopt) << bad;
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u) << bad;
        EXPECT_TRUE(log.Contains("\"" + std::string(bad) + "\"")) << log.Lines()[0].text;
        EXPECT_EQ(Resources::ReadText(bad), std::nullopt);
        EXPECT_FALSE(Resources::Exists(bad));
    }
    engine::LogCapture log;
    EXPECT_EQ(Resources::Path(std::string_view("a\0b", 3)), std::nullopt);
}

TEST_F(ResourcesTest, ReadTextGivesTheWholeFile) {
    engine::LogCapture log;
    EXPECT_EQ(Resources::ReadText("music/loop.txt"), std::string("bytes\0\xff\n", 8));
    EXPECT_EQ(Resources::ReadText("catalogue.json"), "{}");
    EXPECT_TRUE(Resources::Exists("catalogue.json"));
    EXPECT_FALSE(Resources::Exists("music"));
    EXPECT_FALSE(Resources::Exists("missing.json"));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ResourcesTest, MissingOrFolderIsAnErrorNamingTheFile) {
    for (const char* name : {"missing.json", "music"}) {
        engine::LogCapture log;
        EXPECT_EQ(Resources::ReadText(name), std::nullopt);
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains((root / name).string())) << log.Lines()[0].text;
    }
}

TEST_F(ResourcesTest, ContentRootMustBeAFolder) {
    engine::LogCapture log;
    EXPECT_FALSE(Resources::SetContentRoot((root / "catalogue.json").string()));
    EXPECT_FALSE(Resources::SetContentRoot((root / "nowhere").string()));
    EXPECT_FALSE(Resources::SetContentRoot(""));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 3u);
    EXPECT_EQ(Resources::ContentRoot(), root.string());
    EXPECT_TRUE(Resources::SetContentRoot((root / "music").string() + "/"));
    EXPECT_EQ(Resources::ReadText("loop.txt"), std::string("bytes\0\xff\n", 8));
}

}  // namespace
