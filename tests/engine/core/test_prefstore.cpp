/*
 * Checks the preference store by what it leaves on disk: a store loads a folder's prefs.json,
 * takes changes in memory and writes them with Save, and a second store or the raw bytes then show
 * what was kept. Load must come first, since it gives the store its folder and replaces the values
 * it held. The rule behind much of it is that a file's content is not lost: unreadable files are
 * moved aside, files with skipped entries are copied first, and files that cannot be opened are
 * left alone. Child processes stand in for another user, a dead writer and a killed one.
 */
#include "engine/core/PrefStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "tests/kit/Damaged.h"
#include "tests/kit/KillWriter.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace {
namespace fs = std::filesystem;

// Files of the folder whose name starts with `prefix`.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, std::string_view prefix) {
    // Looks only at the folder itself, not below it, and in no fixed order, so callers that
    // compare contents sort them first.
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with(prefix)) found.push_back(e.path());
    return found;
}

// Members are destroyed in reverse order, so `quiet` is still there while `dir` goes away.
class PrefStoreTest : public ::testing::Test {
protected:
    fs::path File() const { return dir / "prefs.json"; }

    kit::QuietLog quiet;  // a forked writer inherits it
    kit::TempDir dir{"prefs"};
};

// Nothing is converted between types: a getter of another type gives the caller's default, just as
// for a missing key. Setting a key with another type replaces both value and type.
TEST_F(PrefStoreTest, KeyHoldsOneValueOfOneType) {
    engine::PrefStore s;
    s.SetInt("i", 7);
    s.SetFloat("f", 2.5f);
    s.SetString("t", "seven");

    EXPECT_EQ(s.GetInt("i"), 7);
    EXPECT_EQ(s.GetFloat("f"), 2.5f);
    EXPECT_EQ(s.GetString("t"), "seven");
    // Another type's getter sees no value.
    EXPECT_EQ(s.GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(s.GetString("i", "none"), "none");
    EXPECT_EQ(s.GetInt("f", -1), -1);
    EXPECT_EQ(s.GetInt("t", -1), -1);
    EXPECT_EQ(s.GetInt("absent", 1), 1);
    EXPECT_EQ(s.GetInt("absent"), 0);
    EXPECT_EQ(s.GetString("absent"), "");

    s.SetString("i", "now text");
    EXPECT_EQ(s.TypeOf("i"), engine::PrefType::Text);
    EXPECT_EQ(s.GetInt("i", -1), -1);

    // The keys come back sorted, not in the order i, f, t in which they were set.
    EXPECT_EQ(s.Keys(), (std::vector<std::string>{"f", "i", "t"}));
    s.DeleteKey("f");
    EXPECT_FALSE(s.HasKey("f"));
    EXPECT_TRUE(s.HasKey("t"));
    s.DeleteAll();
    EXPECT_TRUE(s.Keys().empty());
}

// The first store goes out of scope after saving, so the second can know the values only from the
// file.
TEST_F(PrefStoreTest, ValuesComeBackExactlyWithTheirTypes) {
    // Each value is a likely loss in a text format: 0.1f has no exact decimal, -0.0f can lose its
    // sign, 3.0f can turn into an int, infinity has no JSON number, and the neighbour of 1.0f
    // needs nine significant digits.
    const std::vector<float> floats{1.0f,
                                    0.1f,
                                    -0.0f,
                                    3.0f,
                                    std::numeric_limits<float>::denorm_min(),
                                    std::numeric_limits<float>::max(),
                                    std::numeric_limits<float>::lowest(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::nextafter(1.0f, 2.0f)};
    const std::vector<int> ints{0, -1, 1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    // The text with a NUL is built with its length, 10, because a plain literal would end at the
    // NUL. The last one is JSON itself and must stay a text, not become part of the file's
    // structure.
    const std::vector<std::string> texts{"", "plain", "quote \" backslash \\ newline \n tab \t", "日本語 ünïcode",
                                         std::string("nul\0inside", 10), "controls \x01\x1f\r\b\f\x7f",
                                         "{\"Coin\":5,\"Levels\":[1,2]}"};
    {
        engine::PrefStore s;
        s.Load(dir.string());
        for (size_t i = 0; i < floats.size(); ++i) s.SetFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < ints.size(); ++i) s.SetInt("i" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < texts.size(); ++i) s.SetString("t" + std::to_string(i), texts[i]);
        // NaN is kept out of `floats` because only its being NaN is promised, not its exact bits.
        s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        s.SetInt("key \"with\" ☃ and spaces\n\\", 5);
        // The empty string is a key like any other.
        s.SetInt("", 6);
        ASSERT_TRUE(s.Save());
    }
    engine::LogCapture log;
    engine::PrefStore s;
    ASSERT_TRUE(s.Load(dir.string()));
    EXPECT_TRUE(log.Lines().empty());
    for (size_t i = 0; i < floats.size(); ++i) {
        const std::string key = "f" + std::to_string(i);
        EXPECT_EQ(s.TypeOf(key), engine::PrefType::Float) << key;
        // Comparing bits tells -0.0f from 0.0f, which == would call equal.
        EXPECT_EQ(std::bit_cast<uint32_t>(s.GetFloat(key)), std::bit_cast<uint32_t>(floats[i])) << key;
    }
    for (size_t i = 0; i < ints.size(); ++i) {
        const std::string key = "i" + std::to_string(i);
        EXPECT_EQ(s.TypeOf(key), engine::PrefType::Int) << key;
        EXPECT_EQ(s.GetInt(key), ints[i]) << key;
    }
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(s.GetString("t" + std::to_string(i)), texts[i]) << i;
    EXPECT_TRUE(std::isnan(s.GetFloat("nan")));
    EXPECT_EQ(s.GetInt("key \"with\" ☃ and spaces\n\\"), 5);
    EXPECT_EQ(s.GetInt(""), 6);
    // Three keys were set outside the lists: "nan", the one with quotes and the empty one. That
    // makes 10 + 5 + 7 + 3 = 25, so no key was lost or merged with another.
    EXPECT_EQ(s.Size(), floats.size() + ints.size() + texts.size() + 3);
}

TEST_F(PrefStoreTest, SaveWritesOnlyAfterAChange) {
    engine::PrefStore s;
    s.Load(dir.string());
    EXPECT_FALSE(s.IsDirty());
    // Saving an unchanged store succeeds without creating a file, so true does not mean that the
    // file exists.
    ASSERT_TRUE(s.Save());
    EXPECT_FALSE(fs::exists(File())) << "nothing to write yet";

    s.SetInt("Coin", 5);
    EXPECT_TRUE(s.IsDirty());
    ASSERT_TRUE(s.Save());
    EXPECT_FALSE(s.IsDirty());
    ASSERT_TRUE(fs::exists(File()));

    // Unchanged since the last save: the file is not written again (removing it shows that).
    fs::remove(File());
    // Setting the value a key already has is no change, so the store stays clean and the file just
    // removed does not come back.
    s.SetInt("Coin", 5);
    EXPECT_FALSE(s.IsDirty());
    ASSERT_TRUE(s.Save());
    EXPECT_FALSE(fs::exists(File()));

    // The changes run in this order on one store and build on each other: DeleteKey needs the Coin
    // set before it, and DeleteAll has the empty Name of the step before to remove.
    for (auto change : std::vector<std::function<void(engine::PrefStore&)>>{
             [](engine::PrefStore& p) { p.SetInt("Coin", 6); },
             [](engine::PrefStore& p) { p.SetFloat("Coin", 6.0f); },  // same number, other type
             [](engine::PrefStore& p) { p.DeleteKey("Coin"); },
             [](engine::PrefStore& p) { p.SetString("Name", ""); },
             [](engine::PrefStore& p) { p.DeleteAll(); }}) {
        change(s);
        EXPECT_TRUE(s.IsDirty());
        ASSERT_TRUE(s.Save());
        EXPECT_FALSE(s.IsDirty());
    }
    EXPECT_TRUE(FilesStartingWith(dir, "prefs.json.tmp").empty());
}

TEST_F(PrefStoreTest, MissingFileIsAnEmptyStoreWithoutComplaint) {
    engine::LogCapture log;
    engine::PrefStore s;
    // Load replaces the store's content even when there is no file, so this value must be gone
    // afterwards.
    s.SetInt("left over", 1);
    EXPECT_TRUE(s.Load(dir.string()));
    EXPECT_EQ(s.Size(), 0u);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(s.FilePath(), (dir / "prefs.json").string());
}

TEST_F(PrefStoreTest, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::string content;
        const char* problem;
    };
    // The cases go from text that is no JSON at all, through JSON of another kind, to the right
    // format with a wrong version or shape. A higher version counts as unreadable too, so its
    // content is moved aside rather than partly read.
    const std::vector<Case> cases{
        {"truncated", R"({"format":"quiv-prefs","version":1,"values":{"Coin":["int",5])", "not valid JSON"},
        {"empty file", "", "not valid JSON"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "not valid JSON"},
        {"bad UTF-8", "{\"format\":\"quiv-prefs\",\"version\":1,\"values\":{\"\xff\":[\"int\",1]}}", "not valid JSON"},
        {"array", "[1,2,3]", "not a preference file"},
        {"other format", R"({"format":"other","version":1,"values":{}})", "not a preference file"},
        {"plain key-value object", R"({"Coin":5})", "not a preference file"},
        {"newer version", R"({"format":"quiv-prefs","version":2,"values":{}})", "version"},
        {"values not an object", R"({"format":"quiv-prefs","version":1,"values":[]})", "\"values\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder between cases, so that the single moved-aside file counted below
        // belongs to this case.
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        kit::WriteFile(File(), c.content);

        engine::LogCapture log;
        engine::PrefStore s;
        EXPECT_FALSE(s.Load(dir.string()));
        EXPECT_EQ(s.Size(), 0u);
        // One error must carry everything a user needs: the file, the problem and the new name.
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u);
        const std::string& line = log.Lines().back().text;
        EXPECT_NE(line.find(File().string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.problem), std::string::npos) << line;

        EXPECT_FALSE(fs::exists(File()));
        const std::vector<fs::path> aside = FilesStartingWith(dir, "prefs.json.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(kit::ReadFile(aside[0]), c.content) << "moved aside byte for byte";
        EXPECT_NE(line.find(aside[0].string()), std::string::npos) << "the message says where it went";

        // The store goes on normally.
        s.SetInt("Coin", 1);
        EXPECT_TRUE(s.Save());
        // The file is gone from its old name, so the save writes a fresh one, and a new store
        // reads it without trouble.
        engine::PrefStore again;
        EXPECT_TRUE(again.Load(dir.string()));
        EXPECT_EQ(again.GetInt("Coin"), 1);
    }
}

// Runs `body` in a child process as a user who cannot read or write what only
// the test's own user may (as root: nobody, uid 65534). Gives the child's failure.
::testing::AssertionResult AsAnotherUser(const std::function<void()>& body) {
    // The child works on a copy of the test's memory, so expectations that fail there never reach
    // the parent; only the exit status does: 0 for success, 1 for a failed expectation, 3 when the
    // user could not be changed. A failure from before the fork is copied along and gives 1 as
    // well.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group has to change first: once the user is no longer root, setgid is not permitted.
        // A test run by an ordinary user skips this, so callers must set permissions that shut out
        // the owner too.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        // The child leaves through _exit right after this, so it neither goes on with the parent's
        // test nor runs the destructors of the objects it inherited.
        body();
        ::_exit(::testing::UnitTest::GetInstance()->current_test_info()->result()->Failed() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit status, so a crash in `body` counts as a failure too.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the child failed (status " << status << "; its output is above)";
}

// Not read is not damaged: a file that cannot be opened or read may hold all
// the player's progress, so it is never moved aside or written over.
TEST_F(PrefStoreTest, AFileThatCannotBeReadIsLeftAloneAndNeverWrittenOver) {
    const std::string good = R"({"format":"quiv-prefs","version":1,"values":{"Coin":["int",5]}})";
    // Shared by the three cases below. The log capture must exist before Load, because the one
    // error it counts comes from there; the two failing saves must add none.
    auto expectLeftAlone = [&](engine::PrefStore& s, engine::LogCapture& log, const char* problem) {
        EXPECT_EQ(s.Size(), 0u);
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u) << "said once";
        const std::string line = log.Lines().back().text;
        EXPECT_NE(line.find(File().string()), std::string::npos) << line;
        EXPECT_NE(line.find(problem), std::string::npos) << line;
        EXPECT_NE(line.find("not be kept"), std::string::npos) << line;
        EXPECT_FALSE(s.WhyNotKept().empty());
        s.SetInt("Coin", 1);
        EXPECT_EQ(s.GetInt("Coin"), 1) << "the run goes on in memory";
        EXPECT_FALSE(s.Save());
        EXPECT_FALSE(s.Save());
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u) << "saving says nothing more";
        // The prefix ends in a dot, so prefs.json itself does not match, only names derived from
        // it.
        EXPECT_TRUE(FilesStartingWith(dir, "prefs.json.").empty()) << "nothing moved aside, no temporary left";
    };
    {
        SCOPED_TRACE("a folder in its place");
        fs::create_directory(File());
        // A file inside shows that the folder was neither emptied nor replaced.
        kit::WriteFile(File() / "inside", "kept");
        engine::LogCapture log;
        engine::PrefStore s;
        EXPECT_FALSE(s.Load(dir.string()));
        expectLeftAlone(s, log, "it is a folder");
        EXPECT_EQ(kit::ReadFile(File() / "inside"), "kept");
        fs::remove_all(File());
    }
    {
        SCOPED_TRACE("a FIFO in its place: the load must not wait for a writer");
        // Opening a FIFO for reading normally waits until a writer opens it. None ever does here,
        // so a load that waits would hang the test instead of failing it.
        ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
        engine::LogCapture log;
        engine::PrefStore s;
        EXPECT_FALSE(s.Load(dir.string()));
        expectLeftAlone(s, log, "not a regular file");
        EXPECT_TRUE(fs::is_fifo(File()));
        fs::remove(File());
    }
    {
        SCOPED_TRACE("no permission to read it, in a folder open to all");
        kit::WriteFile(File(), good);
        // With the folder writable for everyone, moving the file aside would be possible; that it
        // stays shows a decision of the store, not a lack of rights.
        fs::permissions(dir, fs::perms::all);
        // Taking away all permissions stops the owner as well, which the check needs when the test
        // does not run as root. Root itself is not stopped by them, hence the child.
        fs::permissions(File(), fs::perms::none);
        EXPECT_TRUE(AsAnotherUser([&] {
            engine::LogCapture log;
            engine::PrefStore s;
            EXPECT_FALSE(s.Load(dir.string()));
            expectLeftAlone(s, log, "Permission denied");
        }));
        // The parent may be the same ordinary user, who needs the permission back to compare the
        // content.
        fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(kit::ReadFile(File()), good) << "byte for byte";
        EXPECT_TRUE(FilesStartingWith(dir, "prefs.json.").empty());
    }
}

// A read-only mount or another user's folder: the player's values are there for
// the run, which says once that its changes will not be kept and writes nothing.
TEST_F(PrefStoreTest, AFolderThatCannotBeWrittenIsStillRead) {
    // The "bad" entry would normally make the store keep a copy of the file, which cannot be
    // written here. The good entries must be read all the same.
    const std::string good = R"({"format":"quiv-prefs","version":1,"values":{"Coin":["int",5],"IsSoundOn":["int",0],)"
                             R"("bad":["int","x"]}})";
    kit::WriteFile(File(), good);
    // Folder 0755 and file 0644: others may list and read, but not write.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // As an ordinary user the child is still the folder's owner, so the owner's write bit has to
    // go too. With `remove` the other bits stay as set above.
    if (::geteuid() != 0) fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_TRUE(AsAnotherUser([&] {
        engine::LogCapture log;
        bool writable = true;
        // A folder that cannot be written is still found; the lack of rights comes back only
        // through `writable`, which then goes to Load.
        const std::optional<std::string> found = engine::ResolveDataDir(dir.string(), &writable);
        ASSERT_TRUE(found.has_value()) << "the folder is still the data folder";
        EXPECT_FALSE(writable);
        engine::PrefStore s;
        s.Load(*found, writable);
        EXPECT_EQ(s.GetInt("Coin"), 5);
        EXPECT_EQ(s.GetInt("IsSoundOn", 1), 0);
        EXPECT_TRUE(log.Contains("will not be kept"));
        // Taken after the load, whose number of errors is not fixed here, so that the comparison
        // shows only what Save adds.
        const size_t errors = log.Count(engine::LogLevel::Error);
        s.SetInt("Coin", 6);
        EXPECT_FALSE(s.Save());
        EXPECT_EQ(log.Count(engine::LogLevel::Error), errors) << "said once";
    }));
    // An ordinary user needs the write bit back before anything in the folder can be removed.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(kit::ReadFile(File()), good);
}

TEST_F(PrefStoreTest, EarlierCorruptFilesAreNeverOverwritten) {
    // Loads within one second get the same timestamp; each must still keep its own copy.
    std::vector<std::string> contents{"{broken 1", "{broken 2", "{broken 3"};
    // Every round puts a new broken file in place of the one just moved aside. The contents are
    // listed in sorted order, to match the sorted list read back at the end.
    for (const std::string& c : contents) {
        kit::WriteFile(File(), c);
        engine::LogCapture log;
        engine::PrefStore s;
        EXPECT_FALSE(s.Load(dir.string()));
    }
    std::vector<std::string> kept;
    for (const fs::path& p : FilesStartingWith(dir, "prefs.json.corrupt-")) kept.push_back(kit::ReadFile(p));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, contents);
}

