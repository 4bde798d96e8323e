// Audio sources in the object tree, started by the engine's own timed calls, heard in the rendered mix.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

namespace {

// Plays its source on every tick of a repeating timed call.
struct Ticker : engine::Component {
    QUIV_COMPONENT(Ticker)
public:
    // Not owned: the sources belong to objects in the engine and must outlive the repeating call.
    std::vector<engine::AudioSource*> sources;
    void Begin(double first, double period) {
        // One call starts all the sources, so they share one due time and should land on one
        // sample.
        InvokeRepeating("PlayAll", [this] { for (auto* s : sources) { s->Stop(); s->Play(); } }, first, period);
    }
};

// Runs the engine and an offline audio system together: sources reach the system through
// SetCurrentAudio, each frame renders the mix up to the engine's clock, and the tap notes every
// left sample above 0.05 with its frame number.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SetCurrentAudio(&audio);
        audio.SetTap([this](const float* stereo, int frames, int64_t first) {
            for (int i = 0; i < frames; ++i)
                if (std::fabs(stereo[2 * i]) > 0.05f) onsets.push_back({first + i, stereo[2 * i]});
        });
        // Rendering at the frame's end comes after the frame's calls, so what they start is queued
        // before its samples are made.
        e.AddSystem(engine::Engine::Phase::FrameEnd, [this] { audio.Update(e.GetClock().UnscaledTime()); });
    }
    // The system is a member of the fixture and goes away with it, so the global pointer must be
    // cleared first.
    void TearDown() override { engine::SetCurrentAudio(nullptr); }

    static std::shared_ptr<const engine::AudioClip> Impulse(float height, double seconds) {
        std::vector<float> s(size_t(seconds * 48000), 0.0f);
        // Only the first sample is non-zero, so a start leaves a single onset. The length must
        // come to at least one sample.
        s[0] = height;
        return engine::AudioClip::FromSamples("impulse", 1, std::move(s));
    }

    engine::AudioSystem audio{engine::AudioConfig{}};
    engine::Engine e;
    std::vector<std::pair<int64_t, float>> onsets;
};

TEST_F(AudioSourceTest, LoopsStartedByOneTickSoundOnTheSameSampleEveryPeriod) {
    auto& ticker = e.CreateObject("Conductor").AddComponent<Ticker>();
    for (float h : {0.3f, 0.4f}) {
        auto& src = e.CreateObject("Beat").AddComponent<engine::AudioSource>();
        src.SetClip(Impulse(h, 1.0));
        ticker.sources.push_back(&src);
    }
    const double first = 0.5, period = 2.13;  // not a whole number of frames or samples
    ticker.Begin(first, period);
    e.AdvanceSeconds(120);
    // Starts from a timed call are heard this many frames after their due time.
    const int64_t L = audio.LatencyFrames();
    size_t k = 0;
    for (const auto& [frame, value] : onsets) {
        // Tick 1 is due at 0.5 + 2.13 = 2.63 s, so its onset belongs at frame 126240 + L. Two
        // sources a sample apart would give an extra onset and fail here.
        const int64_t expected = std::llround((first + double(k) * period) * 48000) + L;
        ASSERT_EQ(frame, expected) << "tick " << k << ": the nearest sample to its due time, plus the latency";
        EXPECT_NEAR(value, 0.7f, 1e-5) << "both impulses on one sample at tick " << k;
        ++k;
    }
    // Ticks 0 to 56 fall within 120 s. The bound leaves a little room and keeps an empty list from
    // passing.
    EXPECT_GE(k, 55u);
}

TEST_F(AudioSourceTest, SettingsAreKeptWithoutAudioAndCopiesGetTheirOwnPlayer) {
    // With no system there is no player to hold the settings, so the source itself must keep them
    // for later.
    engine::SetCurrentAudio(nullptr);
    auto& src = e.CreateObject("S").AddComponent<engine::AudioSource>();
    src.SetLoop(true);
    src.SetVolume(0.5f);
    src.Play();
    EXPECT_FALSE(src.IsPlaying());
    engine::SetCurrentAudio(&audio);
    src.SetClip(Impulse(0.5f, 0.5));
    src.Play();
    EXPECT_TRUE(src.IsPlaying());
    EXPECT_TRUE(src.Loop());
    engine::Object& copy = e.Copy(src.GetObject(), nullptr);
    auto* copied = copy.GetComponent<engine::AudioSource>();
    ASSERT_NE(copied, nullptr);
    EXPECT_FLOAT_EQ(copied->Volume(), 0.5f);
    EXPECT_FALSE(copied->IsPlaying()) << "a copy does not share the original's voice";
}

}  // namespace
