// Decoding, resampling and refusing bad files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/LoopMarker.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestKit.h"
#include "tests/kit/TempDir.h"

namespace {
using kit::TempDir;
using engine::AudioClip;

struct Format {
    const char* file;
    int format;
    double tolerance;  // lossy formats only come close
};

TEST(AudioClipTest, DecodesWavFlacAndOggAt48kHzStereo) {
    TempDir dir{"audio"};
    std::vector<float> samples;
    for (int i = 0; i < 4800; ++i) {
        samples.push_back(0.5f * float(std::sin(2 * M_PI * 440 * i / 48000.0)));
        samples.push_back(0.25f * float(std::sin(2 * M_PI * 220 * i / 48000.0)));
    }
    const Format formats[] = {{"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.0},
                              {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0 / 32768},
                              {"beat.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.0 / 32768},
                              {"verse.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.05}};
    for (const Format& f : formats) {
        SCOPED_TRACE(f.file);
        const std::string path = dir.File(f.file);
        ASSERT_TRUE(audiotest::WriteSound(path, f.format, 48000, 2, samples));

        const auto clip = AudioClip::Load(path);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Name(), std::filesystem::path(f.file).stem().string());
        EXPECT_EQ(clip->Rate(), 48000);
        EXPECT_EQ(clip->Channels(), 2);
        EXPECT_EQ(clip->Frames(), 4800);
        EXPECT_DOUBLE_EQ(clip->Seconds(), 0.1);
        double worst = 0;
        for (size_t i = 0; i < samples.size(); ++i)
            worst = std::max(worst, double(std::fabs(clip->Samples()[i] - samples[i])));
        EXPECT_LE(worst, f.tolerance);
    }
}

TEST(AudioClipResampleTest, From44100KeepsDurationAndPitch) {
    TempDir dir{"audio"};
    // One second of mono 441 Hz: exactly 441 cycles, so zero crossings tell the pitch.
    std::vector<float> samples(44100);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * float(std::sin(2 * M_PI * 441 * double(i) / 44100.0));
    const std::string path = dir.File("cd.wav");
    ASSERT_TRUE(audiotest::WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, samples));

    const auto clip = AudioClip::Load(path);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Frames(), 48000);
    EXPECT_DOUBLE_EQ(clip->Seconds(), 1.0);
    EXPECT_EQ(clip->Channels(), 1);
    // Away from the edges the signal is the same sine at the new rate.
    double worst = 0;
    for (int i = 1000; i < 47000; ++i)
        worst = std::max(worst, std::fabs(double(clip->Samples()[size_t(i)]) - 0.5 * std::sin(2 * M_PI * 441 * i / 48000.0)));
    EXPECT_LT(worst, 1e-3);
}

TEST(AudioClipErrorTest, UnusableFilesGiveNoClipAndNameTheFile) {
    TempDir dir{"audio"};
    const std::string garbage = dir.File("garbage.wav");
    std::ofstream(garbage) << "this is not a sound file";
    const std::string empty = dir.File("empty.wav");
    ASSERT_TRUE(audiotest::WriteSound(empty, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, {}));
    const std::string surround = dir.File("surround.wav");
    ASSERT_TRUE(audiotest::WriteSound(surround, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 6, std::vector<float>(600, 0.1f)));

    struct Case {
        std::string path;
        const char* reason;
    };
    for (const Case& c : {Case{dir.File("missing.ogg"), "cannot read"}, Case{garbage, "cannot read"},
                          Case{empty, "no audio"}, Case{surround, "6 channels"}}) {
        engine::LogCapture log;
        EXPECT_FALSE(AudioClip::Load(c.path)) << c.path;
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u) << c.path;
        EXPECT_TRUE(log.Contains(c.path)) << log.Lines()[0].text;
        EXPECT_TRUE(log.Contains(c.reason)) << log.Lines()[0].text;
    }
}

// A forward loop of the sampler chunk from the first frame marks where the loop ends and its tail begins.
TEST(AudioClipTest, ALoopMarkerSplitsTheFileIntoTheLoopAndItsTail) {
    TempDir dir;
    struct Case {
        int64_t loopStart, loopEnd;  // the marker; loopEnd 0: none
        int64_t frames, tail;        // what the clip makes of 300 frames
    };
    const Case cases[] = {{0, 0, 300, 0}, {0, 200, 200, 100}, {0, 150, 150, 150}, {10, 200, 300, 0}, {0, 300, 300, 0}};
    std::vector<float> samples(300);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(i) / 1024.0f;
    for (const Case& c : cases) {
        const std::string path = dir.File("loop" + std::to_string(c.loopEnd) + "_" + std::to_string(c.loopStart) + ".wav");
        ASSERT_TRUE(audiotest::WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, samples, {c.loopStart, c.loopEnd}));
        const auto clip = AudioClip::Load(path);
        ASSERT_TRUE(clip) << path;
        EXPECT_EQ(clip->Frames(), c.frames) << path;
        EXPECT_EQ(clip->TailFrames(), c.tail) << path;
        if (c.tail > 0) {
            EXPECT_EQ(clip->Tail()[0], samples[size_t(c.frames)]) << path;
        }
        EXPECT_EQ(clip->Samples().size(), size_t(c.frames));
    }
}

