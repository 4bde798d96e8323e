// Recycled effects: the object goes once its time is up, counted from its start.
#include "game/services/ParticleRecycler.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace {
using game::ParticleRecycler;

struct ParticleRecyclerTest : ::testing::Test {
    engine::Engine e;
    // An effect object whose effect lasts `effect` seconds, with a recycler of `duration`.
    engine::Ref<engine::Object> Make(float effect, float duration, bool withEffect = true) {
        engine::Object& o = e.CreateObject("Confetti");
        auto& r = o.AddComponent<ParticleRecycler>();
        if (withEffect) {
            auto& fx = o.AddComponent<engine::ParticleEffect>();
            fx.Duration = effect;
            r.e = &fx;
        }
        r.duration = duration;
        return &o;
    }
    // Seconds from the first frame until the object is gone.
    double Lifetime(const engine::Ref<engine::Object>& o) {
        const double start = e.GetClock().Time();
        for (int i = 0; i < 60 * 10 && o; ++i) e.Step();
        return e.GetClock().Time() - start;
    }
};

TEST_F(ParticleRecyclerTest, TheObjectLivesTheDurationOrTheEffectsOwn) {
    struct Case { float effect, duration, lives; } cases[] = {{2.5f, 0, 2.5f}, {4, 1, 1}, {0.5f, 2, 2}};
    for (const auto& c : cases) {
        auto o = Make(c.effect, c.duration);
        EXPECT_NEAR(Lifetime(o), c.lives, 1.5 / 60) << "effect " << c.effect << ", duration " << c.duration;
    }
}

TEST_F(ParticleRecyclerTest, PlayDoesNotRestartTheCountAndWithoutAnEffectDoesNothing) {
    auto o = Make(2, 1);
    e.AdvanceSeconds(0.8);
    auto* r = o->GetComponent<ParticleRecycler>();
    r->Play();
    EXPECT_TRUE(r->e->IsPlaying());
    e.AdvanceSeconds(0.3);
    EXPECT_FALSE(o) << "gone 1 s after its start, replayed or not";

    auto bare = Make(0, 0.5f, false);
    e.Step();
    bare->GetComponent<ParticleRecycler>()->Play();  // no effect: nothing, and no crash
    e.AdvanceSeconds(0.6);
    EXPECT_FALSE(bare);
}

}  // namespace
