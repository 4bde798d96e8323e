// quiv-author mix, run as the content author runs it.
#include <gtest/gtest.h>

#include "engine/audio/MasterBus.h"
#include "tests/engine/audio/AudioTestKit.h"
#include "tests/kit/Process.h"
#include "tests/kit/TempDir.h"

namespace {
using kit::TempDir;

// Runs quiv-author as the content author does.
kit::Ran Author(const std::string& args) { return kit::Run(kit::Command("quiv-author", args)); }

// The inputs differ in length, channel count and file format, so one run covers them all: 4800
// mono frames against 9600 stereo ones. Exact equality can be asked for because the test values
// survive their files unchanged.
TEST(MixCommandTest, SumsInputsAlignedAtSampleZeroForTheLongestLength) {
    TempDir dir{"author"};
    std::vector<float> mono(4800), stereo(2 * 9600);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = float(i % 100) / 400.0f;
    // Samples are interleaved, so even indices are left and odd ones right. Both values are binary
    // fractions that 24-bit FLAC holds exactly; a value such as 0.1 would be rounded and fail the
    // exact comparison below.
    for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = i % 2 ? -0.125f : 0.25f;
    ASSERT_TRUE(audiotest::WriteSound(dir.File("a.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, mono));
    ASSERT_TRUE(audiotest::WriteSound(dir.File("b.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2, stereo));

    const kit::Ran run = Author("mix --raw --out " + dir.File("out.wav") + " " + dir.File("a.wav") + " " + dir.File("b.flac"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SF_INFO info;
    const auto out = audiotest::ReadSound(dir.File("out.wav"), info);
    // Stops here on a wrong length, since the loop below indexes the output up to this frame
    // count.
    ASSERT_EQ(info.frames, 9600);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 48000);
    for (size_t i = 0; i < 9600; ++i) {
        // Past its end the mono clip counts as silence, and before it the same sample goes to both
        // sides. At frame 99 that is 0.2475, giving 0.4975 left and 0.1225 right.
        const float m = i < mono.size() ? mono[i] : 0.0f;
        ASSERT_EQ(out[2 * i], m + 0.25f) << i;
        ASSERT_EQ(out[2 * i + 1], m - 0.125f) << i;
    }
}

// Without --raw the preview is what the game plays out: through its master bus, held under -1 dBTP.
TEST(MixCommandTest, APreviewGoesThroughTheMasterBus) {
    TempDir dir{"author"};
    std::vector<float> loud(48000);
    for (size_t i = 0; i < loud.size(); ++i) loud[i] = 0.8f * float(std::sin(0.05 * double(i)));
    ASSERT_TRUE(audiotest::WriteSound(dir.File("a.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, loud));
    ASSERT_TRUE(audiotest::WriteSound(dir.File("b.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, loud));
    const kit::Ran run = Author("mix --out " + dir.File("out.wav") + " " + dir.File("a.wav") + " " + dir.File("b.wav"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SF_INFO info;
    const auto out = audiotest::ReadSound(dir.File("out.wav"), info);
    EXPECT_EQ(info.frames, 48000);
    float peak = 0;
    for (const float v : out) peak = std::max(peak, std::abs(v));
    // -1 dB as an amplitude is 10^(-1/20), about 0.891.
    EXPECT_LT(peak, 0.891f);  // the plain sum would reach 1.6
    EXPECT_GT(peak, 0.7f);    // rounded off under the ceiling, not turned down
}

// The bus's look-ahead is made up for: the preview lags its inputs by nothing and is as long as the
// longest. Quiet inputs, far under the compressor's threshold, come out only made up.
TEST(MixCommandTest, APreviewIsAlignedWithItsInputsAndAsLongAsTheLongest) {
    TempDir dir{"author"};
    std::vector<float> a(30000), b(2 * 4800);
    for (size_t i = 0; i < a.size(); ++i) a[i] = 0.001f * float(std::sin(0.01 * double(i)));
    // i / 2 is the frame, so both channels click together at frames 300, 1000, 1700 and so on to
    // 4500. A shift of even one frame would miss by about a whole click, far beyond the tolerance
    // below.
    for (size_t i = 0; i < b.size(); ++i) b[i] = i / 2 % 700 == 300 ? 0.001f : 0.0f;  // clicks
    ASSERT_TRUE(audiotest::WriteSound(dir.File("a.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, a));
    ASSERT_TRUE(audiotest::WriteSound(dir.File("b.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, b));
    // The shorter file comes first, so a length taken from the first input would give 4800 frames
    // and fail.
    const kit::Ran run = Author("mix --out " + dir.File("out.wav") + " " + dir.File("b.wav") + " " + dir.File("a.wav"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SF_INFO info;
    const auto out = audiotest::ReadSound(dir.File("out.wav"), info);
    ASSERT_EQ(info.frames, 30000);
    // Decibels to an amplitude factor: 20 dB would be a factor of 10.
    const double makeup = std::pow(10.0, engine::MasterBus::kMakeupDb / 20);
    for (size_t i = 0; i < 30000; ++i) {
        // The left sample of b stands for both sides, as its channels are equal.
        const double in = a[i] + (i < 4800 ? b[2 * i] : 0.0f);
        ASSERT_NEAR(out[2 * i], in * makeup, 1e-6) << i;
        ASSERT_NEAR(out[2 * i + 1], in * makeup, 1e-6) << i;
    }
}

TEST(MixCommandTest, BadInvocationsFailWithAClearMessage) {
    TempDir dir{"author"};
    ASSERT_TRUE(audiotest::WriteSound(dir.File("a.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, std::vector<float>(10, 0.1f)));
    struct Case {
        std::string args;
        std::string message;
    };
    // Each row breaks one thing: an input that does not exist, no inputs, an output folder that
    // does not exist, no --out. The message must name the path or argument at fault.
    const Case cases[] = {
        {"mix --out " + dir.File("o.wav") + " " + dir.File("missing.ogg"), dir.File("missing.ogg")},
        {"mix --out " + dir.File("o.wav"), "inputs"},
        {"mix --out /nonexistent-folder/o.wav " + dir.File("a.wav"), "/nonexistent-folder/o.wav"},
        {"mix " + dir.File("a.wav"), "--out"},
    };
    for (const Case& c : cases) {
        const kit::Ran run = Author(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
    }
    // Asking for help succeeds even though the required arguments are absent.
    EXPECT_EQ(Author("mix --help").exitCode, 0);
}

}  // namespace
