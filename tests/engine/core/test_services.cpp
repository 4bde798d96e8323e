// The service registry: one slot per type, and one reset that returns every
// current instance, the preference store, the random source and the calendar's
// overrides to a fresh start.
#include "engine/core/Services.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Calendar.h"
#include "engine/core/Engine.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Random.h"
#include "engine/ui/EventSystem.h"

namespace {

struct Mediation {
    int id = 0;
};
struct Other {};

TEST(ServicesTest, EachTypeHasItsOwnSlot) {
    // The registry is shared by the whole process, so each test empties it first and does not
    // depend on what ran before.
    engine::Services::Reset();
    Mediation m{7};
    Other o;
    EXPECT_EQ(engine::Services::Get<Mediation>(), nullptr);
    engine::Services::Set(&m);
    engine::Services::Set(&o);
    ASSERT_EQ(engine::Services::Get<Mediation>(), &m);
    EXPECT_EQ(engine::Services::Get<Mediation>()->id, 7);
    EXPECT_EQ(engine::Services::Get<Other>(), &o);
    // Setting null empties the slot of that one type; the other type's pointer stays.
    engine::Services::Set<Other>(nullptr);
    EXPECT_EQ(engine::Services::Get<Mediation>(), &m);
    // The registry holds the addresses of m and o, which are locals, so it is emptied before they
    // go out of scope.
    engine::Services::Reset();
    EXPECT_EQ(engine::Services::Get<Mediation>(), nullptr);
}

TEST(ServicesTest, TheEngineAndEventSystemShorthandsReadTheRegistry) {
    engine::Services::Reset();
    EXPECT_EQ(engine::Engine::CurrentOrNull(), nullptr);
    {
        engine::Engine outer;
        {
            engine::Engine inner;
            // Declared after inner and so destroyed before it: the event system goes while its
            // engine is still alive.
            engine::EventSystem events(inner);
            EXPECT_EQ(&engine::Engine::Current(), &inner);
            EXPECT_EQ(engine::EventSystem::Current(), &events);
            outer.Step();  // the engine stepped last is current
            EXPECT_EQ(&engine::Engine::Current(), &outer);
        }
        // Leaving the block cleared the event system's slot. outer had been made current by its
        // step, and the end of inner must not take that away.
        EXPECT_EQ(engine::EventSystem::Current(), nullptr);
        EXPECT_EQ(engine::Engine::CurrentOrNull(), &outer);
    }
    EXPECT_EQ(engine::Engine::CurrentOrNull(), nullptr);
}

TEST(ServicesTest, ResetReturnsEveryGlobalToAFreshStart) {
    engine::AudioSystem audio{{.device = engine::AudioConfig::Offline}};
    engine::SetCurrentAudio(&audio);
    // Each global is moved away from its starting state here; otherwise the checks after the reset
    // could pass without it doing anything.
    engine::Prefs().SetInt("Coin", 5);
    engine::Calendar::SetNowOverride(engine::DateTime{1999, 12, 23, 10, 30, 0});
    // Asserted because a refused culture would leave the check on the culture's name below with
    // nothing to prove.
    ASSERT_TRUE(engine::Calendar::SetCultureOverride("de-DE"));
    engine::Rand().Reseed(42);

    engine::Services::Reset();

    EXPECT_EQ(engine::CurrentAudio(), nullptr);
    EXPECT_EQ(engine::Prefs().Size(), 0u);
    EXPECT_FALSE(engine::Prefs().HasFolder());
    EXPECT_FALSE(engine::Prefs().IsDirty());
    EXPECT_NE(engine::Calendar::Now().Year, 1999) << "back on the clock";
    EXPECT_NE(engine::Calendar::CurrentCulture().Name, "de-DE");
    EXPECT_NE(engine::Rand().Seed(), 42u) << "seeded from the clock, as at a start";
}

}  // namespace