TEST_F(PrefStoreTest, UnreadableFileThatCannotBeMovedAsideIsLeftAlone) {
    // A folder path so long that the moved-aside name passes PATH_MAX while the file's own name does not.
    fs::path deep = dir;
    // 200 characters keep each part below the usual limit of 255 for one name, while the path as a
    // whole grows long.
    const std::string part(200, 'd');
    while (deep.string().size() + part.size() + 1 < size_t(PATH_MAX) - 30) deep /= part;
    // PATH_MAX counts the closing NUL, hence the 1. With 4096 that leaves 4095 characters, from
    // which the folder so far and the 11 of "/prefs.json" are taken.
    const size_t room = size_t(PATH_MAX) - 1 - deep.string().size() - std::string("/prefs.json").size();
    // One of the 2 is the slash that /= adds, the other is spare: the file's path ends up at
    // PATH_MAX - 2, 4094 characters for 4096. Adding ".corrupt-" alone passes the limit.
    deep /= std::string(room - 2, 'e');  // "prefs.json" fits, "prefs.json.corrupt-..." does not
    ASSERT_TRUE(fs::create_directories(deep));
    const fs::path file = deep / "prefs.json";
    kit::WriteFile(file, "{not json");

    engine::LogCapture log;
    engine::PrefStore s;
    EXPECT_FALSE(s.Load(deep.string()));
    EXPECT_TRUE(log.Contains("cannot be moved aside"));
    s.SetInt("Coin", 1);
    EXPECT_EQ(s.GetInt("Coin"), 1) << "works in memory";
    // With the broken text still in its place, a save would destroy the only copy, so it fails
    // even though the folder can be written.
    EXPECT_FALSE(s.Save());
    EXPECT_TRUE(log.Contains("not overwritten"));
    EXPECT_EQ(kit::ReadFile(file), "{not json");
}

