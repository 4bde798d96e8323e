// quiv-author render and mix on a disk that fills while they write: they say so with a failing
// exit code, and the file that was at --out stays as it was (they write beside it and rename only a
// file written whole). The full disk is a file size limit on the program: its writes fail past it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/engine/audio/AudioTestKit.h"
#include "tests/kit/Process.h"
#include "tests/kit/TempDir.h"

namespace {
namespace fs = std::filesystem;

const std::string kMix = QUIV_SOURCE_DIR "/tests/e2e/fixtures/Pop_v1.quivmix";  // 4.7 s of pop
constexpr long long kRoom = 96 * 1024;  // far less than any of these outputs

std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(dir)) names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Case {
    const char* what;
    const char* out;      // the output's name
    const char* command;  // quiv-author's command before --out
    bool earlier;         // an earlier output stands at --out
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class WholeOutputTest : public ::testing::TestWithParam<Case> {};

TEST_P(WholeOutputTest, AFullDiskFailsAndLeavesWhatWasThere) {
    const Case& c = GetParam();
    kit::TempDir dir{"whole"};
    std::vector<float> input(2 * 96000);
    for (size_t i = 0; i < input.size(); ++i) input[i] = 0.25f * float((i * 7919) % 1000) / 1000.0f;
    ASSERT_TRUE(audiotest::WriteSound(dir.File("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, input));
    const std::string earlier = "the take rendered yesterday";
    if (c.earlier) dir.Write(c.out, earlier);
    const auto before = FilesIn(dir.path);

    std::string args = std::string(c.command) + " --out " + dir.File(c.out);
    for (size_t at; (at = args.find("IN")) != std::string::npos;) args.replace(at, 2, dir.File("in.wav"));
    if (args.find("MIX") != std::string::npos) args.replace(args.find("MIX"), 3, kMix);
    const kit::Ran full = kit::Run(kit::Command("quiv-author", args), {.fileSizeLimit = kRoom});
    EXPECT_NE(full.exitCode, 0) << c.what << " reported success on a full disk\n" << full.err;
    EXPECT_NE(full.err.find("nothing was replaced"), std::string::npos) << full.err;
    EXPECT_EQ(FilesIn(dir.path), before) << c.what << ": a temporary or a broken output is left";
    if (c.earlier) EXPECT_EQ(dir.Read(c.out), earlier) << c.what;

    // With room, the same command replaces it whole and leaves no temporary.
    const kit::Ran roomy = kit::Run(kit::Command("quiv-author", args));
    ASSERT_EQ(roomy.exitCode, 0) << roomy.err;
    SF_INFO info{};
    EXPECT_FALSE(audiotest::ReadSound(dir.File(c.out), info).empty()) << c.what;
    auto after = before;
    if (!c.earlier) after.push_back(c.out), std::sort(after.begin(), after.end());
    EXPECT_EQ(FilesIn(dir.path), after);
}

INSTANTIATE_TEST_SUITE_P(Outputs, WholeOutputTest,
                         ::testing::Values(Case{"render over a FLAC", "take.flac", "render MIX", true},
                                           Case{"render to a new WAV", "take.wav", "render MIX", false},
                                           Case{"render over a WAV", "take.wav", "render MIX", true},
                                           Case{"mix over a WAV", "preview.wav", "mix IN IN", true},
                                           Case{"mix to a new WAV", "preview.wav", "mix --raw IN", false}),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
