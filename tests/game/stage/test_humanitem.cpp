// The performer on a headless stage: hover looks during a drag, the beat-off
// slide, the audio and headphone toggles pressed for real, and solo edge cases.
#include <gtest/gtest.h>

#include "engine/ui/SkeletonPlayer.h"
#include "tests/game/stage/StageFixture.h"
#include "tests/kit/Until.h"

namespace {
using namespace stagetest;
using game::BeatStatus;
using game::HumanStatus;

class HumanItemTest : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        // Tiles 0 to 3 have one verse each and tile 4 has two. Tests that need a second verse to
        // come round put tile 4 on the stage.
        auto list = Beats("b", 4);
        list.push_back(Beat("two", {kRate, kRate}));
        Build(Catalogue({Theme("a", list)}));
        beats->SetUp(0);
        Step();
    }
    // The dancing look is judged by transparency, because its object stays active in every state.
    float Alpha(HumanItem& h) { return h.statusActiveAnim->GetComponent<engine::SkeletonGraphic>()->GetAlpha(); }
    engine::Object& AudioToggle(HumanItem& h) { return h.toggleAudio->GetObject(); }
    engine::Object& SoloToggle(HumanItem& h) { return h.toggleHeadphone->GetObject(); }
    // The looks shown, as a string: B E I N A (Base, Enter, Idle, iNactive, Active anim visible).
    std::string Looks(HumanItem& h) {
        // Looks shown together add up to a longer string and none gives an empty one, so comparing
        // with a single letter also proves that the others are hidden.
        std::string s;
        if (h.statusBase->ActiveSelf()) s += 'B';
        if (h.statusEnter->ActiveSelf()) s += 'E';
        if (h.statusIdle->ActiveSelf()) s += 'I';
        if (h.statusInActive->ActiveSelf()) s += 'N';
        if (Alpha(h) > 0) s += 'A';
        return s;
    }
};

TEST_F(HumanItemTest, EachStateShowsItsLook) {
    HumanItem& h = Human(0);
    struct Case { HumanStatus s; std::string looks; } cases[] = {
        {HumanStatus::Enter, "E"}, {HumanStatus::Idle, "I"}, {HumanStatus::Active, "A"},
        {HumanStatus::InActive, "N"}, {HumanStatus::Base, "B"}};
    // The cases run on one performer without a reset, so each state also has to clear the look of
    // the one before.
    for (const auto& c : cases) {
        h.ChangeHumanStatus(c.s);
        EXPECT_EQ(Looks(h), c.looks) << Name(c.s);
    }
    h.ChangeHumanStatus(HumanStatus::Active);
    EXPECT_TRUE(h.toggleAudio->IsOn());
    h.ChangeHumanStatus(HumanStatus::InActive);
    EXPECT_FALSE(h.toggleAudio->IsOn());
    h.ChangeHumanStatus(HumanStatus::Idle);
    EXPECT_FALSE(h.toggleAudio->IsOn()) << "left as it was";
    EXPECT_TRUE(h.statusActiveAnim->ActiveSelf()) << "never hidden, only transparent";
}

TEST_F(HumanItemTest, DragHoverLightsAnEmptyPerformerOnly) {
    HumanItem& empty = Human(0);
    HumanItem& taken = Human(1);
    // No tick has come since this drop, so the performer waits in Idle; the hover check below
    // relies on that.
    DropNow(Tile(4), taken);
    const engine::Vec2 from = At(Tile(0).avatar->GetObject());
    // The pointer is driven by hand because the hover looks exist only while the drag is still
    // going on.
    Push(engine::PointerAction::Down, from);
    Push(engine::PointerAction::Move, {from.x, from.y - 20});   // the drag begins
    Push(engine::PointerAction::Move, {from.x, from.y - 100});  // the copy appears
    ASSERT_TRUE(beats->IsDragBeatItem());
    Push(engine::PointerAction::Move, At(empty.GetObject()));
    EXPECT_EQ(empty.Status(), HumanStatus::Enter);
    Push(engine::PointerAction::Move, At(taken.GetObject()));
    EXPECT_EQ(empty.Status(), HumanStatus::Base);
    EXPECT_EQ(taken.Status(), HumanStatus::Idle) << "a performer with a beat keeps its look";
    // Released at the earlier spot instead of over a performer, so the drag ends without a new
    // pairing.
    Push(engine::PointerAction::Up, {from.x, from.y - 100});
    // Without a drag the pointer changes nothing.
    Push(engine::PointerAction::Move, At(empty.GetObject()));
    EXPECT_EQ(empty.Status(), HumanStatus::Base);
}