// The installed game's FLAC copy of a 16-bit WAV loop is the same clip: its loop, its tail, every sample.
TEST(AudioClipTest, AFlacCopyOfALoopIsTheSameClipAsItsWav) {
    TempDir dir;
    std::vector<int16_t> samples(2 * 300);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i * 7919) % 65536 - 32768);
    for (const int64_t loopEnd : {int64_t(0), int64_t(200), int64_t(100)}) {
        const std::string wav = dir.File("loop" + std::to_string(loopEnd) + ".wav");
        const std::string flac = dir.File("loop" + std::to_string(loopEnd) + ".flac");
        ASSERT_TRUE(audiotest::WriteSound16(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, samples, {0, loopEnd}));
        std::string why;
        ASSERT_TRUE(engine::WriteFlacCopy(wav, flac, why)) << why;
        const auto a = AudioClip::Load(wav), b = AudioClip::Load(flac);
        ASSERT_TRUE(a && b) << flac;
        EXPECT_EQ(b->Frames(), a->Frames()) << flac;
        EXPECT_EQ(b->TailFrames(), a->TailFrames()) << flac;
        EXPECT_TRUE(std::equal(a->Samples().begin(), a->Samples().end(), b->Samples().begin(), b->Samples().end())) << flac;
        EXPECT_TRUE(std::equal(a->Tail().begin(), a->Tail().end(), b->Tail().begin(), b->Tail().end())) << flac;
    }
    // Only a 16-bit WAV is copied: a float one would lose its samples.
    const std::string floats = dir.File("floats.wav");
    ASSERT_TRUE(audiotest::WriteSound(floats, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, std::vector<float>(100, 0.25f)));
    std::string why;
    EXPECT_FALSE(engine::WriteFlacCopy(floats, dir.File("floats.flac"), why));
    EXPECT_NE(why.find("not a 16-bit WAV"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(dir.File("floats.flac")));
}

// A FLAC's comment marks the loop only in the exact form the copy writes; anything else loops the whole file.
TEST(AudioClipTest, AFlacsLoopCommentIsReadOnlyInItsExactForm) {
    TempDir dir;
    struct Case {
        const char* comment;
        int64_t frames;  // what the clip makes of 300 frames
    };
    const Case cases[] = {{"loop-end=200", 200}, {"loop-end=0", 300},  {"loop-end=-5", 300}, {"loop-end=20x", 300},
                          {"loop-end=", 300},    {"a loop", 300},     {"loop-end=300", 300}, {"loop-end=99999999999999999999", 300}};
    for (const Case& c : cases) {
        const std::string path = dir.File("c.flac");
        SF_INFO info{.frames = 0, .samplerate = 48000, .channels = 1, .format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16, .sections = 0, .seekable = 0};
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_TRUE(f);
        sf_set_string(f, SF_STR_COMMENT, c.comment);
        std::vector<int16_t> samples(300, 1000);
        ASSERT_EQ(sf_writef_short(f, samples.data(), 300), 300);
        sf_close(f);
        const auto clip = AudioClip::Load(path);
        ASSERT_TRUE(clip) << c.comment;
        EXPECT_EQ(clip->Frames(), c.frames) << c.comment;
    }
}

// A tail longer than its loop sounds over several repeats: folded, each part lands a whole loop later.
TEST(AudioClipTest, ATailLongerThanItsLoopIsFoldedOntoIt) {
    std::vector<float> samples = {1, 2, 3, 10, 20, 30, 100, 200};  // a loop of 3, then a tail of 5
    for (float& s : samples) s /= 1024;
    const auto clip = AudioClip::FromLoop("long", 1, samples, 3);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Frames(), 3);
    EXPECT_EQ(std::vector<float>(clip->Tail().begin(), clip->Tail().end()), (std::vector<float>{110 / 1024.f, 220 / 1024.f, 30 / 1024.f}));
}

