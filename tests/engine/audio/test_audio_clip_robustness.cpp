// Damaged WAV, FLAC and Ogg files: no clip and an error naming the file, or a
// clip the mixer can play (mono or stereo, within the length guard, finite samples).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestKit.h"
#include "tests/kit/Damaged.h"
#include "tests/kit/QuietLog.h"
#include "tests/kit/TempDir.h"

namespace {
using engine::AudioClip;

TEST(AudioClipRobustnessTest, ADamagedFileGivesNoClipAndNamesItOrAPlayableClip) {
    kit::TempDir dir{"audio"};
    std::vector<float> samples;
    for (int i = 0; i < 2400; ++i) samples.push_back(0.5f * float(std::sin(i * 0.05)));
    const std::pair<const char*, int> formats[] = {{"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                                   {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                                                   {"loop.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                                   {"loop.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS}};
    // (libsndfile's Vorbis reader leaks its header state when a damaged Ogg file fails to open:
    // the library's leak, suppressed in tests/lsan.supp.)
    kit::QuietLog quiet;
    uint32_t seed = 51;
    for (const auto& [name, format] : formats) {
        SCOPED_TRACE(name);
        const std::string valid = dir.File(name);
        ASSERT_TRUE(audiotest::WriteSound(valid, format, 44100, 1, samples));
        const std::string damagedPath = dir.File(std::string("damaged-") + name);
        robust::Sweep(robust::DamagedTexts(kit::ReadFile(valid), seed++, 32, 64), [&](const robust::Damaged& c, robust::Tally& tally) {
            kit::WriteFile(damagedPath, c.text);
            engine::LogCapture log;
            const auto clip = AudioClip::Load(damagedPath);
            if (!clip) {
                tally.Refused();
                ASSERT_GE(log.Count(engine::LogLevel::Error), 1u);
                EXPECT_NE(log.Lines().back().text.find(damagedPath), std::string::npos) << log.Lines().back().text;
                return;
            }
            tally.Loaded();
            EXPECT_TRUE(clip->Channels() == 1 || clip->Channels() == 2);
            EXPECT_GT(clip->Frames(), 0);
            EXPECT_LE(clip->Frames(), AudioClip::kMaxFrames);
            ASSERT_EQ(clip->Samples().size(), size_t(clip->Frames()) * size_t(clip->Channels()));
            size_t bad = 0;
            for (float v : clip->Samples()) bad += !(std::fabs(v) <= 128.0f);  // finite, and no overflow ahead
            EXPECT_EQ(bad, 0u);
        });
    }
}

TEST(AudioClipRobustnessTest, AbsurdFloatSamplesArePinnedBeforeTheResampler) {
    kit::TempDir dir{"audio"};
    std::vector<float> samples(4800, 0.25f);
    samples[100] = 1e30f;
    samples[200] = -3e38f;
    samples[300] = 2.0f;  // past full scale, but a float file may hold that
    for (const int rate : {48000, 44100, 15488}) {  // 15488 Hz: the resampler rings well past its input
        const std::string path = dir.File("huge" + std::to_string(rate) + ".wav");
        ASSERT_TRUE(audiotest::WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, 1, samples));
        const auto clip = AudioClip::Load(path);
        ASSERT_TRUE(clip) << rate;
        float most = 0;
        for (float v : clip->Samples()) most = std::max(most, std::isfinite(v) ? std::fabs(v) : 1e38f);
        EXPECT_LE(most, 64.0f) << rate << ": pinned after resampling too";
        if (rate == 48000) {
            EXPECT_FLOAT_EQ(clip->Samples()[300], 2.0f) << "a sample past full scale is kept";
        }
    }
}

// A loop point a few frames in folds a long tail onto a short one (a damaged sampler chunk,
// found by the clip fuzzer): the sums are held to the same bound as every sample.
TEST(AudioClipRobustnessTest, ATailFoldedOntoATinyLoopIsPinnedToo) {
    const auto clip = AudioClip::FromLoop("tiny", 1, std::vector<float>(10000, 1.0f), 2);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Frames(), 2);
    ASSERT_EQ(clip->TailFrames(), 2);
    for (float v : clip->Tail()) EXPECT_EQ(v, 64.0f);
    for (float v : clip->Samples()) EXPECT_EQ(v, 1.0f) << "the loop itself is as it was";
}

// A header's rate outside 8 kHz to 384 kHz is damage: 1 Hz would resample a
// few kilobytes into half an hour. Length counts at the mixer's rate.
TEST(AudioClipRobustnessTest, RatesOutsideTheUsableRangeAndOverlongClipsAreRefusedByName) {
    kit::TempDir dir{"audio"};
    kit::QuietLog quiet;
    struct Case {
        int rate;
        size_t frames;
        bool usable;
    };
    const std::vector<Case> cases{
        {1, 1800, false},       {7999, 800, false},   {8000, 800, true}, {384000, 800, true},
        {384001, 800, false},   {11025, 1800, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::string path = dir.File("rate" + std::to_string(c.rate) + ".wav");
        ASSERT_TRUE(audiotest::WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.rate, 1,
                                          std::vector<float>(c.frames, 0.1f)));
        engine::LogCapture log;
        const auto clip = AudioClip::Load(path);
        EXPECT_EQ(bool(clip), c.usable);
        if (c.usable) continue;
        EXPECT_TRUE(log.Contains(path));
        EXPECT_TRUE(log.Contains("sample rate"));
    }
    // Just over 30 minutes once at 48 kHz, refused before the resampler makes it.
    engine::LogCapture log;
    const size_t frames = size_t(AudioClip::kMaxFrames * 8000 / AudioClip::kRate) + 1;
    EXPECT_EQ(AudioClip::FromSamples("long", 1, std::vector<float>(frames, 0.0f), 8000), nullptr);
    EXPECT_TRUE(log.Contains("longer than 30 minutes"));
}

}  // namespace
