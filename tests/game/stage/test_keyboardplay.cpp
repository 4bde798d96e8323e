// The stage by keys alone: a session that drops, mutes, solos, takes off and
// resets; where the focus goes; what a key does on a locked tile, on a busy
// stage and while the stage is not in front.
#include <gtest/gtest.h>

#include <set>

#include "engine/ui/Group.h"
#include "engine/ui/Image.h"
#include "game/layout/LayoutKit.h"
#include "game/layout/StageLayout.h"
#include "game/takes/AutoMix.h"
#include "game/stage/KeyboardPlay.h"
#include "tests/game/stage/StageFixture.h"

namespace {

using game::BeatStatus;
using game::HumanStatus;
using game::KeyboardPlay;
using stagetest::Beat;

class KeyboardPlayTest : public stagetest::StageFixture {
protected:
    // Four one-second loops (the last behind a video) and three performers.
    void Start(bool setUp = true) {
        Build(stagetest::Catalogue(
            {stagetest::Theme("keys", {Beat("kick", {stagetest::kRate}), Beat("bass", {stagetest::kRate}),
                                       Beat("pad", {stagetest::kRate}), Beat("lead", {stagetest::kRate}, true)})},
            3));
        if (setUp) beats->SetUp(0);
        keys = stage->GetComponent<KeyboardPlay>();
        ASSERT_NE(keys, nullptr);
    }
    // One key press, delivered in the next frame through the game's key table.
    void Key(const char* name) {
        e->GetInput().PushKey(name);
        Step();
    }
    game::HumanItem* FocusedHuman() const { return keys->Focused() ? keys->Focused()->GetComponent<game::HumanItem>() : nullptr; }
    // Moves the focus sideways until it is on `h` (at most `tries` keys).
    void FocusPerformer(game::HumanItem& h, int tries = 8) {
        for (int i = 0; i < tries && !FocusedHuman(); ++i) Key("up");
        for (int i = 0; i < tries && FocusedHuman() != &h; ++i) Key(Center(h).x < Center(*FocusedHuman()).x ? "left" : "right");
        ASSERT_EQ(FocusedHuman(), &h);
    }
    engine::Vec2 Center(const game::HumanItem& h) const { return At(h.GetObject()); }
    // Tabs until the focus is on `o`.
    void TabTo(const engine::Object& o) {
        for (int i = 0; i < 30 && keys->Focused() != &o; ++i) Key("tab");
        ASSERT_EQ(keys->Focused(), &o);
    }

    KeyboardPlay* keys = nullptr;
};

TEST_F(KeyboardPlayTest, AKeyboardOnlySessionDropsMutesSolosTakesOffAndResets) {
    Start();
    // The first key shows the focus on the first tile, framed.
    Key("tab");
    ASSERT_EQ(keys->Focused(), &Tile(0).GetObject());
    engine::Object* frame = Tile(0).GetObject().Find("KeyFocus");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->ActiveInHierarchy());

    // Enter drops it on the first free performer; the focus moves on to the next tile.
    Key("return");
    EXPECT_EQ(Human(0).beat.Get(), &Tile(0));
    EXPECT_EQ(Tile(0).Status(), BeatStatus::Active);
    EXPECT_FALSE(Tile(0).avatar->GetObject().ActiveSelf());
    EXPECT_EQ(keys->Focused(), &Tile(1).GetObject());
    Key("return");
    EXPECT_EQ(Human(1).beat.Get(), &Tile(1));
    ASSERT_EQ(beats->ListBeatActive().size(), 2u);
    Seconds(0.6);  // the first tick: both heard
    EXPECT_EQ(Human(0).Status(), HumanStatus::Active);

    // Enter on a performer chooses it and goes back to the tiles; the next drop goes there.
    FocusPerformer(Human(0));
    Key("return");
    EXPECT_EQ(keys->Chosen(), &Human(0));
    EXPECT_EQ(keys->Focused(), &Tile(2).GetObject());
    Key("return");
    EXPECT_EQ(Human(0).beat.Get(), &Tile(2));
    EXPECT_EQ(Tile(0).Status(), BeatStatus::Inactive) << "the beat it held went back to the grid";
    EXPECT_TRUE(Tile(0).avatar->GetObject().ActiveSelf());
    EXPECT_EQ(keys->Chosen(), nullptr);

