// Particle effects: bursts, the main duration, loops, stopping, and repeatable confetti.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/ui/ParticleEffect.h"

namespace {
using engine::ParticleEffect;

// Drives one ParticleEffect through its life and counts or compares its particles. The fixture
// sets a run of 1 second, a burst of 50 and a fixed lifetime of 2 seconds, so the moments when
// emission ends and particles vanish can be worked out exactly. Some tests advance the engine's
// clock, others call Advance on the effect directly.
struct ParticleEffectTest : ::testing::Test {
    engine::Engine e;
    ParticleEffect& fx = e.CreateObject("Confetti").AddComponent<ParticleEffect>();
    void SetUp() override {
        fx.Duration = 1;
        fx.Burst = 50;
        fx.Lifetime = {2, 2};
        fx.EmitArea = {400, 0};
    }
};

TEST_F(ParticleEffectTest, ABurstFallsAndSpinsAndTheEffectPlaysUntilTheLastParticleIsGone) {
    EXPECT_FALSE(fx.IsPlaying());
    fx.Play();
    ASSERT_EQ(fx.Particles().size(), 50u);
    for (const auto& p : fx.Particles()) {
        // The emit area is 400 wide and centred, so x stays within 200 of the middle.
        EXPECT_LE(std::fabs(p.position.x), 200);
        EXPECT_GT(p.velocity.y, 0) << "thrown upwards";
    }
    // A copy, so advancing the effect leaves the starting values intact.
    const auto start = fx.Particles();
    e.AdvanceSeconds(0.5);
    for (size_t i = 0; i < start.size(); ++i) {
        EXPECT_LT(fx.Particles()[i].velocity.y, start[i].velocity.y) << "gravity pulls down";
        if (start[i].spin != 0) {
            EXPECT_NE(fx.Particles()[i].rotation, start[i].rotation);
        }
    }
    // 1.1 seconds in, the run is over but the particles have 0.9 left; one more second takes them
    // past their lifetime.
    e.AdvanceSeconds(0.6);
    EXPECT_FALSE(fx.IsEmitting()) << "the main duration is over";
    EXPECT_TRUE(fx.IsPlaying()) << "particles still out";
    EXPECT_EQ(fx.Particles().size(), 50u) << "a burst, no rate: nothing more";
    e.AdvanceSeconds(1);
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_TRUE(fx.Particles().empty());
}

TEST_F(ParticleEffectTest, LoopsBurstAgainEachRunAndStopClearsEverything) {
    fx.Loop = true;
    fx.Burst = 10;
    fx.Rate = 30;
    fx.Play();
    fx.Advance(0.5f);
    // The burst of 10 plus half a second at 30 per second.
    EXPECT_EQ(fx.Particles().size(), 10u + 15u);
    fx.Advance(0.5f);
    EXPECT_EQ(fx.Particles().size(), 10u + 30u + 10u) << "the second run bursts";
    EXPECT_TRUE(fx.IsEmitting());
    fx.MaxParticles = 55;
    fx.Advance(0.5f);
    // 50 + 15 would make 65.
    EXPECT_EQ(fx.Particles().size(), 55u) << "15 more were due; the cap takes 5";
    fx.Stop();
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_TRUE(fx.Particles().empty());
}

TEST_F(ParticleEffectTest, TheSameSeedThrowsTheSameConfetti) {
    auto run = [&](uint64_t seed) {
        engine::Rand().Reseed(seed);
        // Stopping clears the previous run's particles, so each result depends on its seed alone.
        fx.Stop();
        fx.Play();
        fx.Advance(0.3f);
        std::vector<float> out;
        for (const auto& p : fx.Particles()) {
            out.push_back(p.position.x);
            out.push_back(p.position.y);
            out.push_back(p.rotation);
            out.push_back(p.color.r);
        }
        return out;
    };
    const auto a = run(42), b = run(42), c = run(43);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(ParticleEffectTest, ItRunsOnScaledTimeAndCanStartWhenEnabled) {
    e.GetClock().SetTimeScale(0);
    fx.Play();
    e.StepFrames(120);
    EXPECT_TRUE(fx.IsEmitting()) << "time is stopped";
    EXPECT_EQ(fx.Time(), 0);
    ParticleEffect& auto_ = e.CreateObject("Auto").AddComponent<ParticleEffect>();
    EXPECT_FALSE(auto_.IsPlaying());
    // The flag acts when the object becomes enabled, so the object is switched off before the flag
    // is set and then on again.
    auto_.GetObject().SetActive(false);
    auto_.PlayOnEnable = true;
    auto_.GetObject().SetActive(true);
    EXPECT_TRUE(auto_.IsPlaying());
}

}  // namespace