TEST_F(PrefStoreTest, EntriesOfTheWrongShapeAreSkippedByName) {
    // Some entries fail by range only: 3000000000 is beyond the int maximum of 2147483647, and
    // 1e300 fits a double but not a float. A float written as a whole number, 2, is accepted.
    kit::WriteFile(File(), R"({"format":"quiv-prefs","version":1,"values":{
"good int":["int",5],
"good float":["float",0.5],
"whole float":["float",2],
"good text":["text","x"],
"int with fraction":["int",1.5],
"int too big":["int",3000000000],
"int too small":["int",-3000000000],
"float as word":["float","many"],
"float too big":["float",1e300],
"text as number":["text",5],
"unknown type":["bool",true],
"bare value":7,
"short entry":["int"],
"long entry":["int",1,2],
"deep":[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]
}})");
    engine::LogCapture log;
    engine::PrefStore s;
    EXPECT_TRUE(s.Load(dir.string()));
    EXPECT_EQ(s.GetInt("good int"), 5);
    EXPECT_EQ(s.GetFloat("good float"), 0.5f);
    EXPECT_EQ(s.GetFloat("whole float"), 2.0f);
    EXPECT_EQ(s.GetString("good text"), "x");
    EXPECT_EQ(s.Size(), 4u);
    const std::vector<std::string> bad{"int with fraction", "int too big", "int too small", "float as word",
                                       "float too big", "text as number", "unknown type", "bare value",
                                       "short entry", "long entry", "deep"};
    // Eleven bad entries and one message about the copy make twelve warnings. They are no errors,
    // since the file as a whole was readable and Load succeeded.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), bad.size() + 1) << "one per key, one for the copy kept";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    for (const std::string& key : bad) EXPECT_TRUE(log.Contains("\"" + key + "\"")) << key;
    EXPECT_TRUE(fs::exists(File())) << "a good file stays";
}