    // M mutes the focused performer, H solos one, Delete takes a beat off.
    FocusPerformer(Human(1));
    Key("m");
    EXPECT_TRUE(Tile(1).IsMuted());
    EXPECT_EQ(Human(1).Status(), HumanStatus::InActive);
    EXPECT_FALSE(Human(1).toggleAudio->IsOn());
    Key("m");
    EXPECT_FALSE(Tile(1).IsMuted());
    FocusPerformer(Human(0));
    Key("h");
    EXPECT_TRUE(Human(0).isPlaySingle);
    EXPECT_TRUE(Tile(1).IsMuted());
    EXPECT_FALSE(Tile(2).IsMuted());
    Key("h");
    EXPECT_FALSE(Tile(1).IsMuted());
    FocusPerformer(Human(1));
    Key("delete");
    Seconds(0.7);  // the slide down and up
    EXPECT_EQ(Human(1).beat.Get(), nullptr);
    EXPECT_EQ(Tile(1).Status(), BeatStatus::Inactive);
    EXPECT_EQ(beats->ListBeatActive().size(), 1u);

    // R is the reset control: every beat off.
    Key("r");
    Seconds(0.7);
    EXPECT_TRUE(beats->ListBeatActive().empty());
    EXPECT_EQ(Human(0).beat.Get(), nullptr);

    // F1 shows the keys and hides them again.
    Key("f1");
    EXPECT_TRUE(keys->HelpShown());
    EXPECT_TRUE(stage->Find("KeyHelp")->ActiveInHierarchy());
    Key("f1");
    EXPECT_FALSE(keys->HelpShown());
}

TEST_F(KeyboardPlayTest, TheFocusFrameSurroundsItsItemAndFollowsTheKeys) {
    Start();
    Key("right");  // shows the focus
    ASSERT_EQ(keys->Focused(), &Tile(0).GetObject());
    Key("right");
    EXPECT_EQ(keys->Focused(), &Tile(1).GetObject());
    Key("left");
    EXPECT_EQ(keys->Focused(), &Tile(0).GetObject());
    engine::Object* frame = Tile(0).GetObject().Find("KeyFocus");
    ASSERT_NE(frame, nullptr);
    const auto item = e->ScreenRectOf(Tile(0).GetObject()), ring = e->ScreenRectOf(*frame);
    ASSERT_TRUE(item && ring);
    EXPECT_LT(ring->x, item->x);
    EXPECT_LT(ring->y, item->y);
    EXPECT_GT(ring->x + ring->w, item->x + item->w);
    EXPECT_GT(ring->y + ring->h, item->y + item->h);
    // Up from the grid reaches the stage's controls or the performers; Tab runs through all and wraps.
    Key("up");
    EXPECT_NE(keys->Focused(), &Tile(0).GetObject());
    std::set<engine::Object*> seen;
    for (int i = 0; i < 20; ++i) {
        Key("tab");
        seen.insert(keys->Focused());
    }
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(seen.contains(&Human(size_t(i)).GetObject())) << i;
    EXPECT_TRUE(seen.contains(stage->Find(game::kStageAutoPath)));
    EXPECT_FALSE(seen.contains(stage->Find(game::kStageResetPath))) << "the idle reset takes no input, nor focus";
    // One frame, on the focused item.
    engine::Object* now = keys->Focused()->Find("KeyFocus");
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->ActiveInHierarchy());
    EXPECT_EQ(Tile(0).GetObject().Find("KeyFocus"), nullptr);
}

TEST_F(KeyboardPlayTest, EnterOnALockedTileAsksForItsVideoAndAFullStageTakesNoDrop) {
    Start();
    ASSERT_TRUE(Tile(3).IsLocked());
    Key("tab");
    for (int i = 0; i < 3; ++i) Key("right");
    ASSERT_EQ(keys->Focused(), &Tile(3).GetObject());
    Key("return");
    ASSERT_EQ(mediation.rewarded.size(), 1u);
    EXPECT_EQ(mediation.rewarded[0].second, "UnlockNewBeat");
    EXPECT_EQ(Tile(3).Status(), BeatStatus::Inactive);

    for (size_t i = 0; i < 3; ++i) {
        TabTo(Tile(i).GetObject());
        Key("return");
    }
    ASSERT_EQ(beats->ListBeatActive().size(), 3u);
    // Every performer busy and none chosen: Enter on the last free tile does nothing.
    mediation.rewarded.clear();
    Tile(3).LockMark->SetActive(false);  // as after the video
    Tile(3).avatar->RaycastTarget = true;
    TabTo(Tile(3).GetObject());
    Key("return");
    EXPECT_EQ(Tile(3).Status(), BeatStatus::Inactive);
    EXPECT_EQ(beats->ListBeatActive().size(), 3u);
}

