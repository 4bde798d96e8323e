// An install: `make install`'s own install command run on this build into a temporary
// prefix, the prefix then moved elsewhere as a whole, and the installed game run headless
// from there.
// It, and the authoring tool installed with it, must read the content and the
// rendered music installed beside them, not the source or build tree they came from.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/kit/Process.h"
#include "tests/kit/TempDir.h"

namespace {
namespace fs = std::filesystem;

// The command `make install` runs to install (its other steps, setting up and building, are done).
std::vector<std::string> MakeInstallCommand(const fs::path& prefix) {
    const kit::Ran plan = kit::Run({"make", "-n", "-C", QUIV_SOURCE_DIR, "install", std::string("BUILD=") + QUIV_BINARY_DIR,
                                    "PREFIX=" + prefix.string()});
    std::istringstream lines(plan.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("cmake --install ", 0) == 0) return kit::Words(line);
    ADD_FAILURE() << "make install runs no cmake --install:\n" << plan.out << plan.err;
    return {};
}

// A sanitizer build's programs carry its runtime and checks: some 50 MB stripped, so the sizes of
// an install are held only in a plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

uintmax_t Bytes(const fs::path& folder) {
    uintmax_t total = 0;
    for (const auto& f : fs::recursive_directory_iterator(folder))
        if (f.is_regular_file()) total += f.file_size();
    return total;
}

TEST(InstallTest, AnInstalledGameRunsFromItsPrefixWhereverThatIsMoved) {
    if (!kit::OnPath("make")) GTEST_SKIP() << "needs make (scripts/setup installs it)";
    kit::TempDir t{"install"};
    const fs::path first = t.path / "first", moved = t.path / "moved";
    const std::vector<std::string> command = MakeInstallCommand(first);
    ASSERT_FALSE(command.empty());
    const kit::Ran install = kit::Run(command, {.input = {}, .env = {}, .timeoutSeconds = 120});
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    if (!kSanitized) {
        // The programs without the build's debug data: some 6 MB, where it makes them 190 MB.
        const uintmax_t programs = Bytes(first / "bin");
        EXPECT_LT(programs, uintmax_t(20) << 20) << "bin/ holds " << (programs >> 20) << " MB: not stripped";
        // The rendered loops go in as FLAC copies: the WAVs alone were 150 MB.
        const uintmax_t all = Bytes(first);
        EXPECT_LT(all, uintmax_t(60) << 20) << "the install holds " << (all >> 20) << " MB";
    }
    for (const char* file : {"bin/quiv", "bin/quiv-author", "bin/quiv-author-full", "share/quiv/content/catalogue.json",
                             "share/quiv/content/music/pop/bass_v1.flac", "share/applications/quiv.desktop",
                             "share/icons/hicolor/scalable/apps/quiv.svg", "share/locale/ru/LC_MESSAGES/quiv.mo",
                             "share/locale/zh_CN/LC_MESSAGES/quiv.mo"})
        EXPECT_TRUE(fs::exists(first / file)) << file;
    fs::rename(first, moved);

    // The installed catalogue, changed here: the run shows the change, so it read this copy.
    const fs::path catalogue = moved / "share/quiv/content/catalogue.json";
    auto doc = nlohmann::ordered_json::parse(kit::ReadFile(catalogue));
    ASSERT_TRUE(doc["themes"].is_array() && !doc["themes"].empty());
    doc["themes"][0]["title"] = "Installed";
    kit::WriteFile(catalogue, doc.dump(2));

    const kit::Ran run = kit::Run({(moved / "bin/quiv").string(), "--headless", "--data-dir", (t.path / "data").string()},
                                  {.input = "catalogue\nquit\n", .env = {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    std::string first_line;
    std::getline(lines, first_line);
    const auto answer = nlohmann::json::parse(first_line, nullptr, false);
    ASSERT_TRUE(answer.is_object() && answer["ok"] == true) << run.out << run.err;
    const auto& themes = answer["themes"];
    ASSERT_EQ(themes.size(), doc["themes"].size());
    EXPECT_EQ(themes[0]["title"], "Installed");
    // Every verse is found in the installed content, as long a loop as the build's WAV makes.
    const kit::Ran built = kit::Run({std::string(QUIV_BINARY_DIR) + "/quiv", "--headless", "--data-dir", (t.path / "built").string()},
                                    {.input = "catalogue\nquit\n", .env = {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"}});
    const auto builtAnswer = nlohmann::json::parse(built.out.substr(0, built.out.find('\n')), nullptr, false);
    ASSERT_TRUE(builtAnswer.is_object() && builtAnswer["ok"] == true) << built.out << built.err;
    size_t same = 0, verses = 0;
    for (size_t th = 0; th < themes.size(); ++th)
        for (size_t b = 0; b < themes[th]["beats"].size(); ++b)
            for (size_t v = 0; v < themes[th]["beats"][b]["verses"].size(); ++v) {
                ++verses;
                const auto& verse = themes[th]["beats"][b]["verses"][v];
                same += verse["samples"].is_number() && verse["samples"].get<long>() > 0 &&
                        verse["samples"] == builtAnswer["themes"][th]["beats"][b]["verses"][v]["samples"];
            }
    EXPECT_GT(verses, 0u);
    EXPECT_EQ(same, verses) << "every verse's loop is found in the installed content, as long as the build's";
    EXPECT_EQ(run.err.find("error"), std::string::npos) << run.err;

    // The installed catalogues, moved with the rest, are found: the desktop's Chinese is spoken, and
    // --language's Russian.
    const struct {
        std::vector<std::string> options, env;
        const char* said;
    } languages[] = {{{}, {"LANG=zh_CN.UTF-8", "LANGUAGE=", "LC_ALL=", "LC_MESSAGES="}, "language zh_CN"},
                     {{"--language", "ru"}, {}, "language ru"}};
    for (const auto& l : languages) {
        std::vector<std::string> argv{(moved / "bin/quiv").string(), "--headless", "--verbose", "--data-dir", (t.path / "data").string()};
        argv.insert(argv.end(), l.options.begin(), l.options.end());
        std::vector<std::string> env{"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"};
        env.insert(env.end(), l.env.begin(), l.env.end());
        const kit::Ran said = kit::Run(argv, {.input = "quit\n", .env = env});
        EXPECT_EQ(said.exitCode, 0) << said.err;
        EXPECT_NE(said.err.find(l.said), std::string::npos) << said.err;
    }

    // The installed authoring tool hands its catalogue commands to the full tool installed beside it,
    // which reads the same installed copy.
    const kit::Ran check = kit::Run({(moved / "bin/quiv-author").string(), "check", "--paths-only"});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_NE(check.out.find(catalogue.string() + ": "), std::string::npos) << check.out << check.err;
}

}  // namespace
