// The mixer on its own: the bus sum, the limiter, commands landing on their sample, and no clicks:
// gain ramps, fades of cut passes, and verse tails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "tests/engine/audio/AudioTestKit.h"

namespace {
using engine::AudioCommand;
using engine::Mixer;
using Kind = engine::AudioCommand::Kind;

struct Bus {
    Mixer mixer{8, 256};
    uint64_t seq = 0;
    void Send(Kind kind, uint32_t voice, int64_t sample = AudioCommand::kImmediate, double value = 0,
              const engine::AudioClip* clip = nullptr, bool flag = false) {
        ASSERT_TRUE(mixer.Push({.kind = kind, .flag = flag, .voice = voice, .seq = ++seq, .sample = sample, .value = value, .clip = clip}));
    }
    void Start(uint32_t voice, const engine::AudioClip* clip, double volume = 1, int64_t at = AudioCommand::kImmediate) {
        Send(Kind::SetClip, voice, at, 0, clip);
        Send(Kind::SetVolume, voice, at, volume);
        Send(Kind::SetLoop, voice, at, 0, nullptr, true);
        Send(Kind::Play, voice, at);
    }
    std::vector<float> Render(int frames, int block) {
        std::vector<float> out(size_t(frames) * 2);
        for (int done = 0; done < frames; done += block) mixer.Render(out.data() + 2 * done, std::min(block, frames - done));
        return out;
    }
};

TEST(MixerTest, LimiterTouchesOnlySamplesBeyondFullScale) {
    struct Case {
        float a, b;      // two voices, each a constant
        float expected;  // on the bus
    };
    const Case cases[] = {{0.5f, 0.25f, 0.75f},  {0.6f, 0.3999f, 0.6f + 0.3999f}, {-0.7f, -0.29f, -0.7f - 0.29f},
                          {0.7f, 0.7f, 1.0f},    {-0.9f, -0.5f, -1.0f},           {1.0f, 0.0f, 1.0f},
                          {0.9f, -0.95f, 0.9f - 0.95f}};
    // Blocks of odd length end on a frame the limiter takes outside its four-wide steps.
    for (const int block : {256, 1, 3, 5, 7, 255}) {
        for (const Case& c : cases) {
            const auto a = audiotest::MonoClip(64, [&](int64_t) { return c.a; });
            const auto b = audiotest::MonoClip(64, [&](int64_t) { return c.b; });
            Bus bus;
            bus.Start(0, a.get());
            bus.Start(1, b.get());
            const auto out = bus.Render(256, block);
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(out[i], c.expected) << c.a << " + " << c.b << ", block " << block << ", sample " << i / 2;
        }
    }
}

TEST(MixerTest, TheMasterMuteRampsDownAndUpOverARampWhileTheVoicesKeepTheirPlace) {
    constexpr int R = Mixer::kRampFrames;
    for (const int block : {1, 100, 4096}) {
        SCOPED_TRACE(block);
        const auto clip = audiotest::MonoClip(48000, [](int64_t i) { return 0.5f + float(i % 7) * 1e-3f; });
        Bus bus;
        bus.Start(0, clip.get());
        const auto before = bus.Render(1000, block);
        bus.mixer.SetMasterMute(true);
        const auto muted = bus.Render(2 * R, block);
        bus.mixer.SetMasterMute(false);
        const auto back = bus.Render(2 * R, block);
        auto clipAt = [](int64_t n) { return 0.5f + float(n % 7) * 1e-3f; };
        for (int i = 0; i < 2 * R; ++i) {
            // Down from the first sample of the block that sees the mute, up from the one that sees it lifted.
            const float down = std::max(0.0f, 1.0f - float(i + 1) / R), up = std::min(1.0f, float(i + 1) / R);
            ASSERT_NEAR(muted[2 * size_t(i)], clipAt(1000 + i) * down, 1e-5f) << i;
            ASSERT_NEAR(back[2 * size_t(i) + 1], clipAt(1000 + 2 * R + i) * up, 1e-5f) << i;
        }
        EXPECT_EQ(before[0], clipAt(0));
    }
}

TEST(MixerTest, SumsVoicesTimesVolumeAndFeedsMonoToBothChannels) {
    const auto mono = audiotest::MonoClip(100, audiotest::Ramp);
    std::vector<float> st(200);
    for (int i = 0; i < 100; ++i) {
        st[size_t(2 * i)] = 0.125f;
        st[size_t(2 * i + 1)] = -0.25f;
    }
    const auto stereo = engine::AudioClip::FromSamples("st", 2, st);
    Bus bus;
    bus.Start(0, mono.get(), 0.5);
    bus.Start(1, stereo.get(), 1.0);
    const auto out = bus.Render(300, 64);
    for (int i = 0; i < 300; ++i) {
        const float m = audiotest::Ramp(i % 100) * 0.5f;
        ASSERT_EQ(out[size_t(2 * i)], m + 0.125f) << i;
        ASSERT_EQ(out[size_t(2 * i + 1)], m - 0.25f) << i;
    }
}

TEST(MixerTest, CommandsLandOnTheirSampleWhateverTheBlockSize) {
    const auto clip = audiotest::MonoClip(50, audiotest::Ramp);
    constexpr int R = Mixer::kRampFrames;
    for (int block : {1, 7, 64, 512, 4096}) {
        Bus bus;
        bus.Start(0, clip.get(), 1.0, 1000);
        bus.Send(Kind::Stop, 0, 1020);           // mid-pass: fades out from here
        bus.Send(Kind::Play, 0, 1500);           // from silence: a plain start
        bus.Send(Kind::SetVolume, 0, 1510, 0.5); // ramps from here
        const auto out = bus.Render(4000, block);
        for (int i = 0; i < 4000; ++i) {
            float expected = 0;
            if (i >= 1000 && i < 1020) expected = audiotest::Ramp(i - 1000);
            if (i >= 1020 && i < 1020 + R) expected = audiotest::Ramp((i - 1000) % 50) * (float(R - (i - 1020)) / float(R));
            float gain = 1.0f;
            if (i >= 1510) gain = i < 1510 + R ? 1.0f - 0.5f * (float(i - 1510 + 1) / float(R)) : 0.5f;
            if (i >= 1500) expected = audiotest::Ramp((i - 1500) % 50) * gain;
            ASSERT_NEAR(out[size_t(2 * i)], expected, 1e-7f) << "block " << block << " sample " << i;
        }
        EXPECT_EQ(bus.mixer.FramesRendered(), 4000);
    }
}

// Largest step between neighbouring samples of the left channel in [from, to).
float LargestStep(const std::vector<float>& stereo, int from, int to) {
    float most = 0;
    for (int i = std::max(from, 1); i < to; ++i) most = std::max(most, std::abs(stereo[size_t(2 * i)] - stereo[size_t(2 * i - 2)]));
    return most;
}

// Every change of gain on a sounding voice ramps over 5 ms from the sample it takes effect, whatever
// the block size; a voice stopped for good fades out over the same time.
TEST(MixerTest, GainChangesAndStopsRampInsteadOfStepping) {
    constexpr int R = Mixer::kRampFrames, at = 1000;
    struct Case {
        const char* what;
        std::function<void(Bus&, const engine::AudioClip* other)> command;
        float before, after;  // the voice's level on either side
    };
    const Case cases[] = {
        {"mute", [](Bus& b, auto) { b.Send(Kind::SetMute, 0, at, 0, nullptr, true); }, 0.5f, 0.0f},
        {"volume down", [](Bus& b, auto) { b.Send(Kind::SetVolume, 0, at, 0.25); }, 0.5f, 0.125f},
        {"volume up", [](Bus& b, auto) { b.Send(Kind::SetVolume, 0, at, 0.0); b.Send(Kind::SetVolume, 0, at + 2 * R, 1.0); }, 0.0f, 0.5f},
        {"stop", [](Bus& b, auto) { b.Send(Kind::Stop, 0, at); }, 0.5f, 0.0f},
        {"pause", [](Bus& b, auto) { b.Send(Kind::Pause, 0, at); }, 0.5f, 0.0f},
        {"release", [](Bus& b, auto) { b.Send(Kind::Release, 0, at); }, 0.5f, 0.0f},
        {"another clip", [](Bus& b, auto other) { b.Send(Kind::SetClip, 0, at, 0, other); }, 0.5f, 0.0f},
    };
    const auto level = audiotest::MonoClip(300, [](int64_t) { return 0.5f; });
    const auto other = audiotest::MonoClip(300, [](int64_t) { return -0.5f; });
    for (const Case& c : cases) {
        for (int block : {1, 100, 4096}) {
            Bus bus;
            bus.Start(0, level.get(), 1.0, 0);
            c.command(bus, other.get());
            const auto out = bus.Render(at + 4 * R, block);
            const bool up = c.after > c.before;
            const int from = up ? at + 2 * R : at;
            if (!up) {
                EXPECT_FLOAT_EQ(out[size_t(2 * (at - 1))], c.before) << c.what;
            }
            EXPECT_NEAR(out[size_t(2 * (from + R))], c.after, 1e-6f) << c.what << ", block " << block;
            // One ramp: no step larger than the change spread over 5 ms.
            EXPECT_LE(LargestStep(out, at - 10, at + 4 * R), std::abs(c.after - c.before) / R * 1.01f) << c.what << ", block " << block;
        }
    }
}

// A voice makes no sound while stopped: a gain set then applies at once, so a start is plain.
TEST(MixerTest, GainSetOnASilentVoiceAppliesAtOnce) {
    const auto level = audiotest::MonoClip(300, [](int64_t) { return 0.5f; });
    Bus bus;
    bus.Send(Kind::SetClip, 0, 0, 0, level.get());
    bus.Send(Kind::SetMute, 0, 0, 0, nullptr, true);
    bus.Send(Kind::SetMute, 0, 100, 0, nullptr, false);
    bus.Send(Kind::SetVolume, 0, 100, 0.5);
    bus.Send(Kind::Play, 0, 100);
    const auto out = bus.Render(400, 64);
    EXPECT_EQ(out[2 * 99], 0.0f);
    for (int i = 100; i < 400; ++i) ASSERT_EQ(out[size_t(2 * i)], 0.25f) << i;
}

// Loops of N frames whose sounds ring T frames past the end: body [0, N), tail [N, N + T).
struct RingingLoop {
    std::shared_ptr<const engine::AudioClip> clip;  // body and tail
    std::vector<float> unwrapped;
};
RingingLoop Ringing(int n, int t, double hz, double phase) {
    RingingLoop r;
    for (int i = 0; i < n + t; ++i) {
        // A note that starts at 0 and one that is held over the end, dying away in the tail.
        const double decay = i < n ? 1.0 : std::exp(-double(i - n) / (0.15 * t));
        r.unwrapped.push_back(float(0.3 * decay * std::sin(2 * M_PI * hz * i / Mixer::kRate + phase)));
    }
    r.clip = engine::AudioClip::FromLoop("ringing", 1, r.unwrapped, n);
    return r;
}

// A loop that repeats itself is its tail folded onto its start; at a switch the next verse starts
// under the old verse's tail, on the same sample, so the join is as smooth as the loop's own.
TEST(MixerTest, AVerseStartsUnderThePreviousVersesTailOnItsSample) {
    constexpr int N = 4800, T = 2400;
    const RingingLoop a = Ringing(N, T, 220, 0.0), b = Ringing(N, T, 330, 0.0);
    ASSERT_EQ(a.clip->Frames(), N);
    ASSERT_EQ(a.clip->TailFrames(), T);
    for (int block : {1, 333, 4096}) {
        Bus bus;
        bus.Send(Kind::SetClip, 0, 0, 0, a.clip.get());
        bus.Send(Kind::Play, 0, 0);
        // The tick's restart: stop, a clip, play, all on the boundary; A again, then B.
        for (int pass = 1; pass <= 2; ++pass) {
            bus.Send(Kind::Stop, 0, pass * N);
            bus.Send(Kind::SetClip, 0, pass * N, 0, (pass == 1 ? a : b).clip.get());
            bus.Send(Kind::Play, 0, pass * N);
        }
        const auto out = bus.Render(4 * N, block);
        for (int i = 0; i < 4 * N; ++i) {
            float expected = 0;
            if (i < N) expected = a.unwrapped[size_t(i)];                                       // a first start: no tail before it
            else if (i < 2 * N) expected = a.unwrapped[size_t(i - N)] + (i < N + T ? a.unwrapped[size_t(i)] : 0);
            else if (i < 3 * N) expected = b.unwrapped[size_t(i - 2 * N)] + (i < 2 * N + T ? a.unwrapped[size_t(i - N)] : 0);
            else if (i < 3 * N + T) expected = b.unwrapped[size_t(i - 2 * N)];                   // B's own tail, after its pass
            ASSERT_NEAR(out[size_t(2 * i)], expected, 1e-6f) << "block " << block << " sample " << i;
        }
        // Measured as a listener would: no step at a boundary stands out from the sound just after it.
        for (const int boundary : {N, 2 * N})
            EXPECT_LE(LargestStep(out, boundary - 1, boundary + 1), LargestStep(out, boundary + 1, boundary + 100) * 1.01f) << boundary;
    }
}

// A looping voice starts its own tail at every wrap, and a muted one keeps its tail in step too.
TEST(MixerTest, ALoopingVoiceRingsIntoItselfAndMuteRampsItsTail) {
    constexpr int N = 960, T = 480, R = Mixer::kRampFrames;
    const RingingLoop a = Ringing(N, T, 440, 0.3);
    Bus bus;
    bus.Start(0, a.clip.get(), 1.0, 0);
    bus.Send(Kind::SetMute, 0, N + 100, 0, nullptr, true);
    bus.Send(Kind::SetMute, 0, 3 * N + 100, 0, nullptr, false);
    const auto out = bus.Render(4 * N, 256);
    auto wrapped = [&](int i) { return a.unwrapped[size_t(i % N)] + (i >= N && i % N < T ? a.unwrapped[size_t(N + i % N)] : 0.0f); };
    for (int i = 0; i < N + 100; ++i) ASSERT_NEAR(out[size_t(2 * i)], wrapped(i), 1e-6f) << i;
    for (int i = N + 100 + R; i < 3 * N + 100; ++i) ASSERT_EQ(out[size_t(2 * i)], 0.0f) << i;
    for (int i = 3 * N + 100 + R; i < 4 * N; ++i) ASSERT_NEAR(out[size_t(2 * i)], wrapped(i), 1e-6f) << i;
}

// A pass restarted in its middle fades out under the new pass, which starts at full level.
TEST(MixerTest, PlayOverAPlayingPassFadesTheOldOneUnderTheNewStart) {
    constexpr int R = Mixer::kRampFrames;
    const auto clip = audiotest::MonoClip(1000, audiotest::Ramp);
    Bus bus;
    bus.Start(0, clip.get(), 1.0, 0);
    bus.Send(Kind::Play, 0, 500);
    const auto out = bus.Render(1500, 128);
    for (int i = 500; i < 1500; ++i) {
        const float fading = i < 500 + R ? audiotest::Ramp(i) * (float(R - (i - 500)) / float(R)) : 0.0f;
        ASSERT_NEAR(out[size_t(2 * i)], audiotest::Ramp((i - 500) % 1000) + fading, 1e-7f) << i;
    }
}

// A loop with a tail is music that rings: stopped for good (a stop, another clip, a release) it is
// released over 200 ms, a curve falling fastest first, while what the pass before left ringing rings
// on to its end; stopped and played again on the same sample (the tick's restart) it is the 5 ms fade.
TEST(MixerTest, ARingingLoopStoppedForGoodIsReleasedAndItsTailRingsOnUnderTheSilence) {
    constexpr int N = 20000, T = 15000, S = N + 1000, R = Mixer::kReleaseFrames, F = Mixer::kRampFrames;
    std::vector<float> samples(N + T, 0.3f);  // body 0.3, tail 0.15: the sums stay under the clamp
    std::fill(samples.begin() + N, samples.end(), 0.15f);
    const auto clip = engine::AudioClip::FromLoop("ringing", 1, samples, N);
    const auto other = audiotest::MonoClip(300, [](int64_t) { return 0.0f; });
    struct Case {
        const char* what;
        std::function<void(Bus&)> command;
        bool restarted;
    };
    const Case cases[] = {
        {"stop", [](Bus& b) { b.Send(Kind::Stop, 0, S); }, false},
        {"another clip", [&](Bus& b) { b.Send(Kind::SetClip, 0, S, 0, other.get()); }, false},
        {"release", [](Bus& b) { b.Send(Kind::Release, 0, S); }, false},
        {"the tick's restart", [&](Bus& b) {
             b.Send(Kind::Stop, 0, S);
             b.Send(Kind::SetClip, 0, S, 0, clip.get());
             b.Send(Kind::Play, 0, S);
         }, true},
    };
    for (const Case& c : cases) {
        for (int block : {1, 333, 4096}) {
            Bus bus;
            bus.Start(0, clip.get(), 1.0, 0);
            c.command(bus);
            const auto out = bus.Render(N + T + 2000, block);
            for (int i = S - 10; i < N + T + 2000; ++i) {
                float expected;
                if (i < S) {
                    expected = 0.45f;
                } else if (c.restarted) {
                    const float fade = i < S + F ? float(S + F - i) / float(F) : 0.0f;
                    expected = 0.3f + (0.3f + 0.15f) * fade;
                } else {
                    const float u = i < S + R ? float(S + R - i) / float(R) : 0.0f;
                    expected = 0.3f * u * u + (i < N + T ? 0.15f : 0.0f);
                }
                ASSERT_NEAR(out[size_t(2 * i)], expected, 1e-6f) << c.what << ", block " << block << ", sample " << i;
            }
        }
    }
}

TEST(MixerTest, StatePublishedAfterTheCommandTakesEffect) {
    const auto clip = audiotest::MonoClip(1000, audiotest::Ramp);
    Bus bus;
    bus.Send(Kind::SetClip, 2, 0, 0, clip.get());
    bus.Send(Kind::Play, 2, 600);
    bus.Render(512, 512);
    EXPECT_EQ(bus.mixer.State(2).appliedSeq.load(), 1u);  // the Play waits for sample 600
    EXPECT_EQ(bus.mixer.State(2).state.load(), engine::VoicePlayState::Stopped);
    bus.Render(512, 512);
    EXPECT_EQ(bus.mixer.State(2).appliedSeq.load(), 2u);
    EXPECT_EQ(bus.mixer.State(2).state.load(), engine::VoicePlayState::Playing);
    EXPECT_EQ(bus.mixer.State(2).position.load(), 1024.0 - 600.0);
    EXPECT_EQ(bus.mixer.ActiveVoices(), 1);
}

// Neighbouring samples far apart, so a frame or a fraction out of place shows.
float Jagged(int64_t i) { return 0.45f * float(std::sin(2.3 * double(i) + 0.4)); }

TEST(MixerTest, PitchedVoiceMatchesAPlainScalarModelAcrossWrapsAndBlocks) {
    struct Case {
        int channels;
        int64_t frames;
        float pitch;
        bool loop;
        double start;  // clip frames
        int block;
    };
    const Case cases[] = {
        {2, 37, 1.06f, true, 0, 1},       {2, 37, 1.06f, true, 0, 7},    {1, 37, 1.06f, true, 0, 512},
        {2, 50, 1.25f, true, 0, 40},      {1, 50, 1.25f, true, 0, 8},    // every block ends on the loop's end
        {1, 37, 0.75f, true, 3.5, 64},    {2, 5, 2.5f, true, 1.25, 3},   {1, 1, 1.5f, true, 0, 5},
        {2, 3, 8.0f, true, 0, 64},        {1, 40, 1.25f, false, 2, 9},   {2, 40, 1.25f, false, 2, 512},
        {2, 30, 1.0f, true, 0.5, 13},     {1, 30, 1.0f, false, 0.5, 512}, {2, 24, 0.0f, true, 23.5, 16},
    };
    for (const Case& c : cases) {
        std::vector<float> samples(size_t(c.frames * c.channels));
        for (size_t k = 0; k < samples.size(); ++k) samples[k] = Jagged(int64_t(k));
        const auto clip = engine::AudioClip::FromSamples("jagged", c.channels, samples);
        Bus bus;
        bus.Send(Kind::SetClip, 0, AudioCommand::kImmediate, 0, clip.get());
        bus.Send(Kind::SetVolume, 0, AudioCommand::kImmediate, 0.5);
        bus.Send(Kind::SetLoop, 0, AudioCommand::kImmediate, 0, nullptr, c.loop);
        bus.Send(Kind::SetPitch, 0, AudioCommand::kImmediate, c.pitch);
        bus.Send(Kind::Play, 0);
        bus.Send(Kind::SetPosition, 0, AudioCommand::kImmediate, c.start);
        const int frames = 300;
        const auto out = bus.Render(frames, c.block);
        const auto at = [&](int64_t i, int ch) { return samples[size_t(i * c.channels + (c.channels == 2 ? ch : 0))]; };
        bool ended = false;
        for (int j = 0; j < frames; ++j) {
            const double unwrapped = c.start + double(j) * double(c.pitch);
            ended = ended || (!c.loop && unwrapped >= double(c.frames));
            for (int ch = 0; ch < 2; ++ch) {
                float expected = 0.0f;
                if (!ended) {
                    const double p = std::fmod(unwrapped, double(c.frames));
                    const int64_t i = int64_t(p);
                    const float f = float(p - double(i));
                    const float next = i + 1 < c.frames ? at(i + 1, ch) : (c.loop ? at(0, ch) : 0.0f);
                    expected = (at(i, ch) + (next - at(i, ch)) * f) * 0.5f;
                }
                ASSERT_NEAR(out[size_t(2 * j + ch)], expected, 1e-6f)
                    << c.channels << " ch, " << c.frames << " frames, pitch " << c.pitch << ", block " << c.block
                    << ": frame " << j << " channel " << ch;
            }
        }
        EXPECT_EQ(bus.mixer.State(0).state.load() == engine::VoicePlayState::Playing, c.loop) << "pitch " << c.pitch;
    }
}

TEST(MixerTest, PitchedLoopKeepsItsExactPhaseForTenMinutes) {
    const auto clip = audiotest::MonoClip(37, audiotest::Ramp);
    Bus bus;
    bus.Start(0, clip.get());
    bus.Send(Kind::SetPitch, 0, AudioCommand::kImmediate, 1.06f);
    const int64_t frames = int64_t(Mixer::kRate) * 600;
    std::vector<float> out(2 * 512);
    for (int64_t done = 0; done < frames; done += 512) bus.mixer.Render(out.data(), 512);
    // frames * 1.06f has few enough bits to be exact in double, as is its remainder.
    EXPECT_EQ(bus.mixer.State(0).position.load(), std::fmod(double(frames) * double(1.06f), 37.0));
}

}  // namespace

