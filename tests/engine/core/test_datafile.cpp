// Files in the data folder: written whole by name, and every name that would
// leave the folder refused with a logged error and nothing written anywhere.
#include "engine/core/DataFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace {
namespace fs = std::filesystem;

// Each test gets a data folder with one subfolder, and next to it outside/secret, the file that
// escaping names try to overwrite.
class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "data" / "shots");
        root.Write("outside/secret", "keep");
        engine::SetDataFolder((root / "data").string());
    }
    // The data folder is set through a free function and outlives the fixture, so it is cleared
    // before root goes away.
    void TearDown() override { engine::SetDataFolder(std::nullopt); }
    // A view, not a copy: the string must outlive the span. The literals passed in these tests
    // become temporaries that last until the end of the full expression, so they cover the call.
    static std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }
    kit::QuietLog quiet;
    kit::TempDir root{"datafile"};
};

TEST_F(DataFileTest, WritesByNameInsideTheFolderAndReplacesWhole) {
    EXPECT_TRUE(engine::WriteDataFile("save.bin", Bytes("first, longer")));
    // Shorter than the first text on purpose. Writing over the old bytes without cutting the file
    // would leave "second longer".
    EXPECT_TRUE(engine::WriteDataFile("save.bin", Bytes("second")));
    EXPECT_EQ(kit::ReadFile(root / "data" / "save.bin"), "second");
    EXPECT_TRUE(engine::WriteDataFile("shots/a.bin", Bytes("in a folder")));
    EXPECT_EQ(kit::ReadFile(root / "data" / "shots" / "a.bin"), "in a folder");
    EXPECT_TRUE(engine::WriteDataFile("..dots", Bytes("a name that starts with dots"))) << "only a whole \"..\" part leaves";
    for (const auto& entry : fs::directory_iterator(root / "data"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << "no temporary left behind";
}

TEST_F(DataFileTest, NamesThatWouldLeaveTheFolderAreRefusedAndNothingIsWritten) {
    // One link stands for a folder in the middle of a name, the other for the file at its end, so
    // both positions are covered.
    fs::create_symlink(root / "outside", root / "data" / "away");
    fs::create_symlink(root / "outside" / "secret", root / "data" / "secret");
    fs::create_directories(root / "data" / "folder");
    const std::string absolute = (root / "outside" / "secret").string();
    // Each reason is a piece of the logged error, so a name refused on other grounds fails too.
    // The last name gives its length because a plain literal would end at the NUL and become the
    // valid name "a".
    struct Case { std::string name; const char* reason; } cases[] = {
        {"", "empty"},
        {absolute, "absolute"},
        {"../outside/secret", "\"..\" part"},
        {"shots/../../outside/secret", "\"..\" part"},
        {"./save.bin", "\".\" part"},
        {"shots//a.bin", "empty part"},
        {"shots/", "empty part"},
        {"away/secret", "is a link"},
        {"secret", "is a link"},
        {"missing/a.bin", "folder \"missing\""},
        {"folder", "not a plain file"},
        {std::string("a\0b", 3), "NUL"},
    };
    for (const auto& c : cases) {
        // A new capture for each name, so the single error counted below belongs to that name.
        engine::LogCapture cap;
        EXPECT_FALSE(engine::WriteDataFile(c.name, Bytes("overwritten"))) << c.name;
        ASSERT_EQ(cap.Count(engine::LogLevel::Error), 1u) << c.name;
        EXPECT_NE(cap.Lines()[0].text.find(c.reason), std::string::npos) << cap.Lines()[0].text;
        // Read again after each name. For example, shots/../../outside/secret climbs from shots to
        // data to root and would land on this very file.
        EXPECT_EQ(kit::ReadFile(root / "outside" / "secret"), "keep") << c.name;
    }
    // Replacing the link with a plain file would keep the outside file intact as well, so the
    // check above would not notice it.
    EXPECT_TRUE(fs::is_symlink(root / "data" / "secret")) << "the link itself is left as it was";
    EXPECT_FALSE(fs::exists(root / "data" / "missing"));

    // Without a folder even a good name is refused, with an error of its own.
    engine::SetDataFolder(std::nullopt);
    engine::LogCapture cap;
    EXPECT_FALSE(engine::WriteDataFile("save.bin", Bytes("x")));
    EXPECT_TRUE(cap.Contains("there is no data folder"));
}

}  // namespace
