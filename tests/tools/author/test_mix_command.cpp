// quiv-author mix, run as the content author runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/engine/audio/AudioTestKit.h"

namespace {
using audiotest::TempDir;

struct Outcome {
    int code;
    std::string err;
};

Outcome Author(const TempDir& dir, const std::string& args) {
    const std::string err = dir.File("stderr.txt");
    const std::string command = std::string(QUIV_BINARY_DIR) + "/quiv-author " + args + " 2>" + err + " >/dev/null";
    const int status = std::system(command.c_str());
    std::stringstream text;
    text << std::ifstream(err).rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

TEST(MixCommandTest, SumsInputsAlignedAtSampleZeroForTheLongestLength) {
    TempDir dir;
    std::vector<float> mono(4800), stereo(2 * 9600);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = float(i % 100) / 400.0f;
    for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = i % 2 ? -0.125f : 0.25f;
    ASSERT_TRUE(audiotest::WriteSound(dir.File("a.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, mono));
    ASSERT_TRUE(audiotest::WriteSound(dir.File("b.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2, stereo));

    const Outcome run = Author(dir, "mix --out " + dir.File("out.wav") + " " + dir.File("a.wav") + " " + dir.File("b.flac"));
    ASSERT_EQ(run.code, 0) << run.err;
    SF_INFO info;
    const auto out = audiotest::ReadSound(dir.File("out.wav"), info);
    ASSERT_EQ(info.frames, 9600);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 48000);
    for (size_t i = 0; i < 9600; ++i) {
        const float m = i < mono.size() ? mono[i] : 0.0f;
        ASSERT_EQ(out[2 * i], m + 0.25f) << i;
        ASSERT_EQ(out[2 * i + 1], m - 0.125f) << i;
    }
}

TEST(MixCommandTest, BadInvocationsFailWithAClearMessage) {
    TempDir dir;
    ASSERT_TRUE(audiotest::WriteSound(dir.File("a.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, std::vector<float>(10, 0.1f)));
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"mix --out " + dir.File("o.wav") + " " + dir.File("missing.ogg"), dir.File("missing.ogg")},
        {"mix --out " + dir.File("o.wav"), "inputs"},
        {"mix --out /nonexistent-folder/o.wav " + dir.File("a.wav"), "/nonexistent-folder/o.wav"},
        {"mix " + dir.File("a.wav"), "--out"},
    };
    for (const Case& c : cases) {
        const Outcome run = Author(dir, c.args);
        EXPECT_EQ(run.code, 1) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
    }
    EXPECT_EQ(Author(dir, "mix --help").code, 0);
}

}  // namespace