// 16-bit PCM at 48 kHz is kept as int16 (half the memory), everything else as floats; either way
// every sample read is the float the decoder gives for the file, the tail and a folded tail included.
TEST(AudioClipTest, SixteenBitFilesAreKeptAsInt16AndReadAsTheDecodersFloats) {
    TempDir dir;
    struct Case {
        const char* file;
        int format, rate, channels;
        int64_t frames, loopEnd;  // loopEnd 0: no marker
        bool pcm16;
    };
    const Case cases[] = {
        {"stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 3001, 0, true},
        {"tail.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 3000, 2000, true},
        {"even.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 3000, 1500, true},      // a tail as long as its loop
        {"folded.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 3000, 700, false},    // sums may pass 16 bits
        {"beat.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, 2500, 0, true},
        {"beat.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 48000, 1, 2500, 0, true},
        {"cd.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 2205, 0, false},           // resampled
        {"hi.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 2000, 0, false},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, 2000, 0, false},
        {"verse.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 2, 4000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.File(c.file);
        // Full scale both ways, zeros, and loud noise, so a scale or a sign off by one shows.
        std::vector<int16_t> samples(size_t(c.frames * c.channels));
        uint32_t noise = 12345;
        for (size_t i = 0; i < samples.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            samples[i] = i % 97 == 0 ? -32768 : i % 89 == 0 ? 32767 : i % 83 == 0 ? 0 : int16_t(noise >> 16);
        }
        ASSERT_TRUE(audiotest::WriteSound16(path, c.format, c.rate, c.channels, samples, {0, c.loopEnd}));
        // The reference: the file's floats as libsndfile decodes them, made a clip the float way.
        SF_INFO read{};
        const auto decoded = audiotest::ReadSound(path, read);
        const auto expected = AudioClip::FromLoop("ref", c.channels, decoded, c.loopEnd > 0 ? c.loopEnd : -1, c.rate);
        const auto clip = AudioClip::Load(path);
        ASSERT_TRUE(clip && expected);
        EXPECT_EQ(clip->IsPcm16(), c.pcm16);
        ASSERT_EQ(clip->Frames(), expected->Frames());
        ASSERT_EQ(clip->TailFrames(), expected->TailFrames());
        const size_t stored = size_t(clip->Frames() + clip->TailFrames()) * size_t(c.channels);
        EXPECT_EQ(clip->SampleBytes(), stored * (c.pcm16 ? 2 : 4));
        const auto bits = [](float x) {
            uint32_t b;
            std::memcpy(&b, &x, sizeof b);
            return b;
        };
        for (size_t i = 0; i < clip->Samples().size(); ++i)
            ASSERT_EQ(bits(clip->Samples()[i]), bits(expected->Samples()[i])) << "sample " << i;
        for (size_t i = 0; i < clip->Tail().size(); ++i) ASSERT_EQ(bits(clip->Tail()[i]), bits(expected->Tail()[i])) << "tail " << i;
        EXPECT_EQ(clip->Samples().ToVector(), expected->Samples().ToVector());
    }
}

TEST(AudioClipErrorTest, NonFiniteSamplesAreSilenced) {
    const auto clip = AudioClip::FromSamples("nan", 1, {0.5f, NAN, INFINITY, -0.5f});
    ASSERT_TRUE(clip);
    EXPECT_EQ(std::vector<float>(clip->Samples().begin(), clip->Samples().end()), (std::vector<float>{0.5f, 0.f, 0.f, -0.5f}));
}

}  // namespace

// The game learns each loop's length from its header at start and decodes it later: the two must
// agree to the frame, resampled and looped files included, and an unusable header is refused alike.
TEST(AudioClipProbeTest, TheHeadersLengthIsTheDecodedLength) {
    TempDir dir;
    struct Case {
        const char* file;
        int format, rate, channels;
        int64_t frames, loopEnd;  // loopEnd 0: no marker
    };
    const Case cases[] = {
        {"plain.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 4800, 0},
        {"cd.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, 44100, 0},
        {"odd.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, 37, 0},
        {"hi.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 2, 9601, 0},
        {"verse.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 20000, 0},
        {"tail.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, 3000, 2000},
        {"tail32k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 32000, 2, 3001, 1999},
        {"folded8k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 900, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.File(c.file);
        std::vector<float> samples(size_t(c.frames * c.channels));
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * float(std::sin(double(i) * 0.01));
        ASSERT_TRUE(audiotest::WriteSound(path, c.format, c.rate, c.channels, samples, {0, c.loopEnd}));
        const auto clip = AudioClip::Load(path);
        const auto info2 = AudioClip::Probe(path);
        ASSERT_TRUE(clip);
        ASSERT_TRUE(info2);
        EXPECT_EQ(info2->frames, clip->Frames());
        EXPECT_EQ(info2->channels, clip->Channels());
    }
    const std::string garbage = dir.File("garbage.wav");
    std::ofstream(garbage) << "this is not a sound file";
    const std::string surround = dir.File("surround.wav");
    ASSERT_TRUE(audiotest::WriteSound(surround, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 6, std::vector<float>(600, 0.1f)));
    for (const std::string& path : {garbage, surround, dir.File("missing.wav")}) {
        engine::LogCapture log;
        EXPECT_FALSE(AudioClip::Probe(path));
        EXPECT_TRUE(log.Contains(path));
    }
}