TEST_F(KeyboardPlayTest, KeysActOnlyWhileTheStageIsInFront) {
    Start(false);
    EXPECT_FALSE(keys->Press("tab")) << "no theme set up";
    beats->SetUp(0);
    Step();
    EXPECT_TRUE(keys->Press("tab"));
    EXPECT_FALSE(keys->Press("q")) << "not one of the stage's keys";

    // A group that takes no input (the stage on its way out) and a dialog over the stage.
    auto& group = *stage->GetComponent<engine::Group>();
    group.SetTakesInput(false);
    EXPECT_FALSE(keys->Press("return"));
    group.SetTakesInput(true);
    engine::Object& dialog = game::kit::Fill(*e, "Dialog", canvas);
    game::kit::Picture(dialog, "", {0, 0, 0, 0.5f});
    Step();
    EXPECT_FALSE(keys->Press("return"));
    EXPECT_TRUE(beats->ListBeatActive().empty());
    e->Destroy(dialog);
    Step();
    EXPECT_TRUE(keys->Press("return"));
    EXPECT_EQ(beats->ListBeatActive().size(), 1u);

    beats->StopAll();
    Step();
    EXPECT_FALSE(keys->Press("return")) << "torn down";
}

TEST_F(KeyboardPlayTest, TheAutoControlByKeysAndADropByKeysTakesOverFromIt) {
    Start();
    auto* mix = game::AutoMix::Instance();
    Key("a");
    EXPECT_TRUE(mix->IsOn());
    Seconds(0.1);
    ASSERT_EQ(beats->ListBeatActive().size(), 1u);
    Key("tab");
    Key("return");  // the player's drop
    EXPECT_FALSE(mix->IsOn());
    EXPECT_EQ(beats->ListBeatActive().size(), 2u);
    // Enter on the focused Auto control presses it, as a tap would.
    TabTo(*stage->Find(game::kStageAutoPath));
    Key("return");
    EXPECT_TRUE(mix->IsOn());
}

TEST_F(KeyboardPlayTest, TheFramesHideUnderADialogAndComeBackWithTheStage) {
    Start();
    Key("tab");
    Key("up");  // onto a performer
    ASSERT_NE(FocusedHuman(), nullptr);
    Key("return");  // chosen: a blue frame there, the yellow one back on a tile
    ASSERT_NE(keys->Chosen(), nullptr);
    auto shown = [](const engine::Object& o, const char* name) {
        const engine::Object* f = o.Find(name);
        return f && f->ActiveInHierarchy();
    };
    ASSERT_TRUE(shown(*keys->Focused(), "KeyFocus"));
    ASSERT_TRUE(shown(keys->Chosen()->GetObject(), "KeyChosen"));
    engine::Object& dialog = game::kit::Fill(*e, "Dialog", canvas);
    game::kit::Picture(dialog, "", {0, 0, 0, 0.5f});
    Step();
    EXPECT_FALSE(shown(*keys->Focused(), "KeyFocus")) << "no frame on what the dialog covers";
    EXPECT_FALSE(shown(keys->Chosen()->GetObject(), "KeyChosen"));
    e->Destroy(dialog);
    Step();
    EXPECT_TRUE(shown(*keys->Focused(), "KeyFocus"));
    EXPECT_TRUE(shown(keys->Chosen()->GetObject(), "KeyChosen"));
}

TEST_F(KeyboardPlayTest, ShiftTabStepsBackThroughTheSameOrder) {
    Start();
    Key("tab");
    std::vector<engine::Object*> forth;
    for (int i = 0; i < 6; ++i) {
        forth.push_back(keys->Focused());
        Key("tab");
    }
    for (int i = 5; i >= 0; --i) {
        Key("shift+tab");
        EXPECT_EQ(keys->Focused(), forth[size_t(i)]) << i;
    }
}

}  // namespace