// A skipped entry is gone from the file at the next save, so the file as read
// is kept first: under a new name each time, never over an earlier copy, the
// same text once, at most eight copies.
TEST_F(PrefStoreTest, AFileWithSkippedEntriesIsKeptBeforeTheyAreLeftOut) {
    // A number where the "text" type needs a string makes Skins an entry to skip, and `i` makes
    // each file's bytes different.
    auto text = [](int i) {
        return R"({"format":"quiv-prefs","version":1,"values":{"Coin":["int",5],"Skins":["text",)" + std::to_string(i) +
               "]}}";
    };
    auto copies = [&] {
        std::vector<std::string> kept;
        for (const fs::path& p : FilesStartingWith(dir, "prefs.json.dropped-")) kept.push_back(kit::ReadFile(p));
        std::sort(kept.begin(), kept.end());
        return kept;
    };
    std::vector<std::string> expected;
    // Rounds 1 to 8 each add a copy. Rounds 9 and 10 find eight there and only log that none was
    // kept; loading and saving go on as before.
    for (int i = 1; i <= 10; ++i) {
        kit::WriteFile(File(), text(i));
        engine::LogCapture log;
        engine::PrefStore s;
        EXPECT_TRUE(s.Load(dir.string()));
        EXPECT_EQ(s.GetInt("Coin"), 5);
        if (i <= 8) {
            expected.push_back(text(i));
        } else {
            EXPECT_TRUE(log.Contains("no copy of it kept")) << i;
        }
        s.SetInt("Coin", 6);
        ASSERT_TRUE(s.Save());
        // From here on the skipped entry exists only in the copy, which is why the copy has to be
        // made no later than the load.
        EXPECT_EQ(kit::ReadFile(File()).find("Skins"), std::string::npos) << "the save leaves the bad entry out";
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(copies(), expected) << i;
        // The second text is loaded once more while its copy is already there, so two copies must
        // remain, not three.
        if (i == 2) {
            kit::WriteFile(File(), text(2));
            engine::PrefStore again;
            again.Load(dir.string());
            EXPECT_EQ(copies(), expected) << "the same text is not kept twice";
        }
    }
    EXPECT_TRUE(FilesStartingWith(dir, "prefs.json.dropped.new").empty());
}

