#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <thread>
#include <vector>

#include "engine/audio/AudioRecorder.h"
#include "engine/audio/MasterBus.h"
#include "tests/engine/audio/AudioTestKit.h"
#include "tests/kit/TempDir.h"

namespace {

using engine::AudioRecorder;
using engine::RecordFormat;

std::vector<float> Tone(int frames, float level = 0.5f) {
    std::vector<float> s(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        s[size_t(2 * i)] = level * float(std::sin(i * 0.05));
        s[size_t(2 * i + 1)] = level * float(std::cos(i * 0.031));
    }
    return s;
}

TEST(RecordFormatTest, NamesAndExtensions) {
    EXPECT_EQ(engine::RecordFormatNamed("FLAC"), RecordFormat::Flac);
    EXPECT_EQ(engine::RecordFormatNamed("ogg"), RecordFormat::Ogg);
    EXPECT_FALSE(engine::RecordFormatNamed("mp3"));
    EXPECT_EQ(engine::RecordFormatOfPath("/a.b/take.WAV"), RecordFormat::Wav);
    EXPECT_EQ(engine::RecordFormatOfPath("take.oga"), RecordFormat::Ogg);
    EXPECT_FALSE(engine::RecordFormatOfPath("/a.flac/take"));
    EXPECT_FALSE(engine::RecordFormatOfPath("take.aiff"));
}

// Each format holds what went in: WAV to the bit, FLAC to its 24-bit step, Vorbis as a lossy
// but faithful copy (same length, close in level).
TEST(RecordFormatTest, EachFormatHoldsTheTake) {
    kit::TempDir dir{"recfmt"};
    const auto tone = Tone(48000);
    struct Case { RecordFormat format; const char* file; int sfFormat; double tolerance; } cases[] = {
        {RecordFormat::Wav, "t.wav", SF_FORMAT_WAV, 0},
        {RecordFormat::Flac, "t.flac", SF_FORMAT_FLAC, 1.0 / (1 << 23) + 1e-9},
        {RecordFormat::Ogg, "t.ogg", SF_FORMAT_OGG, 0.05},
    };
    for (const auto& c : cases) {
        AudioRecorder rec(false);
        ASSERT_TRUE(rec.Start(dir.File(c.file), {.format = c.format}));
        rec.Write(tone.data(), 48000, 100);
        EXPECT_EQ(rec.FirstFrame(), 100);
        rec.Stop();
        SF_INFO info;
        const auto back = audiotest::ReadSound(dir.File(c.file), info);
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.sfFormat) << c.file;
        ASSERT_EQ(info.frames, 48000) << c.file;
        EXPECT_EQ(info.channels, 2);
        double worst = 0;
        for (size_t i = 0; i < back.size(); ++i) worst = std::max(worst, double(std::fabs(back[i] - tone[i])));
        EXPECT_LE(worst, c.tolerance) << c.file;
    }
}

// The stage's take runs the plain sum through a bus of its own from its first sample: the file is
// that bus's answer to the take alone, aligned with it and as long (the bus's look-ahead is dropped
// at the start and pushed out with silence at the stop), takes shorter than the look-ahead too,
// written here or on the writer thread.
TEST(RecordFormatTest, AnOwnBusTakeIsTheBusOverTheTakeAloneAlignedAndAsLong) {
    kit::TempDir dir{"recfmt"};
    constexpr int kAhead = engine::MasterBus::kLookahead;
    const auto tone = Tone(20000, 0.9f);
    struct Case { int frames, block; bool threaded; } cases[] = {
        {20000, 3000, false}, {20000, 3000, true}, {20000, 7, false}, {kAhead, 1, false}, {kAhead + 1, 64, true},
        {10, 512, false}, {10, 512, true}, {0, 512, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames in blocks of " + std::to_string(c.block) + (c.threaded ? ", threaded" : ""));
        AudioRecorder rec(c.threaded, c.threaded);
        ASSERT_TRUE(rec.Start(dir.File("own.wav"), {.ownBus = true}));
        for (int at = 0; at < c.frames; at += c.block) {
            const int n = std::min(c.block, c.frames - at);
            if (c.threaded) rec.Capture(tone.data() + 2 * at, n, 5000 + at);
            else rec.Write(tone.data() + 2 * at, n, 5000 + at);
        }
        rec.Stop();
        EXPECT_EQ(rec.FramesWritten(), c.frames);
        EXPECT_EQ(rec.FirstFrame(), c.frames > 0 ? 5000 : -1);

        engine::MasterBus bus;
        std::vector<float> want(tone.begin(), tone.begin() + 2 * c.frames);
        want.resize(want.size() + 2 * kAhead, 0.0f);
        bus.Process(want.data(), c.frames + kAhead);
        SF_INFO info;
        const auto got = audiotest::ReadSound(dir.File("own.wav"), info);
        ASSERT_EQ(info.frames, c.frames);
        for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[2 * kAhead + i]) << i;
    }
}

// With a device, blocks go through the ring to the recorder's own writer thread: all of them land,
// in order, and Stop waits for the last.
TEST(RecordFormatTest, TheWriterThreadWritesEveryCapturedBlock) {
    kit::TempDir dir{"recfmt"};
    AudioRecorder rec(true, true);
    ASSERT_TRUE(rec.Start(dir.File("w.flac"), {.format = RecordFormat::Flac}));
    const auto tone = Tone(512 * 200);
    for (int b = 0; b < 200; ++b) {
        rec.Capture(tone.data() + 2 * 512 * b, 512, 512 * b);
        if (b % 20 == 0) std::this_thread::yield();
    }
    EXPECT_EQ(rec.FramesCaptured(), 512 * 200);
    rec.Stop();
    EXPECT_EQ(rec.FramesWritten(), 512 * 200);
    EXPECT_EQ(rec.FirstFrame(), 0);
    SF_INFO info;
    const auto back = audiotest::ReadSound(dir.File("w.flac"), info);
    ASSERT_EQ(info.frames, 512 * 200);
    for (size_t i = 0; i < back.size(); ++i) ASSERT_NEAR(back[i], tone[i], 1.0 / (1 << 22)) << i;
}

}  // namespace