TEST_F(HumanItemTest, TapSlidesDownFreesTheBeatAndSlidesBackUp) {
    HumanItem& h = Human(1);
    BeatItem& tile = Tile(0);
    DragOnto(tile, h);
    // The tap comes about 0.3 s after the drop, which puts the tick roughly 0.2 s into the 0.3 s
    // slide.
    Seconds(0.3);  // the first tick comes 0.5 s after the drop, during the slide below
    const float restY = h.GetObject().LocalPosition().y;
    Tap(h.GetObject());
    const double tapped = Now();
    EXPECT_FALSE(h.settingBar->ActiveSelf());
    // With the raycast off the sliding performer takes no further taps; it comes back on at the
    // end of the way up.
    EXPECT_FALSE(h.avatar->RaycastTarget);
    EXPECT_FALSE(beats->IsHumanActive(h));
    Seconds(0.25);
    EXPECT_EQ(h.Status(), HumanStatus::Active) << "a tick during the slide still plays it";
    EXPECT_TRUE(tile.audioSource->IsPlaying());
    EXPECT_EQ(tile.Status(), BeatStatus::Active);
    // Stops on the first frame at or past 0.3 s, the bottom of the slide, before the way up moves
    // the performer. The 1e-9 absorbs rounding in the summed frame times, and the frame limit
    // keeps a stuck clock from looping forever.
    ASSERT_TRUE(kit::StepUntil([&] { return Now() - tapped >= 0.3 - 1e-9; }, [&] { Step(); }, kit::FramesFor(0.3)));
    EXPECT_NEAR(h.GetObject().LocalPosition().y, restY - 300, 1e-3);
    EXPECT_EQ(tile.Status(), BeatStatus::Inactive);
    EXPECT_FALSE(tile.audioSource->IsPlaying());
    EXPECT_TRUE(tile.avatar->GetObject().ActiveSelf());
    EXPECT_FALSE(h.beat);
    EXPECT_EQ(h.Status(), HumanStatus::Base);
    // The way up takes as long as the way down, 0.3 s, with a little to spare.
    Seconds(0.35);
    EXPECT_NEAR(h.GetObject().LocalPosition().y, restY, 1e-3);
    EXPECT_TRUE(h.avatar->RaycastTarget);
    EXPECT_FALSE(beats->IsPlaying());
}

// A second beat-off that cuts into a running slide starts from the same rest height, so the
// performer ends where it stood instead of sinking by the part of the slide that was cut.
TEST_F(HumanItemTest, ABeatOffCuttingIntoASlideStillEndsAtTheRestHeight) {
    // A cut at 0.1 s falls on the way down, with the beat still held. One at 0.45 s falls 0.15 s
    // into the way up, when the beat has gone, so a new one is needed before there is anything to
    // take off.
    struct Case { const char* name; size_t human; size_t tile; double cutAt; bool dropFirst; } cases[] = {
        {"the reset control on the way down", 0, 0, 0.1, false},
        {"a drop and a tap on the way up", 1, 1, 0.45, true},
    };
    for (const auto& c : cases) {
        HumanItem& h = Human(c.human);
        const float restY = h.GetObject().LocalPosition().y;
        DropNow(Tile(c.tile), h);
        h.BeatOff();
        Seconds(c.cutAt);
        // Makes sure the cut really lands inside a slide; at rest the case would prove nothing.
        ASSERT_NE(h.GetObject().LocalPosition().y, restY) << c.name;
        if (c.dropFirst) {
            ASSERT_FALSE(h.beat) << c.name;
            // Tile 1 + 2 = 3, which neither case has used before.
            DropNow(Tile(c.tile + 2), h);
            h.BeatOff();
        } else {
            beats->BeatsOff();
        }
        const double cut = Now();
        ASSERT_TRUE(kit::StepUntil([&] { return !h.beat || Now() - cut >= 1; }, [&] { Step(); }, kit::FramesFor(1))) << c.name;
        // The second slide gets its full 0.3 s from the cut, give or take the one frame by which
        // stepping can overshoot.
        EXPECT_NEAR(Now() - cut, 0.3, 1.0 / 60 + 1e-9) << c.name << ": the beat leaves at the bottom";
        // Measured from the cut instead of the rest height, a slide caught 100 units down would
        // bottom out at restY - 400.
        EXPECT_NEAR(h.GetObject().LocalPosition().y, restY - 300, 1e-3) << c.name << ": the bottom of the slide";
        Seconds(0.35);
        EXPECT_NEAR(h.GetObject().LocalPosition().y, restY, 1e-3) << c.name;
        EXPECT_EQ(h.Status(), HumanStatus::Base) << c.name;
        EXPECT_TRUE(h.avatar->RaycastTarget) << c.name;
    }
}