TEST_F(PrefStoreTest, WithoutAFolderTheStoreIsMemoryOnly) {
    engine::LogCapture log;
    // Load is never called, so the store has no folder. Save reports that as an error, and the
    // store stays dirty because nothing was written.
    engine::PrefStore s;
    s.SetInt("Coin", 3);
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(s.GetInt("Coin"), 3);
    EXPECT_TRUE(s.IsDirty());
}

TEST_F(PrefStoreTest, FailedSaveKeepsTheValuesAndRetries) {
    const fs::path sub = dir / "sub";
    fs::create_directory(sub);
    engine::PrefStore s;
    s.Load(sub.string());
    s.SetInt("Coin", 9);
    // The folder vanishes after the load, so the store still holds a valid-looking path and
    // notices only when it saves.
    fs::remove(sub);

    engine::LogCapture log;
    EXPECT_FALSE(s.Save());
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_NE(log.Lines()[0].text.find(sub.string()), std::string::npos) << log.Lines()[0].text;
    EXPECT_TRUE(s.IsDirty());

    fs::create_directory(sub);
    // No value is set again: the store stayed dirty after the failure, and that alone makes this
    // call write.
    EXPECT_TRUE(s.Save());
    engine::PrefStore again;
    again.Load(sub.string());
    EXPECT_EQ(again.GetInt("Coin"), 9);
}