namespace {

// Voices at several pitches, stereo and mono, from fractional starts, over blocks of odd and even
// lengths: the hash of the bus's bits pins the mix, so a faster loop must give the same bits.
TEST(MixerExactnessTest, PitchedAndPlainVoicesArePinnedToTheLastBit) {
    struct Voice {
        int channels;
        float pitch;
        double start;
        double volume;
    };
    const Voice voices[] = {{2, 1.06f, 0.0, 0.5},   {2, 0.75f, 3.25, 0.7}, {1, 1.5f, 11.5, 0.4}, {1, 0.9438743f, 0.0, 0.8},
                            {2, 1.0f, 0.0, 0.3},    {1, 1.0f, 7.0, 0.6},   {2, 2.75f, 100.1, 0.2}, {2, 1.0f, 0.5, 0.45}};
    std::vector<std::shared_ptr<const engine::AudioClip>> clips;
    Bus bus;
    for (uint32_t v = 0; v < 8; ++v) {
        std::vector<float> samples(size_t(9000 + 77 * v) * size_t(voices[v].channels));
        for (size_t k = 0; k < samples.size(); ++k) samples[k] = Jagged(int64_t(k + 31 * v));
        clips.push_back(engine::AudioClip::FromSamples("jagged", voices[v].channels, samples));
        bus.Start(v, clips.back().get(), voices[v].volume);
        bus.Send(Kind::SetPitch, v, AudioCommand::kImmediate, voices[v].pitch);
        bus.Send(Kind::SetPosition, v, AudioCommand::kImmediate, voices[v].start);
    }
    uint64_t hash = 1469598103934665603ull;  // FNV-1a over the floats' bits
    for (const int block : {512, 509, 1, 64, 333, 4096}) {
        for (const float x : bus.Render(4 * block, block)) {
            uint32_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            hash = (hash ^ bits) * 1099511628211ull;
        }
    }
    EXPECT_EQ(hash, 11445236236441018864ull);
}

}  // namespace

