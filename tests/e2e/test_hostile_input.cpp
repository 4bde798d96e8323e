// Files and input a player's machine or an attacker could hand the real binary:
// a second run on one folder, values the store cannot hold, folders where files
// go, endless lines, a link or FIFO in the data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/DataDir.h"
#include "tests/e2e/QuivProcess.h"
#include "tests/kit/Process.h"
#include "tests/kit/TempDir.h"

namespace {
namespace fs = std::filesystem;

// Sets up an awkward data folder, option or script line, runs the real binary against it and
// checks how it copes. What is planted on disk must be there before the run starts, inside the
// data subfolder the game uses. The checks combine the exit code, the answers, the error stream
// and, where a file was planted, whether it was left as it was. A refused folder lock ends with 1
// and a refused option with 2, while a log or preference file that cannot be opened lets the game
// run on.
TEST(HostileInputTest, ASecondRunOnAFolderIsRefusedNamingTheRunThatHasIt) {
    kit::TempDir t{"hostile"};
    fs::create_directories(t.path / "data");
    const std::string prefs = R"({"format":"quiv-prefs","version":1,"values":{"Coin":["int",5]}})";
    kit::WriteFile(t.path / "data/prefs.json", prefs);
    // The lock is held by the test process itself, so the process id expected in the message below
    // is the test's own.
    engine::DataDirLock running;  // stands for the first run
    std::string holder;
    ASSERT_TRUE(running.Acquire((t.path / "data").string(), holder));

    // The script tries to store 9 over the 5 on disk. The file staying the same byte for byte
    // shows the refused run never got as far as saving.
    const e2e::QuivRun run = e2e::RunQuiv(t.path, "prefs set Coin int 9\nprefs save\n", "--headless");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.answers.empty()) << run.raw;
    const std::string& err = run.err;
    EXPECT_NE(err.find("in use by process " + std::to_string(::getpid())), std::string::npos) << err;
    EXPECT_EQ(kit::ReadFile(t.path / "data/prefs.json"), prefs);

    // Until the lock is released every further run would be refused. The next run then proves the
    // folder is usable again and still holds 5.
    running.Release();
    const e2e::QuivRun after = e2e::RunQuiv(t.path, "prefs\n", "--headless");
    EXPECT_EQ(after.exitCode, 0);
    ASSERT_EQ(after.answers.size(), 1u) << after.raw;
    EXPECT_EQ(after.answers[0]["prefs"]["Coin"], 5);
}

TEST(HostileInputTest, PrefsSetRefusesWhatTheStoreCannotHoldAndSaysWhy) {
    kit::TempDir t{"hostile"};
    struct Case {
        std::string line;
        const char* error;  // "" when it is stored
    };
    // The int rows are the two limits and the first value beyond each. For floats, 3.4028234e38
    // still fits and 1e39 does not. The bytes ff and fe never occur in UTF-8, and c3 opens a
    // two-byte character that the space after it does not complete.
    const std::vector<Case> cases{
        {"prefs set Low int -2147483648", ""},
        {"prefs set High int 2147483647", ""},
        {"prefs set Over int 2147483648", "int range"},
        {"prefs set Under int -2147483649", "int range"},
        {"prefs set Big float 1e39", "too large for a float"},
        {"prefs set Max float 3.4028234e38", ""},
        {"prefs set Bytes string a\xff\xfe", "not UTF-8"},
        {"prefs set \xc3 int 1", "not UTF-8"},
    };
    std::string script;
    for (const Case& c : cases) script += c.line + "\n";
    script += "prefs\n";
    const e2e::QuivRun run = e2e::RunQuiv(t.path, script, "--headless");
    ASSERT_EQ(run.answers.size(), cases.size() + 1) << run.raw;
    for (size_t i = 0; i < cases.size(); ++i) {
        const nlohmann::json& a = run.answers[i];
        SCOPED_TRACE(i);
        if (!*cases[i].error) {
            EXPECT_EQ(a["ok"], true) << a.dump();
            continue;
        }
        ASSERT_EQ(a["ok"], false) << a.dump();
        EXPECT_NE(a["error"].get<std::string>().find(cases[i].error), std::string::npos) << a.dump();
    }
    const nlohmann::json& prefs = run.answers.back()["prefs"];
    EXPECT_EQ(prefs["Low"], INT_MIN);
    EXPECT_EQ(prefs["High"], INT_MAX);
    // An error answer alone is not enough: a refused value must not have been stored in part or
    // clamped either.
    for (const char* key : {"Over", "Under", "Big", "Bytes"}) EXPECT_FALSE(prefs.contains(key)) << key;
}