// A preference file with such bytes counts as unreadable as a whole, so one bad text let in here
// could cost all the values at the next load. The refusal leaves the key's old value as it was.
TEST_F(PrefStoreTest, TextThatIsNotUtf8IsRefused) {
    engine::PrefStore s;
    s.SetString("name", "kept");
    engine::LogCapture log;
    // Five kinds of bad bytes follow, three in values and two in keys: a lead byte without its
    // continuation, a longer form than needed, a surrogate, a byte that UTF-8 never uses, and a
    // sequence cut short.
    s.SetString("name", "bad \xC3\x28");
    s.SetString("name", "overlong \xC0\xAF");
    s.SetString("name", "surrogate \xED\xA0\x80");
    s.SetInt("key \xFF", 1);
    s.SetString("key \xE2\x82", "x");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 5u);
    EXPECT_EQ(s.GetString("name"), "kept");
    EXPECT_EQ(s.Size(), 1u);
    // A valid sequence of four bytes, to show that the check does not refuse characters beyond the
    // 16-bit range.
    s.SetString("name", "ok \xF0\x9F\x8E\xB5");
    EXPECT_EQ(s.GetString("name"), "ok \xF0\x9F\x8E\xB5");
}

TEST_F(PrefStoreTest, TemporariesOfDeadSavesAreRemovedAtLoad) {
    // A process that has ended and been reaped: its pid names no process.
    const pid_t child = ::fork();
    // The child ends at once, but its pid stays taken until the parent has waited for it; only
    // after that does it name no process.
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);

    const fs::path dead = dir / ("prefs.json.tmp-" + std::to_string(child) + "-abc123");
    // The parent process is surely running, so a temporary with its pid could belong to a save
    // still going on and must stay.
    const fs::path alive = dir / ("prefs.json.tmp-" + std::to_string(::getppid()) + "-abc123");
    const fs::path mine = dir / ("prefs.json.tmp-" + std::to_string(::getpid()) + "-abc123");
    // Without a pid in the name nothing tells whether its writer is dead, so the file is left.
    const fs::path other = dir / "prefs.json.tmp-notapid";
    for (const fs::path& p : {dead, alive, mine, other}) kit::WriteFile(p, "{");

    engine::PrefStore s;
    EXPECT_TRUE(s.Load(dir.string()));
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(alive));
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(other));
}

