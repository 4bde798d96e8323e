// The character animator: numbered variants of a state, triggers, and the
// switch between animation and ragdoll; the outfit's skins and held items.
#include "game/characters/CharAnimController.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/characters/AnimationEventController.h"
#include "game/characters/CharacterLiveAssetController.h"
#include "tests/kit/QuietLog.h"

namespace {
using game::CharacterAnimationState;
using game::CharAnimController;

// The engine is declared first because members are initialised in declaration order and the
// references after it are made from it. Each test gets a fresh set, with no state carried over.
struct CharAnimControllerTest : ::testing::Test {
    engine::Engine e;
    engine::Object& body = e.CreateObject("Character");
    engine::Animator& animator = body.AddComponent<engine::Animator>();
    CharAnimController& c = body.AddComponent<CharAnimController>();
    kit::QuietLog quiet;
    void SetUp() override {
        // A variant is the state's name plus a two-digit number, so Idle with three variants can
        // pick idle00, idle01 or idle02. Custom has no number and is there to be played by its
        // exact name.
        for (const char* name : {"idle00", "idle01", "idle02", "run00", "win00", "jump00", "Custom"}) {
            engine::AnimState state;
            state.Name = name;
            state.Loop = true;
            animator.States.push_back(state);
        }
        // Hit is the one trigger with a transition. Nothing here reacts to any other trigger, so
        // one set by a test stays waiting.
        engine::AnimTransition hit;
        hit.Trigger = "Hit";
        hit.To = "jump00";
        animator.Transitions = {hit};
        c.anim = &animator;
    }
};

TEST_F(CharAnimControllerTest, AStatePlaysOneOfItsNumberedVariants) {
    EXPECT_EQ(c.characterAnims.size(), 10u) << "one entry per state from the start";
    c.characterAnims[size_t(CharacterAnimationState::Idle)].NumAnims = 3;
    c.characterAnims[size_t(CharacterAnimationState::Run)].NumAnims = 1;
    // A fixed seed makes the picks repeatable. If they are even, 60 picks from three miss a given
    // variant with a chance of (2/3)^60, about 3 in 100 billion.
    engine::Rand().Reseed(4);
    std::set<std::string> idles;
    for (int i = 0; i < 60; ++i) {
        c.PlayAnim(CharacterAnimationState::Idle, 1.5f);
        idles.insert(c.CurrentAnim);
        EXPECT_EQ(animator.CurrentState(), c.CurrentAnim);
    }
    // Comparing whole sets also catches a number past the count, such as idle03.
    EXPECT_EQ(idles, (std::set<std::string>{"idle00", "idle01", "idle02"}));
    EXPECT_EQ(animator.Speed, 1.5f);
    for (int i = 0; i < 5; ++i) {
        c.PlayAnim(CharacterAnimationState::Run);
        EXPECT_EQ(c.CurrentAnim, "run00") << "one variant: always the first";
    }
    c.PlayAnim(CharacterAnimationState::Win);
    EXPECT_EQ(c.CurrentAnim, "win00") << "no variants counted: 00";
    // The fourth value is the start point as a fraction of the clip: 0.5 begins halfway, and it
    // can be read back without stepping the engine.
    c.PlayAnim("Custom", 2, 0.5f);
    EXPECT_EQ(animator.CurrentState(), "Custom") << "by name, as given";
    EXPECT_FLOAT_EQ(animator.NormalizedTime(), 0.5f);
    // The pause is a Speed of 0 with run00 still current, so it overwrites the speed left by the
    // call before.
    c.PauseAnimAt("run00", 0.25f);
    EXPECT_EQ(animator.Speed, 0);
    EXPECT_EQ(animator.CurrentState(), "run00");
}

TEST_F(CharAnimControllerTest, ATriggerAlreadySetLeavesTheCurrentTriggerAlone) {
    EXPECT_EQ(c.CurrentTrigger, "");
    animator.SetTrigger("Other");  // set by someone else, waiting
    c.TriggerAnim("Other", 2);
    EXPECT_EQ(c.CurrentTrigger, "") << "already set: not taken over";
    EXPECT_EQ(animator.Speed, 2);
    // Hit was not waiting yet, so the controller records it as its own. No frame is stepped, so it
    // is still pending when the next call plays a state.
    c.TriggerAnim("Hit", 1);
    EXPECT_EQ(c.CurrentTrigger, "Hit");
    c.PlayAnim("Custom");
    EXPECT_FALSE(animator.IsTriggerSet("Hit")) << "playing a state resets the current trigger";
}

TEST_F(CharAnimControllerTest, RagdollOnMakesPartsSolidAndStillOffMakesThemTriggersAndKinematic) {
    engine::Object& arm = e.CreateObject("Arm", &body);
    auto& collider = arm.AddComponent<engine::BoxCollider2D>();
    auto& bone = arm.AddComponent<engine::RigidBody>();
    auto& root = body.AddComponent<engine::RigidBody>();
    // The tilts of 20 and -10 must be gone after the ragdoll ends, while the turn of 35 must
    // survive.
    body.SetLocalEuler({20, 35, -10});
    // The flag works like a button: OnValidate gathers the colliders and bodies from the
    // hierarchy, then clears it.
    c.refresh = true;
    c.OnValidate();
    EXPECT_FALSE(c.refresh);
    EXPECT_EQ(c.ragdollColliders.size(), 1u);
    EXPECT_EQ(c.ragdollRigids.size(), 2u) << "bodies on the character and below";
    EXPECT_EQ(c.characterAnims[size_t(CharacterAnimationState::IdleSad)].Name, "State IdleSad");
    c.rootRigid = &root;

    // Non-zero speeds, so that the zeros checked below prove a reset and not just untouched
    // defaults.
    bone.Velocity = {1, 2, 3};
    bone.AngularVelocity = {4, 5, 6};
    c.DisableAnimator(true);
    EXPECT_FALSE(animator.Enabled());
    EXPECT_FALSE(collider.IsTrigger) << "solid";
    EXPECT_FALSE(bone.IsKinematic) << "dynamic";
    EXPECT_EQ(bone.Velocity, engine::Vec3());
    EXPECT_EQ(bone.AngularVelocity, engine::Vec3());

    // Playing with the last argument true brings the character back from the ragdoll and undoes
    // each switch made above.
    c.PlayAnim("Custom", 1, 0, 0, true);
    EXPECT_TRUE(animator.Enabled());
    EXPECT_TRUE(collider.IsTrigger);
    EXPECT_TRUE(bone.IsKinematic);
    EXPECT_EQ(body.LocalEuler(), engine::Vec3(0, 35, 0)) << "upright, keeping its vertical angle";
}

TEST(CharacterLiveAssetControllerTest, ASkinShowsItsOwnItemOrTheOneLastChosen) {
    engine::Engine e;
    engine::Object& character = e.CreateObject("Character");
    auto& outfit = character.AddComponent<game::CharacterLiveAssetController>();
    std::vector<engine::Object*> items;
    for (int i = 0; i < 3; ++i) items.push_back(&e.CreateObject("Headset_" + std::to_string(i), &character));
    outfit.weapons = {items[0], items[1], nullptr, items[2]};  // an empty slot is skipped
    outfit.skinMeshes = {"a", "b", "c"};
    outfit.OnValidate();
    // Validation sizes this list to the three skins; -1 marks a skin without an item of its own.
    EXPECT_EQ(outfit.attachedWeapons, (std::vector<int>{-1, -1, -1}));
    // Gives positions in items, not in weapons. They agree for 0 and 1, but Headset_2 is at slot 3
    // of weapons, after the empty one.
    auto shown = [&] {
        std::vector<int> on;
        for (int i = 0; i < 3; ++i)
            if (items[size_t(i)]->ActiveSelf()) on.push_back(i);
        return on;
    };
    outfit.ChangeWeapon(1);
    EXPECT_EQ(shown(), std::vector<int>{1});
    outfit.ChangeSkin(2);
    EXPECT_EQ(shown(), std::vector<int>{1}) << "no item of its own: the one chosen";
    outfit.attachedWeapons[2] = 0;
    outfit.ChangeSkin(2);
    EXPECT_EQ(shown(), std::vector<int>{0}) << "its own item, whatever was chosen";
    // Slot 7 is past the four slots, so everything is hidden, yet 7 is still remembered as the
    // choice.
    outfit.ChangeWeapon(7);
    EXPECT_TRUE(shown().empty());
    outfit.ChangeSkin(9);  // a skin past the lists: no item of its own, no skin change, no crash
    EXPECT_TRUE(shown().empty()) << "the chosen item 7 does not exist";
}

TEST(AnimationEventControllerTest, EventsGoToTheCallbackWhenThereIsOne) {
    engine::Engine e;
    auto& events = e.CreateObject("Character").AddComponent<game::AnimationEventController>();
    events.OnEventState(3);  // none registered: ignored
    std::vector<int> got;
    events.EventCallback = [&](int s) { got.push_back(s); };
    events.OnEventState(4);
    events.OnEventState(1);
    // The 3 sent before registration is not kept for later, and the rest arrive in order.
    EXPECT_EQ(got, (std::vector<int>{4, 1}));
}

}  // namespace
