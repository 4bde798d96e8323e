/*
 * Checks how relative names turn into files under a process-wide content root, and under a
 * separate packs root when one is set. The fixture builds a small temporary content folder for
 * each test, installs it as the root and puts the former root back afterwards, because that
 * setting outlives a single test. Refused names and failed reads come back as an empty optional,
 * so the tests also capture the log to see that the cause was reported.
 */
#include "engine/core/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>


#include "engine/core/Log.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace {
namespace fs = std::filesystem;
namespace Resources = engine::Resources;

// Members are built before SetUp and destroyed after TearDown, so the temporary folder exists for
// as long as it is the content root. Remembering the former root keeps one test's folder from
// leaking into the next.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot = Resources::ContentRoot();
        // The explicit length of 8 counts five letters, the NUL, 0xff and the newline. Without it
        // the string would end at the NUL and the binary content would go untested.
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
    // Path tidies "." parts, doubled slashes and a trailing slash. It does not need the file to
    // exist: music/new.ogg is never written, yet it still gets a path.
    for (const Case c : std::vector<Case>{{"catalogue.json", "catalogue.json"},
                                          {"music/loop.txt", "music/loop.txt"},
                                          {"./music//loop.txt", "music/loop.txt"},
                                          {"music/./new.ogg", "music/new.ogg"},
                                          {"music/", "music"}}) {
        EXPECT_EQ(Resources::Path(c.relative), (root / c.expected).string()) << c.relative;
    }
}

// An installed game keeps its rendered loops as FLAC copies; the catalogue still names the WAVs.
TEST_F(ResourcesTest, AWavThatIsNotThereIsFoundAsItsFlacCopy) {
    // Three states are set up: bass has only the FLAC, kick has both files, and snare has neither.
    root.Write("music/mine/bass_v1.flac", "fLaC");
    root.Write("music/mine/kick_v1.wav", "RIFF");
    root.Write("music/mine/kick_v1.flac", "fLaC");
    EXPECT_EQ(Resources::Path("music/mine/bass_v1.wav"), (root / "music/mine/bass_v1.flac").string());
    EXPECT_TRUE(Resources::Exists("music/mine/bass_v1.wav"));
    // The WAV itself wins where it is there; nothing but a .wav has a copy.
    EXPECT_EQ(Resources::Path("music/mine/kick_v1.wav"), (root / "music/mine/kick_v1.wav").string());
    EXPECT_FALSE(Resources::Exists("music/mine/bass_v1.ogg"));
    EXPECT_FALSE(Resources::Exists("music/mine/snare_v1.wav"));
    // With neither file present, Path falls back to the WAV name that was asked for, not the FLAC
    // one.
    EXPECT_EQ(Resources::Path("music/mine/snare_v1.wav"), (root / "music/mine/snare_v1.wav").string());
}

TEST_F(ResourcesTest, PathsThatLeaveTheRootAreRefused) {
    // A ".." part is refused even where the result would stay inside: "a/../b" would come to "b".
    // Names that come to the root itself, such as "." and "music/..", are refused too.
    for (const char* bad : {"", "/etc/passwd", "../secret", "music/../../secret", "music/..", "..", ".", "./",
                            "a/../b"}) {
        // A fresh capture for each name makes the count of one belong to that name's Path call
        // alone, so it is checked before ReadText and Exists run.
        engine::LogCapture log;
        EXPECT_EQ(Resources::Path(bad), std::nullopt) << bad;
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u) << bad;
        EXPECT_TRUE(log.Contains("\"" + std::string(bad) + "\"")) << log.Lines()[0].text;
        EXPECT_EQ(Resources::ReadText(bad), std::nullopt);
        EXPECT_FALSE(Resources::Exists(bad));
    }
    engine::LogCapture log;
    // The length of 3 carries the NUL into the name; a plain C string would end after "a" and be
    // an ordinary name.
    EXPECT_EQ(Resources::Path(std::string_view("a\0b", 3)), std::nullopt);
}

// "packs/NAME/..." names a file of pack NAME under the packs root; a link may point within its
// pack, never out of it (to another pack, the content folder or anywhere else).
TEST_F(ResourcesTest, PackPathsStayInsideTheirPack) {
    kit::TempDir packs{"packs"};
    packs.Write("one/music/loop.wav", "loop");
    packs.Write("two/music/other.wav", "other");
    fs::create_directories(packs / "one/links");
    fs::create_symlink(packs / "one/music/loop.wav", packs / "one/links/inside.wav");
    // The next three links leave pack one by different ways: to a file of another pack, to the
    // content folder, and through a linked folder in the middle of a path.
    fs::create_symlink(packs / "two/music/other.wav", packs / "one/links/otherpack.wav");
    fs::create_symlink(root / "catalogue.json", packs / "one/links/content.json");
    fs::create_symlink(packs / "two", packs / "one/links/folder");
    Resources::SetPacksRoot(packs.string());
    EXPECT_EQ(Resources::Path("packs/one/music/loop.wav"), (packs / "one/music/loop.wav").string());
    EXPECT_TRUE(Resources::Exists("packs/one/links/inside.wav"));
    EXPECT_EQ(Resources::ReadText("packs/one/links/inside.wav"), "loop");
    EXPECT_EQ(Resources::PackOf("packs/one/music/loop.wav"), "one");
    EXPECT_EQ(Resources::PackOf("music/loop.txt"), "");
    // Staying under the packs root is not enough, as "packs/one/../two" shows, and a bare pack
    // name without a file inside it is refused as well.
    for (const char* bad : {"packs/one/links/otherpack.wav", "packs/one/links/content.json",
                            "packs/one/links/folder/music/other.wav", "packs/one/../two/music/other.wav", "packs/one"}) {
        engine::LogCapture log;
        EXPECT_EQ(Resources::Path(bad), std::nullopt) << bad;
        EXPECT_FALSE(Resources::Exists(bad)) << bad;
        EXPECT_TRUE(log.Contains(bad)) << bad;
    }
    // The fixture restores only the content root, so the packs root must be emptied here or later
    // tests would inherit it.
    Resources::SetPacksRoot("");
    EXPECT_EQ(Resources::Path("packs/one/music/loop.wav"), (root / "packs/one/music/loop.wav").string())
        << "with no packs root the name is the content folder's";
}

TEST_F(ResourcesTest, ReadTextGivesTheWholeFile) {
    engine::LogCapture log;
    EXPECT_EQ(Resources::ReadText("music/loop.txt"), std::string("bytes\0\xff\n", 8));
    EXPECT_EQ(Resources::ReadText("catalogue.json"), "{}");
    EXPECT_TRUE(Resources::Exists("catalogue.json"));
    EXPECT_FALSE(Resources::Exists("music"));
    EXPECT_FALSE(Resources::Exists("missing.json"));
    // Asking Exists about a folder or a missing file is an ordinary question and logs nothing,
    // unlike ReadText on the same names.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ResourcesTest, MissingOrFolderIsAnErrorNamingTheFile) {
    // The error carries the full path under the root, not just the relative name that was passed
    // in.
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
    // A refused root leaves the one before it in force.
    EXPECT_EQ(Resources::ContentRoot(), root.string());
    EXPECT_TRUE(Resources::SetContentRoot((root / "music").string() + "/"));
    EXPECT_EQ(Resources::ReadText("loop.txt"), std::string("bytes\0\xff\n", 8));
}

}  // namespace