TEST_F(PrefStoreTest, JsonViews) {
    engine::PrefStore s;
    s.SetInt("Coin", 5);
    s.SetFloat("Volume", 0.1f);
    s.SetFloat("Whole", 1.0f);
    s.SetFloat("Inf", std::numeric_limits<float>::infinity());
    s.SetString("LastLogin", "12/23/2026 12:00:00 AM");
    // The plain view writes infinity as a text, since JSON has no number for it, gives 0.1f as 0.1
    // and not as the digits of its double, and keeps 1.0 apart from an int. Keys are sorted.
    EXPECT_EQ(s.ToJson().dump(),
              R"({"Coin":5,"Inf":"Infinity","LastLogin":"12/23/2026 12:00:00 AM","Volume":0.1,"Whole":1.0})");
    // Here the type stands beside the value, so a float "Infinity" can be told from a text with
    // the same letters.
    EXPECT_EQ(s.ToTypedJson().dump(),
              R"({"Coin":{"type":"int","value":5},"Inf":{"type":"float","value":"Infinity"},)"
              R"("LastLogin":{"type":"text","value":"12/23/2026 12:00:00 AM"},)"
              R"("Volume":{"type":"float","value":0.1},"Whole":{"type":"float","value":1.0}})");
    // An empty store gives an empty object, not null.
    EXPECT_EQ(engine::PrefStore().ToJson().dump(), "{}");
}

// Long texts make the file write the larger part of a save, so more kills land inside it.
std::string GenerationText(int g, int i) {
    // The text depends on both numbers, so a value from another generation or another key is
    // noticed. The padding letter changes too: generation 27 gives 27 % 26 = 1, the letter b.
    return "generation " + std::to_string(g) + " of text " + std::to_string(i) + std::string(500, char('a' + g % 26));
}

// The child saves full generations (every key = the generation) until killed.
[[noreturn]] void SaveGenerationsUntilKilled(const std::string& dir, int keys, const kit::Finished& finished) {
    engine::PrefStore s;
    s.Load(dir);
    // Goes on from the generation found in the file, so the numbers keep rising over the rounds
    // and an old file cannot pass for a new one. The loop has no end of its own; the kill ends it.
    for (int g = s.GetInt("k0", 0) + 1;; ++g) {
        for (int i = 0; i < keys; ++i) {
            s.SetInt("k" + std::to_string(i), g);
            s.SetString("t" + std::to_string(i), GenerationText(g, i));
        }
        s.SetFloat("f", float(g) + 0.25f);
        if (!s.Save()) ::_exit(2);
        // Reported only after Save has returned true, so the parent never hears of a generation
        // that is not in the file.
        finished(g);
    }
}

