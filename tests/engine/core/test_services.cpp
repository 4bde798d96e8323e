// The service registry: one slot per type, and one reset that returns every
// current instance, the preference store, the random source, the calendar's
// overrides and every static its owner added to a fresh start.
#include "engine/core/Services.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Calendar.h"
#include "engine/core/Engine.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Random.h"
#include "engine/ui/EventSystem.h"

namespace {

// Two unrelated types give the registry two slots to keep apart; the id shows that the instance
// came back intact.
struct Mediation {
    int id = 0;
};
struct Other {};

int carried = 0;  // a value a layer carries across a reopening, reset by its owner
// The initialiser runs at static initialisation, so the reset is registered before a test starts.
// The bool exists only to make that call happen.
[[maybe_unused]] const bool carriedResets = engine::Services::AtReset([] { carried = 0; });
int outside = 0;  // what a stand-in of an outside service holds
// Marked Process, this reset runs on Reset but is passed over by ResetStatics, while the one for
// carried runs on both.
[[maybe_unused]] const bool outsideResets = engine::Services::AtReset([] { outside = 0; }, engine::Services::Lasts::Process);

// The registry hands back the address it was given, so m and o must outlive their registration;
// the closing Reset drops them before they go out of scope.
TEST(ServicesTest, EachTypeHasItsOwnSlot) {
    engine::Services::Reset();
    Mediation m{7};
    Other o;
    EXPECT_EQ(engine::Services::Get<Mediation>(), nullptr);
    engine::Services::Set(&m);
    engine::Services::Set(&o);
    ASSERT_EQ(engine::Services::Get<Mediation>(), &m);
    EXPECT_EQ(engine::Services::Get<Mediation>()->id, 7);
    EXPECT_EQ(engine::Services::Get<Other>(), &o);
    // The type is spelled out because nullptr gives nothing to deduce it from. This empties one
    // slot and leaves the other alone.
    engine::Services::Set<Other>(nullptr);
    EXPECT_EQ(engine::Services::Get<Mediation>(), &m);
    engine::Services::Reset();
    EXPECT_EQ(engine::Services::Get<Mediation>(), nullptr);
}

TEST(ServicesTest, TheEngineAndEventSystemShorthandsReadTheRegistry) {
    engine::Services::Reset();
    EXPECT_EQ(engine::Engine::CurrentOrNull(), nullptr);
    {
        engine::Engine outer;
        {
            // Constructing an engine makes it current, so inner takes over from outer here.
            engine::Engine inner;
            engine::EventSystem events(inner);
            EXPECT_EQ(&engine::Engine::Current(), &inner);
            EXPECT_EQ(engine::EventSystem::Current(), &events);
            // Stepping outer before inner is destroyed also shows that the end of an engine which
            // is not current leaves the slot alone.
            outer.Step();  // the engine stepped last is current
            EXPECT_EQ(&engine::Engine::Current(), &outer);
        }
        EXPECT_EQ(engine::EventSystem::Current(), nullptr);
        EXPECT_EQ(engine::Engine::CurrentOrNull(), &outer);
    }
    EXPECT_EQ(engine::Engine::CurrentOrNull(), nullptr);
}

TEST(ServicesTest, ResetReturnsEveryGlobalToAFreshStart) {
    engine::AudioSystem audio{{.device = engine::AudioConfig::Offline}};
    engine::SetCurrentAudio(&audio);
    // Each value set here differs from a fresh start, so a part that Reset missed would show up
    // below.
    engine::Prefs().SetInt("Coin", 5);
    engine::Calendar::SetNowOverride(engine::DateTime{1999, 12, 23, 10, 30, 0});
    ASSERT_TRUE(engine::Calendar::SetCultureOverride("de-DE"));
    engine::Rand().Reseed(42);
    carried = 3;
    outside = 4;

    engine::Services::Reset();

    EXPECT_EQ(carried, 0);
    EXPECT_EQ(outside, 0);
    // Reset only lets go of the audio system; the object itself belongs to this test and is still
    // alive.
    EXPECT_EQ(engine::CurrentAudio(), nullptr);
    EXPECT_EQ(engine::Prefs().Size(), 0u);
    EXPECT_FALSE(engine::Prefs().HasFolder());
    EXPECT_FALSE(engine::Prefs().IsDirty());
    EXPECT_NE(engine::Calendar::Now().Year, 1999) << "back on the clock";
    EXPECT_NE(engine::Calendar::CurrentCulture().Name, "de-DE");
    EXPECT_NE(engine::Rand().Seed(), 42u) << "seeded from the clock, as at a start";
}

TEST(ServicesTest, ResetStaticsResetsTheAddedStaticsAloneForANewLaunch) {
    engine::Services::Reset();
    Mediation m;
    engine::Services::Set(&m);
    engine::Prefs().SetInt("Coin", 5);
    carried = 3;
    outside = 4;

    engine::Services::ResetStatics();

    EXPECT_EQ(carried, 0);
    EXPECT_EQ(outside, 4) << "what lasts the process stays";
    EXPECT_EQ(engine::Services::Get<Mediation>(), &m) << "the instances stay";
    EXPECT_EQ(engine::Prefs().GetInt("Coin", 0), 5) << "the store stays";
    // The full Reset clears what ResetStatics kept: the pointer to m, about to go out of scope,
    // the stored coins and the value in outside.
    engine::Services::Reset();
}

}  // namespace
