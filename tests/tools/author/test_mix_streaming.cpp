// The streaming mix against the whole-clip one it replaced: the same samples, to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipStream.h"
#include "engine/audio/MasterBus.h"
#include "tests/engine/audio/AudioTestKit.h"
#include "tests/kit/Process.h"
#include "tests/kit/TempDir.h"

namespace {
using kit::TempDir;

// The former mix: every clip decoded whole and played through the offline mixer and bus.
bool WholeClipMix(const std::vector<std::string>& inputs, const std::string& out, bool raw) {
    std::vector<std::shared_ptr<const engine::AudioClip>> clips;
    for (const auto& path : inputs) {
        clips.push_back(engine::AudioClip::Load(path));
        if (!clips.back()) return false;
    }
    engine::AudioSystem audio({.device = engine::AudioConfig::Offline, .maxPlayers = int(clips.size()), .masterBus = !raw});
    std::vector<std::shared_ptr<engine::AudioPlayer>> players;
    int64_t longest = 0;
    for (const auto& clip : clips) {
        auto player = audio.CreatePlayer();
        player->SetClip(clip);
        player->Play();
        players.push_back(std::move(player));
        longest = std::max(longest, clip->Frames() + clip->TailFrames());
    }
    if (!audio.StartRecording(out)) return false;
    audio.RenderUntilFrame(longest);
    audio.StopRecording();
    return true;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loud, uneven material (so sums pass full scale and the resampler rings), with a loop chunk when loopEnd >= 0;
// damaged: a float file with non-finite and far too loud samples strewn through it.
bool WriteInput(const std::string& path, int format, int rate, int channels, int64_t frames, int seed,
                int64_t loopEnd = -1, bool damaged = false) {
    std::vector<float> s(size_t(frames * channels));
    uint32_t x = 2463534242u + uint32_t(seed);
    for (size_t i = 0; i < s.size(); ++i) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        s[i] = 0.6f * float(std::sin(0.01 * double(i) * (seed + 1))) + 0.3f * (float(x % 2001) / 1000.0f - 1.0f);
    }
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e6f, -100.0f, 64.5f, -64.0f, -0.0f, 3e38f};
    for (size_t i = 0; damaged && i < s.size(); i += 1 + i % 13) s[i] = odd[i % std::size(odd)];
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    if (loopEnd >= 0) {
        SF_INSTRUMENT inst{};
        inst.basenote = 60;
        inst.velocity_hi = 127;
        inst.key_hi = 127;
        inst.loop_count = 1;
        inst.loops[0] = {SF_LOOP_FORWARD, 0, unsigned(loopEnd), 0};
        sf_command(f, SFC_SET_INSTRUMENT, &inst, sizeof inst);
    }
    const bool ok = sf_writef_float(f, s.data(), frames) == frames;
    sf_close(f);
    return ok;
}