namespace {

// A 16-bit clip is read as x / 32768, so it mixes to the same bits as the float clip of those values,
// through every path: plain and pitched, stereo and mono, loops, a pass ending into its tail, tails at
// pitch, fades of cut passes, gain ramps and a released voice.
TEST(MixerExactnessTest, SixteenBitClipsMixToTheBitsOfTheirFloats) {
    struct Voice {
        int channels;
        int64_t frames, loop;  // loop < 0: no tail
        float pitch;
        double start;
        bool looping;
    };
    const Voice voices[] = {
        {2, 9000, -1, 1.06f, 0.0, true},  {2, 7000, 5000, 1.0f, 0.0, true},  {1, 8000, 6000, 1.5f, 11.5, true},
        {1, 5000, -1, 1.0f, 7.0, true},   {2, 6000, 4000, 0.75f, 3.25, false}, {1, 3000, 2000, 1.0f, 0.0, false},
        {2, 8000, -1, 2.75f, 100.1, true}, {2, 9000, 8999, 1.0f, 0.5, true},
    };
    const auto mix = [&](bool pcm16) {
        std::vector<std::shared_ptr<const engine::AudioClip>> clips;
        Bus bus;
        for (uint32_t v = 0; v < 8; ++v) {
            const Voice& c = voices[v];
            std::vector<int16_t> ints(size_t(c.frames * c.channels));
            for (size_t k = 0; k < ints.size(); ++k) ints[k] = int16_t(std::lround(Jagged(int64_t(k + 31 * v)) * 32767.0f));
            ints[0] = -32768;
            std::vector<float> floats(ints.size());
            for (size_t k = 0; k < ints.size(); ++k) floats[k] = float(ints[k]) / 32768.0f;
            clips.push_back(pcm16 ? engine::AudioClip::FromPcm16("int", c.channels, ints, c.loop)
                                  : engine::AudioClip::FromLoop("float", c.channels, floats, c.loop));
            EXPECT_EQ(clips.back()->IsPcm16(), pcm16);
            bus.Start(v, clips.back().get(), 0.3 + 0.05 * v);
            bus.Send(Kind::SetLoop, v, AudioCommand::kImmediate, 0, nullptr, c.looping);
            bus.Send(Kind::SetPitch, v, AudioCommand::kImmediate, c.pitch);
            bus.Send(Kind::SetPosition, v, AudioCommand::kImmediate, c.start);
        }
        bus.Send(Kind::SetVolume, 0, 3000, 0.9);                 // a ramp
        bus.Send(Kind::SetMute, 1, 6000, 0, nullptr, true);      // its tail ramps too
        bus.Send(Kind::Play, 2, 4100);                           // restarted mid-pass: a fade at pitch
        bus.Send(Kind::Stop, 3, 2500);                           // a fade, unpitched
        bus.Send(Kind::SetClip, 7, 12000, 0, clips[0].get());    // a new clip cuts the old pass
        bus.Send(Kind::Play, 7, 12000);
        bus.Send(Kind::Release, 1, 9000);
        std::vector<float> out;
        for (const int block : {512, 509, 1, 64, 333, 4096}) {
            const auto part = bus.Render(4 * block, block);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    };
    const auto floats = mix(false), ints = mix(true);
    ASSERT_EQ(floats.size(), ints.size());
    for (size_t i = 0; i < floats.size(); ++i) {
        uint32_t a, b;
        std::memcpy(&a, &floats[i], sizeof a);
        std::memcpy(&b, &ints[i], sizeof b);
        ASSERT_EQ(a, b) << "frame " << i / 2 << " channel " << i % 2;
    }
    float loudest = 0;
    for (const float x : floats) loudest = std::max(loudest, std::fabs(x));
    EXPECT_GT(loudest, 0.5f) << "the voices sound";
}

}  // namespace
