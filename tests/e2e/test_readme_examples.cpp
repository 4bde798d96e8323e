// The README's headless examples, read out of README.md and run as written through bash (only the path of
// the binary is this build's), each on the fresh data folder it makes: the screenshot is written, and the
// recording goes from the home screen's music to the stage, where the dragged tile's loop plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/QuivProcess.h"
#include "tests/engine/audio/AudioTestKit.h"
#include "tests/kit/Process.h"
#include "tests/kit/TempDir.h"

namespace {
namespace fs = std::filesystem;

// The code blocks of README.md that run the game headless, in order.
std::vector<std::string> HeadlessExamples() {
    const std::string readme = kit::ReadFile(fs::path(QUIV_SOURCE_DIR) / "README.md");
    std::vector<std::string> out;
    for (size_t at = 0; (at = readme.find("\n```\n", at)) != std::string::npos;) {
        const size_t end = readme.find("\n```", at + 5);
        if (end == std::string::npos) break;
        std::string block = readme.substr(at + 5, end - at - 5);
        if (block.find("--headless") != std::string::npos) out.push_back(block);
        at = end + 4;
    }
    return out;
}

// Peak of each quarter second of an interleaved stereo 48 kHz recording.
std::vector<float> QuarterPeaks(const std::vector<float>& s) {
    std::vector<float> out;
    const size_t quarter = 48000 / 4 * 2;
    for (size_t i = 0; i < s.size(); i += quarter) {
        float peak = 0;
        for (size_t j = i; j < std::min(s.size(), i + quarter); ++j) peak = std::max(peak, std::abs(s[j]));
        out.push_back(peak);
    }
    return out;
}

TEST(ReadmeExamplesTest, TheHeadlessExamplesRunAsWrittenOnAFreshDataFolderAndDoWhatTheReadmeSays) {
    const std::vector<std::string> examples = HeadlessExamples();
    ASSERT_GE(examples.size(), 2u) << "README lost its headless examples";
    int screenshots = 0, recordings = 0;
    for (const std::string& written : examples) {
        SCOPED_TRACE(written);
        std::string script = written;
        for (size_t at; (at = script.find("./build/quiv ")) != std::string::npos;) script.replace(at, 12, kit::Program("quiv"));
        kit::TempDir tmp{"readme"};
        // mktemp -d makes its folder in TMPDIR; no region, so no app-open ad (those show in "RU" only).
        const kit::Ran ran = kit::Run({"/bin/bash", "-c", "set -eo pipefail\n" + script},
                                      {.input = "", .env = {"TMPDIR=" + tmp.string(), "LC_ALL=C.UTF-8"}, .timeoutSeconds = 120});
        ASSERT_EQ(ran.exitCode, 0) << ran.out << ran.err;
        EXPECT_EQ(ran.out.find("\"ok\":false"), std::string::npos) << "a command of the example was refused: " << ran.out;
        std::vector<fs::path> outs;
        for (const auto& entry : fs::directory_iterator(tmp.path)) outs.push_back(entry.path());
        ASSERT_EQ(outs.size(), 1u) << "the example's own folder";
        for (const auto& f : fs::recursive_directory_iterator(outs[0])) {
            if (f.path().extension() == ".png") {
                ++screenshots;
                const std::string png = kit::ReadFile(f.path());
                EXPECT_GT(png.size(), 1000u) << f.path();
                EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << f.path();
            } else if (f.path().extension() == ".wav") {
                ++recordings;
                SF_INFO info;
                const std::vector<float> samples = audiotest::ReadSound(f.path().string(), info);
                ASSERT_EQ(info.channels, 2);
                ASSERT_EQ(info.samplerate, 48000);
                const std::vector<float> peaks = QuarterPeaks(samples);
                // Home music, then a quiet second as the stage opens (the music fades out, no loop yet), then
                // sound to the end: the loop of the tile the example drags onto a performer.
                const auto heard = [](float p) { return p > 1e-3f; };
                size_t at = 0, quietRun = 0;
                while (at < peaks.size() && !heard(peaks[at])) ++at;
                ASSERT_LT(at, peaks.size()) << "the recording is silent";
                for (; at < peaks.size() && quietRun < 4; ++at) quietRun = heard(peaks[at]) ? 0 : quietRun + 1;
                EXPECT_EQ(quietRun, 4u) << "no quiet second between the home screen's music and the stage";
                while (at < peaks.size() && !heard(peaks[at])) ++at;
                EXPECT_LT(at, peaks.size()) << "nothing heard on the stage";
                ASSERT_GE(peaks.size(), 20u);
                EXPECT_TRUE(std::all_of(peaks.end() - 20, peaks.end(), heard)) << "the last 5 s are not all the stage's loop";
            }
        }
    }
    EXPECT_GE(screenshots, 1) << "no example wrote a screenshot";
    EXPECT_GE(recordings, 1) << "no example wrote a recording";
}

}  // namespace