TEST_F(HumanItemTest, DuringTheSlideTheTargetIgnoresDrops) {
    HumanItem& h = Human(0);
    DropNow(Tile(0), h);
    Tap(h.GetObject());
    // Eight frames at 60 a second are about 0.13 s, well within the 0.3 s way down.
    DragOnto(Tile(1), h);  // 8 frames: still sliding
    EXPECT_EQ(Tile(1).Status(), BeatStatus::Inactive);
    EXPECT_EQ(h.beat.Get(), &Tile(0));
    // The refused copy needs the glide time to return to its tile; 0.02 s adds a little more than
    // one frame.
    Seconds(BeatItem::kGlideSeconds + 0.02);
    EXPECT_TRUE(Tile(1).avatar->GetObject().ActiveSelf()) << "back in the grid";
}

TEST_F(HumanItemTest, AudioToggleMutesAndUnmutes) {
    HumanItem& h = Human(0);
    DragOnto(Tile(0), h);
    Seconds(0.6);
    ASSERT_EQ(h.Status(), HumanStatus::Active);
    Tap(AudioToggle(h));
    EXPECT_TRUE(Tile(0).IsMuted());
    EXPECT_EQ(h.Status(), HumanStatus::InActive);
    EXPECT_FALSE(h.toggleAudio->IsOn());
    // Stands in for a tick. The muted loop keeps running silently, so unmuting brings it back in
    // time and the dancing look returns without waiting for the next tick.
    beats->PlayAll();
    EXPECT_EQ(h.Status(), HumanStatus::InActive) << "a muted loop keeps its look on a tick";
    EXPECT_TRUE(Tile(0).audioSource->IsPlaying());
    Tap(AudioToggle(h));
    EXPECT_FALSE(Tile(0).IsMuted());
    EXPECT_EQ(h.Status(), HumanStatus::Active);
    EXPECT_TRUE(h.toggleAudio->IsOn());
}

// The toggle's own state runs opposite to the solo flag after a tap: off when solo starts, on when
// it ends. The picture is what tells whether a solo is running, so it is checked apart from IsOn.
TEST_F(HumanItemTest, HeadphoneToggleLooksAndTheStickySoloFlag) {
    HumanItem &a = Human(0), &b = Human(1);
    DragOnto(Tile(0), a);
    DragOnto(Tile(1), b);
    EXPECT_FALSE(b.toggleHeadphone->IsOn()) << "off after a drop";
    Tap(SoloToggle(b));
    EXPECT_TRUE(b.isPlaySingle);
    EXPECT_FALSE(b.toggleHeadphone->IsOn()) << "off after a solo tap";
    EXPECT_TRUE(a.beat->IsMuted());
    Tap(SoloToggle(b));
    EXPECT_FALSE(b.isPlaySingle);
    EXPECT_TRUE(b.toggleHeadphone->IsOn()) << "on after an unsolo tap";
    EXPECT_FALSE(a.beat->IsMuted());

    // Beat-off of a soloed performer: the others are heard again, the flag stays.
    Tap(SoloToggle(b));
    ASSERT_TRUE(a.beat->IsMuted());
    Tap(b.GetObject());
    EXPECT_FALSE(a.beat->IsMuted());
    EXPECT_EQ(a.Status(), HumanStatus::Active);
    // Long enough for the whole slide, 0.3 s down and 0.3 s up, so the performer can take a drop
    // again.
    Seconds(0.7);
    ASSERT_FALSE(b.beat);
    EXPECT_TRUE(b.isPlaySingle);
    DragOnto(Tile(2), b);
    const auto* picture = SoloToggle(b).GetComponent<engine::Image>();
    EXPECT_EQ(picture->Sprite, "sprites/ui/toggle_headphone_off.svg") << "the flag stays, but no solo runs";
    // The flag left over from the earlier solo is still true, so this tap takes the unsolo branch
    // and mutes nobody. Only the next one starts a solo.
    Tap(SoloToggle(b));
    EXPECT_FALSE(b.isPlaySingle) << "the first tap only unsolos";
    EXPECT_FALSE(a.beat->IsMuted());
    Tap(SoloToggle(b));
    EXPECT_TRUE(b.isPlaySingle);
    EXPECT_TRUE(a.beat->IsMuted());
    EXPECT_EQ(picture->Sprite, "sprites/ui/toggle_headphone_on.svg") << "lit while soloed";
}

