/*
 * Checks how the data folder is chosen and how one run keeps it to itself. The choosing tests set
 * the two environment variables, call engine::ResolveDataDir and compare the path returned, the
 * folder on disk and the errors logged. The lock test takes engine::DataDirLock on one folder,
 * first from two objects in this process, then from a forked child that is killed. Environment,
 * working directory and lock reach beyond a single object, so the order of setting, restoring and
 * releasing them matters.
 */
#include "engine/core/DataDir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "tests/kit/Env.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace {
namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so base and the two variable guards are
// constructed anew each time.
class DataDirTest : public ::testing::Test {
protected:
    kit::QuietLog quiet;
    kit::ScopedEnv xdgVar{"XDG_DATA_HOME"}, homeVar{"HOME"};
    kit::TempDir base{"data"};
};

TEST_F(DataDirTest, ChoosesCommandLineThenXdgThenHome) {
    const std::string xdg = (base / "xdg").string();
    const std::string home = (base / "home").string();
    struct Case {
        const char* name;
        std::optional<std::string> commandLine, xdg, home;
        fs::path expected;
    };
    // The cases go down the order of preference by taking away one source at a time. An empty or
    // relative XDG value counts as not set, and the quiv part is added to the XDG and home folders
    // but not to a folder named on the command line.
    const std::vector<Case> cases{
        {"command line wins", (base / "cli/deep/er").string(), xdg, home, base / "cli/deep/er"},
        {"trailing slash", (base / "slash").string() + "/", xdg, home, base / "slash"},
        {"xdg", std::nullopt, xdg, home, base / "xdg/quiv"},
        {"empty xdg", std::nullopt, std::string(), home, base / "home/.local/share/quiv"},
        {"relative xdg is ignored", std::nullopt, std::string("relative/xdg"), home, base / "home/.local/share/quiv"},
        {"home", std::nullopt, std::nullopt, home, base / "home/.local/share/quiv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are set in every case, nullopt included, so no value from the case before
        // carries over.
        xdgVar.Set(c.xdg);
        homeVar.Set(c.home);
        engine::LogCapture log;
        const std::optional<std::string> dir = engine::ResolveDataDir(c.commandLine);
        // Must stop the test here, because the lines below dereference dir.
        ASSERT_TRUE(dir.has_value());
        EXPECT_EQ(*dir, c.expected.string());
        EXPECT_TRUE(fs::is_directory(*dir));
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    }
}

TEST_F(DataDirTest, RelativeCommandLineFolderBecomesAbsolute) {
    const fs::path previous = fs::current_path();
    fs::current_path(base);
    const std::optional<std::string> dir = engine::ResolveDataDir(std::string("rel/data"));
    // The working directory belongs to the whole process. It is restored before the first
    // assertion, since a failing ASSERT returns at once and would leave later tests running inside
    // base.
    fs::current_path(previous);
    ASSERT_TRUE(dir.has_value());
    EXPECT_EQ(*dir, (base / "rel/data").string());
}

TEST_F(DataDirTest, FailureIsAClearErrorAndNoFolder) {
    // This plain file is the obstacle in three cases: as the folder itself, as its parent, and as
    // the home folder.
    base.Write("file", "x");
    struct Case {
        const char* name;
        std::optional<std::string> commandLine, home;
        const char* message;
    };
    const std::vector<Case> cases{
        {"a file in the way", (base / "file").string(), (base / "home").string(), "not a folder"},
        {"a file as parent", (base / "file/sub").string(), (base / "home").string(), "cannot create"},
        {"empty command line value", std::string(), (base / "home").string(), "--data-dir is empty"},
        {"nothing set", std::nullopt, std::nullopt, "HOME"},
        {"home is a file", std::nullopt, (base / "file").string(), "cannot create"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With XDG out of the way, HOME is the one fallback left, which the check after the loop
        // relies on.
        xdgVar.Set(std::nullopt);
        homeVar.Set(c.home);
        engine::LogCapture log;
        EXPECT_EQ(engine::ResolveDataDir(c.commandLine), std::nullopt);
        // Also guards the Lines()[0] uses below, which need at least one line.
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(c.message)) << log.Lines()[0].text;
        // The error has to name the folder that was asked for. A missing or empty command line
        // value has no path to look for, so those cases skip this.
        if (c.commandLine && !c.commandLine->empty()) {
            EXPECT_TRUE(log.Contains(*c.commandLine)) << log.Lines()[0].text;
        }
    }
    // The first three cases pass base/home as HOME, and nothing in this test creates it. If it
    // exists now, one of them fell back to it.
    EXPECT_FALSE(fs::exists(base / "home")) << "a failing --data-dir never falls back to the home folder";
}

}  // namespace

namespace {

// One run per folder: a second holder is told who has it; the lock goes with
// its holder, even one killed outright.
TEST_F(DataDirTest, OneRunHoldsAFolderAndTheKernelLetsGoWhenItDies) {
    std::string holder;
    {
        // Two lock objects in one process must already exclude each other, so the refusal does not
        // depend on the holder being another process.
        engine::DataDirLock first, second;
        ASSERT_TRUE(first.Acquire(base.string(), holder));
        EXPECT_FALSE(second.Acquire(base.string(), holder));
        EXPECT_EQ(holder, "process " + std::to_string(::getpid()));
        first.Release();
        // The block ends with second holding the lock. The child below can answer 'y' only if
        // second's destructor has let go of it.
        EXPECT_TRUE(second.Acquire(base.string(), holder));
    }
    // The child reports through this pipe once it has tried to lock. The parent's read blocks
    // until then, so its own attempt cannot come first.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Created after the fork, so the lock is the child's own and the holder named below is the
        // child's pid, not the parent's.
        engine::DataDirLock held;
        std::string ignored;
        const char ok = held.Acquire(base.string(), ignored) ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        // The child must never return from here, or it would run the rest of the test a second
        // time. It also never reaches held's destructor, so only its death can free the lock.
        for (;;) ::pause();
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    engine::DataDirLock mine;
    EXPECT_FALSE(mine.Acquire(base.string(), holder));
    EXPECT_EQ(holder, "process " + std::to_string(child));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The wait above has to come first: kill just sends the signal, and without waiting this
    // attempt could run while the child still holds the lock.
    EXPECT_TRUE(mine.Acquire(base.string(), holder)) << "a killed run leaves nothing locked";
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