TEST(HostileInputTest, EveryOptionNamingAFileRefusesAFolder) {
    kit::TempDir t{"hostile"};
    for (const char* option : {"--script", "--font", "--record"}) {
        // The temporary folder itself is given as the file, so the path exists and can be opened,
        // and only its kind is wrong.
        const kit::Ran ran = kit::Run(kit::Command("quiv", "--headless --data-dir " + (t.path / "data").string() + " " +
                                                               option + " " + t.path.string()));
        EXPECT_EQ(ran.exitCode, 2) << option << ": " << ran.err;
        EXPECT_NE(ran.err.find(option), std::string::npos) << ran.err;
        EXPECT_NE(ran.err.find("is a folder"), std::string::npos) << ran.err;
    }
}

TEST(HostileInputTest, AnOverlongLineGetsAShortErrorAndTheNextLineRuns) {
    kit::TempDir t{"hostile"};
    // 3 << 20 is 3145728 characters on one line. Exactly two answers must follow, so the long line
    // counts as one bad command, is not cut into several, and the reader picks up again at the
    // next line break.
    const e2e::QuivRun run = e2e::RunQuiv(t.path, std::string(3 << 20, 'x') + "\nprefs\n", "--headless");
    ASSERT_EQ(run.answers.size(), 2u) << run.raw.substr(0, 300);
    EXPECT_EQ(run.answers[0]["ok"], false);
    EXPECT_LT(run.answers[0].dump().size(), 100u) << "the line is not echoed";
    EXPECT_NE(run.answers[0]["error"].get<std::string>().find("too long"), std::string::npos);
    EXPECT_EQ(run.answers[1]["ok"], true);
}

TEST(HostileInputTest, TheLogIsNeverWrittenThroughALink) {
    kit::TempDir t{"hostile"};
    fs::create_directories(t.path / "data");
    kit::WriteFile(t.path / "outside.txt", "theirs\n");
    // The target comes first and the link second: the log's own name leads to a file outside the
    // data folder, and a plain open for writing would follow it.
    fs::create_symlink(t.path / "outside.txt", t.path / "data/quiv.log");
    const e2e::QuivRun run = e2e::RunQuiv(t.path, "prefs\n", "--headless --verbose");
    // Failing to open the log is reported but does not end the run.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(kit::ReadFile(t.path / "outside.txt"), "theirs\n");
    EXPECT_NE(run.err.find("cannot open log file"), std::string::npos);
}

TEST(HostileInputTest, AFifoInPlaceOfThePreferencesNeverBlocksTheStart) {
    kit::TempDir t{"hostile"};
    fs::create_directories(t.path / "data");
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here.
    ASSERT_EQ(::mkfifo((t.path / "data/prefs.json").c_str(), 0600), 0);
    // The kit kills a run that would block for good, and the test fails.
    const e2e::QuivRun run = e2e::RunQuiv(t.path, "prefs set Coin int 3\nprefs\nquit\n", "--headless");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.answers.size(), 3u) << run.raw;
    // The value is held in memory for this run although the file behind it cannot be used.
    EXPECT_EQ(run.answers[1]["prefs"]["Coin"], 3);
    // A save that wrote a new file and renamed it over this path would have replaced the FIFO.
    EXPECT_TRUE(fs::is_fifo(t.path / "data/prefs.json")) << "left as it is";
    EXPECT_NE(run.err.find("not a regular file"), std::string::npos);
}

// A run whose changes will not be kept says so on screen too, over whatever panel is up;
// a run that saves says nothing.
TEST(HostileInputTest, AStoreThatWillNotKeepChangesSaysSoOnScreen) {
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "a folder that saves" : "a preference file that cannot be read");
        kit::TempDir t{"hostile"};
        if (kept) e2e::SkipDailyBonus(t.path / "data");
        else fs::create_directories(t.path / "data/prefs.json");  // a folder in its place: not readable as a file
        const e2e::QuivRun run = e2e::RunQuiv(t.path, "wait 6.6\ninspect UIToast\nquit\n", "--headless");
        ASSERT_EQ(run.answers.size(), 3u) << run.raw;
        // Points into run.answers, so it is valid only while run lives.
        const nlohmann::json* notice = nullptr;
        for (const auto& c : run.answers[1]["components"])
            if (c["path"] == "Canvas/Notice") notice = &c["fields"];
        // The component must be there in both cases; only its showing field tells them apart.
        ASSERT_NE(notice, nullptr) << run.raw;
        EXPECT_EQ((*notice)["showing"], !kept);
        if (!kept) {
            EXPECT_NE((*notice)["message"].get<std::string>().find("Changes will not be kept"), std::string::npos);
        }
    }
}

}  // namespace