struct Input {
    std::string name;
    int format, rate, channels;
    int64_t frames, loopEnd;
    bool damaged = false;
};
const Input kInputs[] = {
    {"stereo48.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 62000, -1},
    {"mono44.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 119000, -1},
    {"stereo96.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 2, 48001, -1},
    {"tiny22.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1, 37, -1},
    {"loop48.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 30000, 9000},   // a tail longer than its loop: folded
    {"loop32.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32000, 1, 20000, 15000},  // resampled, with a short tail
    {"loop8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 2, 9001, 2000},     // resampled and folded
    {"damaged48.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 5003, -1, true},
    {"damaged44.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, 5003, -1, true},  // resampled
    // 16-bit files are read ahead as int16 and converted by the stream itself: lengths that are not
    // whole blocks, vectors or read-aheads, and loops met part way through a read.
    {"pcm48.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 35001, -1},
    {"pcm48.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, 4099, -1},
    {"pcmloop48.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 40003, 17001},  // folded
    {"pcmloop48m.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 5000, 4097},   // a short tail
    {"pcmtiny48.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 7, -1},
};

class MixStreamingTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (size_t i = 0; i < std::size(kInputs); ++i) {
            const Input& in = kInputs[i];
            ASSERT_TRUE(WriteInput(dir.File(in.name), in.format, in.rate, in.channels, in.frames, int(i), in.loopEnd, in.damaged));
        }
    }
    TempDir dir{"mixstream"};
};

TEST_F(MixStreamingTest, AStreamGivesALoadedClipsSamplesAndTailToTheBit) {
    for (const Input& in : kInputs) {
        const auto clip = engine::AudioClip::Load(dir.File(in.name));
        ASSERT_TRUE(clip) << in.name;
        std::vector<float> whole(clip->Samples().begin(), clip->Samples().end());
        whole.insert(whole.end(), clip->Tail().begin(), clip->Tail().end());
        for (const int64_t block : {int64_t(1), int64_t(1000), int64_t(4096), int64_t(100000)}) {
            auto stream = engine::ClipStream::Open(dir.File(in.name));
            ASSERT_TRUE(stream) << in.name;
            ASSERT_EQ(stream->Channels(), clip->Channels());
            std::vector<float> got, buf(size_t(block * in.channels));
            for (int64_t n; (n = stream->Read(buf.data(), block)) > 0;) got.insert(got.end(), buf.begin(), buf.begin() + n * in.channels);
            ASSERT_EQ(got.size(), whole.size()) << in.name << " in blocks of " << block;
            ASSERT_EQ(std::memcmp(got.data(), whole.data(), got.size() * sizeof(float)), 0) << in.name << " in blocks of " << block;
        }
    }
}

// AddTo skips the block between reading and summing (16-bit files are widened straight onto the mix):
// it must be Read followed by mix[j] += sample, a mono sample on both sides, onto a mix that is not silent.
TEST_F(MixStreamingTest, AddingAStreamOntoAMixIsReadingItAndAddingToTheBit) {
    for (const Input& in : kInputs) {
        for (const int64_t block : {int64_t(1), int64_t(7), int64_t(4096), int64_t(100000)}) {
            auto reader = engine::ClipStream::Open(dir.File(in.name)), adder = engine::ClipStream::Open(dir.File(in.name));
            ASSERT_TRUE(reader && adder) << in.name;
            std::vector<float> buf(size_t(block * in.channels)), want(size_t(2 * block)), got(size_t(2 * block));
            for (int64_t at = 0;; at += block) {
                for (size_t j = 0; j < want.size(); ++j) want[j] = got[j] = 0.25f * float(std::sin(double(at) + double(j)));
                const int64_t n = reader->Read(buf.data(), block);
                for (int64_t f = 0; f < n; ++f)
                    for (int c = 0; c < 2; ++c) want[size_t(2 * f + c)] += buf[size_t(f * in.channels + (in.channels == 2 ? c : 0))];
                ASSERT_EQ(adder->AddTo(got.data(), block), n) << in.name << " in blocks of " << block << " at " << at;
                ASSERT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(float)), 0) << in.name << " in blocks of " << block << " at " << at;
                if (n < block) break;
            }
        }
    }
}

TEST_F(MixStreamingTest, TheMixIsTheWholeClipMixToTheBit) {
    std::vector<std::string> paths;
    for (const Input& in : kInputs) paths.push_back(dir.File(in.name));
    const std::vector<std::vector<std::string>> sets = {paths, {paths[1]}, {paths[3], paths[0]}, {paths[5], paths[6], paths[2]}};
    for (const bool raw : {true, false}) {
        for (size_t k = 0; k < sets.size(); ++k) {
            std::string args = std::string("mix ") + (raw ? "--raw " : "") + "--out " + dir.File("new.wav");
            for (const auto& p : sets[k]) args += " " + p;
            const kit::Ran run = kit::Run(kit::Command("quiv-author", args));
            ASSERT_EQ(run.exitCode, 0) << run.err;
            ASSERT_TRUE(WholeClipMix(sets[k], dir.File("old.wav"), raw));
            // The samples to the bit and the same header; not the file's bytes, since libsndfile stamps
            // a float WAV's PEAK chunk with the second it was written.
            SF_INFO na, ol;
            const auto a = audiotest::ReadSound(dir.File("new.wav"), na), b = audiotest::ReadSound(dir.File("old.wav"), ol);
            const std::string what = "set " + std::to_string(k) + (raw ? " raw" : " through the bus");
            ASSERT_GT(b.size(), 1000u) << what;
            EXPECT_EQ(Bytes(dir.File("new.wav")).size(), Bytes(dir.File("old.wav")).size()) << what;
            EXPECT_EQ(na.format, ol.format) << what;
            ASSERT_EQ(a.size(), b.size()) << what;
            EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << what;
        }
    }
}

// A file that turns out bad only part way leaves no half-written mix behind.
TEST_F(MixStreamingTest, AnInputFailingPartWayLeavesNoOutput) {
    ASSERT_TRUE(WriteInput(dir.File("long.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 200000, 9));
    std::filesystem::resize_file(dir.File("long.wav"), 44);  // the header promises data that is not there
    std::ofstream(dir.File("empty.wav"), std::ios::binary) << Bytes(dir.File("long.wav"));
    const kit::Ran run = kit::Run(kit::Command("quiv-author", "mix --out " + dir.File("o.wav") + " " + dir.File("stereo48.wav") + " " + dir.File("empty.wav")));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(dir.File("empty.wav")), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("o.wav")));
}

}  // namespace
