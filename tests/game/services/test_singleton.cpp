// Single-instance components, the surviving-object marker and the constants.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/services/Constants.h"
#include "game/services/DontDestroyController.h"
#include "game/services/Singleton.h"

namespace {
using engine::Engine;
using engine::Object;

// Checks how a component type keeps one registered instance, and how a marked object outlives its
// screen set. Panel is the single-instance type under test, and EarlyReader asks for it from its
// own creation hook. The tests follow the registration from creation or first search, through a
// duplicate's removal, to its clearing on destruction. Each test makes its own engine, and where
// objects are removed it steps frames before looking for them. The last test compares the constant
// texts character for character.
struct Panel : game::Singleton<Panel> {
    QUIV_COMPONENT(Panel)
public:
    // Tells the panels apart, so a test can see which one kept the place.
    int id = 0;
};

// Reads Panel::Instance() in its own creation hook, before the panel of a later object has run its own.
struct EarlyReader : engine::Component {
    QUIV_COMPONENT(EarlyReader)
public:
    Panel* seen = nullptr;
protected:
    void OnCreated() override { seen = Panel::Instance(); }
};

// No reset between tests: a registration reads as none once its engine is gone.
using SingletonTest = ::testing::Test;

TEST_F(SingletonTest, SecondInstanceInOneSetDestroysItsObjectAndTheFirstStays) {
    Engine e;
    e.RegisterScreenSet("Game", [](Engine& en) {
        en.CreateObject("First").AddComponent<Panel>().id = 1;
        en.CreateObject("Second").AddComponent<Panel>().id = 2;
    });
    e.OpenScreenSetNow("Game");
    e.Step();
    ASSERT_NE(Panel::Instance(), nullptr);
    EXPECT_EQ(Panel::Instance()->id, 1);
    EXPECT_EQ(e.FindByPath("Second"), nullptr);
    EXPECT_NE(e.FindByPath("First"), nullptr);
}

TEST_F(SingletonTest, ReadBeforeItsCreationStepRegistersItAndItKeepsThePlace) {
    Engine e;
    e.RegisterScreenSet("Game", [](Engine& en) {
        // The order of these two lines matters: the reader's hook has to run while the panel
        // exists but has not yet run its own.
        en.CreateObject("Reader").AddComponent<EarlyReader>();
        en.CreateObject("Stage").AddComponent<Panel>().id = 7;
    });
    e.OpenScreenSetNow("Game");
    e.Step();
    auto* reader = e.FindByType<EarlyReader>();
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(reader->seen, nullptr);
    EXPECT_EQ(reader->seen->id, 7);
    EXPECT_EQ(Panel::Instance(), reader->seen);
    EXPECT_NE(e.FindByPath("Stage"), nullptr) << "its own creation step must not remove it";
}

TEST_F(SingletonTest, NoneLoadedReadsNoneAndSearchesAgainLater) {
    Engine e;
    EXPECT_EQ(Panel::Instance(), nullptr);
    EXPECT_FALSE(Panel::HasInstance());
    Object& o = e.CreateObject("Late");
    // Switched off before the panel is added, since a panel added to an active object registers at
    // once.
    o.SetActive(false);
    o.AddComponent<Panel>().id = 3;
    // This miss must not be remembered, or the lookup after activation would fail too.
    EXPECT_EQ(Panel::Instance(), nullptr) << "an inactive object is not found";
    o.SetActive(true);
    ASSERT_NE(Panel::Instance(), nullptr);
    EXPECT_EQ(Panel::Instance()->id, 3);
    EXPECT_TRUE(Panel::HasInstance());
}

TEST_F(SingletonTest, DestroyingTheRegisteredOneClearsTheRegistration) {
    Engine e;
    Object& o = e.CreateObject("P");
    o.AddComponent<Panel>();
    // True with no earlier call to Instance(): adding the panel to an active object is enough.
    EXPECT_TRUE(Panel::HasInstance());
    e.Destroy(o);
    e.Step();
    EXPECT_FALSE(Panel::HasInstance());
    EXPECT_EQ(Panel::Instance(), nullptr);
}

TEST(DontDestroyControllerTest, OpeningTheSplashAgainKeepsTheFirstSurvivor) {
    Engine e;
    e.RegisterScreenSet("Splash", [](Engine& en) {
        Object& services = en.CreateObject("Services");
        services.AddComponent<game::DontDestroyController>();
        en.CreateObject("Global", &services);
        en.CreateObject("Logo");
    });
    e.RegisterScreenSet("Game", [](Engine& en) { en.CreateObject("Stage"); });
    e.OpenScreenSetNow("Splash");
    // A Ref reads false once its object is gone, so it can be tested after the set changes, where
    // a plain pointer could dangle.
    engine::Ref<Object> first = e.FindByPath("Services");
    e.OpenScreenSet("Game");
    e.Step();
    EXPECT_TRUE(first);
    EXPECT_NE(e.FindByPath("Services/Global"), nullptr) << "children survive with it";
    // Logo carries no marker, so its absence shows that the splash set really was closed.
    EXPECT_EQ(e.FindByPath("Logo"), nullptr);
    e.OpenScreenSet("Splash");
    e.Step();
    // The reopened splash builds a second Services; the extra frame gives the duplicate's removal
    // time to finish.
    e.Step();
    // Roots are counted by name because a lookup by path returns a single object and would hide a
    // duplicate.
    size_t services = 0;
    for (Object* r : e.Roots()) services += r->Name() == "Services";
    EXPECT_EQ(services, 1u);
    EXPECT_EQ(e.FindByPath("Services"), first.Get());
    EXPECT_EQ(game::DontDestroyController::Instance(), first->GetComponent<game::DontDestroyController>());
}

TEST(ConstantsTest, TextsAreExact) {
    using game::Constants;
    EXPECT_EQ(Constants::PackageName(), "com.quiv.game");
    EXPECT_EQ(Constants::AppURL(), "PC Build");
    EXPECT_EQ(Constants::SharingContent(), "I got [score] score in this awesome  game! Who can beat me?");
    const auto rate = Constants::RateUsContent();
    EXPECT_EQ(rate[0], "Give us your valuable feedback to improve the game?");
    EXPECT_EQ(rate[1], "Like ? \nRate it please!");
    EXPECT_EQ(rate[2], "Your precious rating is important to . \nRate now?");
    EXPECT_EQ(rate[3], "Enjoying the game? \nTell others how cool you play it!");
    // Exact comparison works here: the literal rounds to the same float as 1e-5f.
    EXPECT_EQ(Constants::EPSILON, 9.9999997e-06f);
    EXPECT_STREQ(Constants::Tag::GrabItem, "GrabItem");
    EXPECT_STREQ(Constants::Layer::DisabledGround, "DisabledGround");
}

}  // namespace