TEST_F(HumanItemTest, BeatDroppedWhileAnotherIsSoloedIsHeard) {
    HumanItem &a = Human(0), &b = Human(1), &c = Human(2);
    DropNow(Tile(0), a);
    DropNow(Tile(1), b);
    a.PlaySingle();
    ASSERT_TRUE(b.beat->IsMuted());
    // Solo mutes the beats present when it starts. One dropped later is not among them and plays
    // along with the soloed one.
    DropNow(Tile(2), c);
    EXPECT_FALSE(c.beat->IsMuted());
    beats->PlayAll();
    EXPECT_EQ(c.Status(), HumanStatus::Active);
    EXPECT_EQ(b.Status(), HumanStatus::InActive);
}

TEST_F(HumanItemTest, OneVerseBeatOnTheVerseOneTickPlaysVerseZeroWithSoundTwo) {
    HumanItem& h = Human(0);
    DropNow(Tile(0), h);         // one verse
    DropNow(Tile(4), Human(1));  // two verses: maxVerseCount 2
    beats->PlayAll();            // verse 0
    beats->PlayAll();            // verse 1
    // Clip and animation names count from 1 while verses count from 0: b0_v1 is the tile's only
    // verse, and Sound_2 belongs to the stage's verse 1. The clip follows the beat's own verses,
    // the dance follows the stage.
    EXPECT_EQ(Tile(0).audioSource->Clip()->Name(), "b0_v1");
    EXPECT_EQ(h.statusActiveAnim->GetComponent<engine::SkeletonGraphic>()->CurrentAnimationName(), "Sound_2");
}

TEST_F(HumanItemTest, MissingAnimationKeepsTheTickGoingAndWarnsOnce) {
    auto only = engine::LoadSkeletonDataFromText(
        R"({"bones": [{"name": "root"}], "animations": {"Sound_1": {"bones": {}}}})", "one.json");
    ASSERT_TRUE(only);
    HumanItem& h = Human(0);
    DropNow(Tile(0), h);
    // The two-verse beat is what makes the stage reach verse 1 and ask the first performer for the
    // animation its skeleton lacks.
    DropNow(Tile(4), Human(1));
    h.spineAnim->SetSkeletonDataAsset(only);
    engine::LogCapture log;
    // Four ticks play the verses 0, 1, 0, 1, so Sound_2 is wanted twice but logged once. The index
    // then stands at 0, the verse the next tick will play.
    for (int k = 0; k < 4; ++k) beats->PlayAll();
    EXPECT_EQ(log.Count("has no animation Sound_2"), 1u) << "said once, not on every tick";
    EXPECT_TRUE(Tile(4).audioSource->IsPlaying());
    EXPECT_EQ(beats->CurrentVerseIndex(), 0);
}

TEST_F(HumanItemTest, WithoutABeatTheControlsDoNothing) {
    HumanItem& h = Human(2);
    h.BeatOff();
    h.ToggleAudio();
    h.PlaySingle();
    EXPECT_FALSE(h.isPlaySingle);
    EXPECT_EQ(h.Status(), HumanStatus::Base);
    // Proves that BeatOff returned before starting a slide, which would end by freeing a beat that
    // is not there.
    EXPECT_FALSE(e->Tweens().IsTweening(h.GetObject()));
}

}  // namespace