// Either the old file or the new one must be there after a kill, whole. Since all keys of a save
// carry the same generation, one number read back tells what every other value has to be.
TEST_F(PrefStoreTest, KilledSaveNeverLeavesATornFile) {
    constexpr int kKeys = 400;
    constexpr int kKills = 20;
    int midWrite = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Kill after 2-3 finished saves, at a point of the next one spread evenly over rounds.
        const kit::Killed killed = kit::KillWriterDuring(2 + round % 2, double(round) / kKills, [&](const kit::Finished& finished) {
            SaveGenerationsUntilKilled(dir.string(), kKeys, finished);
        });
        ASSERT_TRUE(killed.error.empty()) << killed.error;
        const int last = killed.last;
        // Has to be looked up before the load below, which removes the dead writer's temporary.
        midWrite += FilesStartingWith(dir, "prefs.json.tmp-").empty() ? 0 : 1;

        engine::LogCapture log;
        engine::PrefStore s;
        ASSERT_TRUE(s.Load(dir.string()));
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
        const int g = s.GetInt("k0", -1);
        EXPECT_GE(g, last) << "a finished save is never lost";
        // The kill can fall between the end of a save and its report, so the file may be one
        // generation ahead of `last`, but not more.
        EXPECT_LE(g, last + 1) << "at most one save finished after the writer's last word";
        int mixed = 0;
        // Differences are counted and checked once, so a torn file gives one failure and not up to
        // 800.
        for (int i = 0; i < kKeys; ++i) {
            mixed += s.GetInt("k" + std::to_string(i), -1) != g;
            mixed += s.GetString("t" + std::to_string(i)) != GenerationText(g, i);
        }
        EXPECT_EQ(mixed, 0);
        EXPECT_EQ(s.GetFloat("f"), float(g) + 0.25f);
        // 400 ints, 400 texts and one float, 801 in all; a missing or extra key shows here.
        EXPECT_EQ(s.Size(), size_t(2 * kKeys + 1));
        EXPECT_TRUE(FilesStartingWith(dir, "prefs.json.tmp-").empty()) << "the dead writer's temporary is cleared";
    }
    EXPECT_TRUE(FilesStartingWith(dir, "prefs.json.corrupt-").empty());
    // Only recorded, not required: whether a kill lands inside a write depends on timing.
    RecordProperty("KillsDuringAWrite", midWrite);
}

// Whatever the damage, only two outcomes are allowed: the load fails and the file is moved aside
// with one error, or it succeeds and the values read can be saved and loaded again.
TEST_F(PrefStoreTest, ADamagedFileIsMovedAsideByNameOrReadsIntoValuesThatSaveBack) {
    std::string valid;
    {
        engine::PrefStore s;
        s.Load(dir.string());
        s.SetInt("LoginDay", 3);
        // Written as a subtraction because 2147483648 does not fit an int, so the plain literal
        // would have a wider type.
        s.SetInt("Low", -2147483647 - 1);
        s.SetFloat("Volume", 0.75f);
        s.SetFloat("Odd", std::numeric_limits<float>::infinity());
        s.SetString("LastLogin", "12/23/2026 12:00:00 AM");
        s.SetString("com.quiv.game.gamedata", R"({"Coin":5,"Levels":[1,2]})");
        ASSERT_TRUE(s.Save());
        valid = kit::ReadFile(dir / "prefs.json");
    }
    // One set of cases is made from the file's text, the other from its parsed JSON, which reaches
    // entries that are well-formed but wrong.
    std::vector<robust::Damaged> cases = robust::DamagedTexts(valid, 33);
    for (auto& c : robust::DamagedJson(robust::Json::parse(valid), 34)) cases.push_back(std::move(c));
    const std::string path = (dir / "prefs.json").string();
    robust::Sweep(cases, [&](const robust::Damaged& c, robust::Tally& tally) {
        // Clears what the case before left, moved-aside files and copies included.
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        kit::WriteFile(path, c.text);
        engine::LogCapture log;
        engine::PrefStore s;
        const bool loaded = s.Load(dir.string());
        tally.Count(loaded);
        if (!loaded) {
            EXPECT_EQ(s.Size(), 0u);
            ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u);
            EXPECT_TRUE(log.Lines().back().text.starts_with("preference file " + path + " is unreadable"));
            EXPECT_FALSE(fs::exists(path)) << "moved aside";
            // Leaves only this case; the sweep goes on with the next.
            return;
        }
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
        // Skipped entries may be logged on a successful load, but each line has to name the file.
        for (const auto& line : log.Lines()) EXPECT_TRUE(line.text.starts_with("preference file " + path)) << line.text;
        // What was read is a store like any other: it saves and loads back the same.
        const auto before = s.ToTypedJson();
        // A store just loaded has no changes, so Save would write nothing. This extra key forces
        // the write and is deleted again before the comparison.
        s.SetInt("touched", 1);
        ASSERT_TRUE(s.Save());
        engine::PrefStore again;
        ASSERT_TRUE(again.Load(dir.string()));
        again.DeleteKey("touched");
        EXPECT_EQ(again.ToTypedJson(), before);
    });
}

}  // namespace
