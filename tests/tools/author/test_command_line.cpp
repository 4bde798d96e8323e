// quiv-author as a program: mix runs in its own light process, every other command is handed to
// quiv-author-full from the folder the program really is in, and a bad command line is refused first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/engine/audio/AudioTestKit.h"
#include "tests/kit/Process.h"
#include "tests/kit/TempDir.h"

namespace {
namespace fs = std::filesystem;

// What a program would load, as the dynamic loader lists it (without running the program).
std::string LoadedLibraries(const std::string& program) {
    kit::RunOptions options;
    options.env = {"LD_TRACE_LOADED_OBJECTS=1"};
    const kit::Ran listed = kit::Run({program}, options);
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    return listed.out;
}

TEST(AuthorCommandLineTest, QuivAuthorLoadsOnlyWhatAMixNeeds) {
    const std::string light = LoadedLibraries(kit::Program("quiv-author"));
    EXPECT_NE(light.find("libsndfile"), std::string::npos) << light;
    for (const char* heavy : {"libSDL2", "librsvg", "libcairo", "libfreetype", "libX11"})
        EXPECT_EQ(light.find(heavy), std::string::npos) << heavy << " is loaded by quiv-author:\n" << light;
    // The full tool has them, so the list above is one that would show them.
    EXPECT_NE(LoadedLibraries(kit::Program("quiv-author-full")).find("libSDL2"), std::string::npos);
}

TEST(AuthorCommandLineTest, HelpListsEveryCommand) {
    const kit::Ran help = kit::Run(kit::Command("quiv-author", "--help"));
    ASSERT_EQ(help.exitCode, 0) << help.err;
    for (const char* command : {"mix", "render", "fill", "trim", "check"})
        EXPECT_NE(help.out.find("\n  " + std::string(command) + " "), std::string::npos) << command << "\n" << help.out;
}

// A copy of quiv-author alone in a folder, with the build's folder (which holds a full tool) on PATH:
// mix still works, the other commands say which program they cannot start, and never take the one on
// PATH or in the current folder; a bad command line is answered before any hand-over.
TEST(AuthorCommandLineTest, ACopyWithoutItsFullToolMixesAndNamesWhatIsMissing) {
    kit::TempDir dir{"author-alone"};
    const fs::path copy = dir / "quiv-author";
    fs::copy_file(kit::Program("quiv-author"), copy);
    ASSERT_TRUE(audiotest::WriteSound(dir.File("a.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, std::vector<float>(480, 0.25f)));
    kit::RunOptions options;
    options.env = {"PATH=" + std::string(QUIV_BINARY_DIR) + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")};
    const std::string missing = "cannot start " + (dir / "quiv-author-full").string();

    struct Case {
        std::string args;
        int exitCode;
        std::string says;     // in its standard error
        bool handsOver;       // whether it tried to start the full tool
    };
    const Case cases[] = {
        {"mix --raw --out " + dir.File("o.wav") + " " + dir.File("a.wav"), 0, "", false},
        {"check --paths-only", 1, missing, true},
        {"trim --theme 0 --max-verses 1", 1, missing, true},
        {"render --out " + dir.File("o.wav"), 1, "mix is required", false},
        {"fill --verse 0", 1, "--theme is required", false},
        {"frobnicate", 1, "A subcommand is required", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = kit::Words(c.args);
        argv.insert(argv.begin(), copy.string());
        const kit::Ran run = kit::Run(argv, options);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << "\n" << run.err;
        EXPECT_EQ(run.err.find("quiv-author-full") != std::string::npos, c.handsOver) << c.args << "\n" << run.err;
    }
    EXPECT_TRUE(fs::exists(dir / "o.wav"));
}

// Through a link elsewhere, quiv-author still finds the full tool beside the program the link names.
TEST(AuthorCommandLineTest, ALinkToQuivAuthorRunsTheFullToolBesideTheProgram) {
    kit::TempDir dir{"author-link"};
    fs::create_symlink(kit::Program("quiv-author"), dir / "quiv-author");
    const kit::Ran run = kit::Run({(dir / "quiv-author").string(), "check", "--paths-only"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("0 problems"), std::string::npos) << run.out << run.err;
}

}  // namespace
