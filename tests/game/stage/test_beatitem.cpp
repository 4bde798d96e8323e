// The beat tile on a headless stage: locking, the drag copy and its
// threshold, drops with the real pointer, verse fall-back and video unlock.
#include <gtest/gtest.h>

#include "engine/ui/UIRect.h"
#include "game/services/SoundController.h"
#include "game/scenery/CameraController.h"
#include "game/widgets/UIButton.h"
#include "game/widgets/UIToast.h"
#include "tests/game/stage/StageFixture.h"
#include "tests/kit/Until.h"

namespace {
using namespace stagetest;
using game::BeatStatus;
using game::HumanStatus;

// Adds only a catalogue to the fixture. SetUp in the fixture makes no stage, so a test calls Build
// first, then beats->SetUp(0) for the tiles, and only then asks for a Tile or a Human.
class BeatItemTest : public StageFixture {
protected:
    // Theme 0: five one-verse beats, beat 1 a video beat, beat 4 two verses.
    static game::BeatCatalogueData Five() {
        // The place in this list is the number used throughout: Tile(1), a 1 in BeatsLock and the
        // beat named "b1" are the same beat. "two" is appended last, as index 4, so the numbers of
        // the others stay as they are.
        auto list = Beats("b", 4);
        list[1].IsVideo = true;
        list.push_back(Beat("two", {kRate, kRate}));
        return Catalogue({Theme("a", list)});
    }
};

// Runs the three conditions of a lock against each other: the beat's number is in the saved list,
// the beat is a video beat, and the global forTesting flag is off. Taking one away leaves the tile
// open.
TEST_F(BeatItemTest, LockedOnlyWhenListedAVideoBeatAndNotForTesting) {
    struct Case { std::vector<int> lock; bool forTesting; std::vector<bool> locked; } cases[] = {
        {{1}, false, {false, true, false, false, false}},
        {{1, 2}, false, {false, true, false, false, false}},  // 2 is listed but not a video beat
        {{1}, true, {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        // A new start of the game for each case, because forTesting is given to the
        // GlobalController while the stage is being built.
        Build(Five(), c.forTesting);
        // Written after Build, which makes the DataController afresh, and before SetUp, which
        // makes tiles from it. The list is not empty in these cases, so SetUp has no reason to
        // fill it itself.
        Data().Data.BeatsLock = c.lock;
        beats->SetUp(0);
        Step();
        std::vector<bool> locked;
        for (BeatItem* t : Tiles()) {
            locked.push_back(t->IsLocked());
            // The picture takes the pointer only on an open tile; a touch on a locked one is meant
            // for its LockMark.
            EXPECT_EQ(t->avatar->RaycastTarget, !t->IsLocked());
        }
        // Comparing whole vectors also checks that there are exactly five tiles, in grid order.
        EXPECT_EQ(locked, c.locked) << "forTesting " << c.forTesting;
    }
}

TEST_F(BeatItemTest, SmallMovesMakeNoCopyAndLeaveTheTileAsItWas) {
    Build(Five());
    beats->SetUp(0);
    Step();
    BeatItem& tile = Tile(0);
    const engine::Vec2 from = At(tile.avatar->GetObject());
    // 0.2 world units are 38.4 px at this screen; the drag itself begins after 10 px.
    Push(engine::PointerAction::Down, from);
    Push(engine::PointerAction::Move, {from.x + 12, from.y});        // drag begins here
    // The distance counts from where the drag began, not from the press: 38 / 192 = 0.198 units is
    // under the limit, while the 50 px since the press would be 0.26 units and make a copy.
    Push(engine::PointerAction::Move, {from.x + 12 + 38, from.y});   // 0.198 units on
    EXPECT_FALSE(tile.AvatarClone());
    EXPECT_FALSE(beats->IsDragBeatItem());
    Push(engine::PointerAction::Up, {from.x + 12 + 38, from.y});
    EXPECT_EQ(tile.Status(), BeatStatus::Inactive);
    EXPECT_TRUE(tile.avatar->GetObject().ActiveSelf());
    EXPECT_FALSE(beats->IsPlaying());
}

// World units are the camera rig's game camera's when there is a rig; the main camera's otherwise.
TEST_F(BeatItemTest, TheDragThresholdIsMeasuredThroughTheRigsGameCamera) {
    // The distances lie on both sides of 0.2 units, which is 38.4 px at 192 px a unit and 76.8 px
    // at 384. The 40 px move appears twice with opposite results, and that tells which camera was
    // used.
    struct Case { float rigSize; float px; bool copy; } cases[] = {
        {0, 38, false},    // main camera, size 5: 192 px a unit, 0.198 units
        {0, 40, true},     // 0.208 units
        {2.5f, 40, false}, // game camera, size 2.5: 384 px a unit, 0.104 units
        {2.5f, 78, true},  // 0.203 units
    };
    for (const auto& c : cases) {
        Build(Five());
        // A size of 0 stands for a stage without a rig, where the main camera of the fixture's
        // canvas does the measuring.
        if (c.rigSize > 0) {
            engine::Object& rig = e->CreateObject("CameraRig");
            auto& controller = rig.AddComponent<game::CameraController>();
            controller.minOrthoSize = 0;
            auto& camera = e->CreateObject("Game Camera", &rig).AddComponent<engine::Camera>();  // not the main one
            camera.GetObject().SetLocalPosition({0, 0, -10});
            camera.OrthographicSize = c.rigSize;
            controller.GameCamera = &camera;
        }
        beats->SetUp(0);
        Step();
        BeatItem& tile = Tile(0);
        const engine::Vec2 from = At(tile.avatar->GetObject());
        Push(engine::PointerAction::Down, from);
        Push(engine::PointerAction::Move, {from.x + 12, from.y});  // the drag begins
        Push(engine::PointerAction::Move, {from.x + 12 + c.px, from.y});
        EXPECT_EQ(tile.AvatarClone() != nullptr, c.copy) << "rig size " << c.rigSize << ", " << c.px << " px";
        Push(engine::PointerAction::Up, {from.x + 12 + c.px, from.y});
    }
}

// Follows one copy through its life: made during the drag, handed from AvatarClone to GlidingClone
// on release, and destroyed on landing. The tile's own picture stays hidden until then, so the two
// are not seen together.
TEST_F(BeatItemTest, DragCopyFollowsThePointerAndAMissLeavesTheTileInTheGrid) {
    Build(Five());
    beats->SetUp(0);
    Step();
    BeatItem& tile = Tile(2);
    const engine::Vec2 from = At(tile.avatar->GetObject());
    const engine::Vec2 to{from.x - 200, from.y - 120};  // on the grid's edge, no performer there
    Push(engine::PointerAction::Down, from);
    // Each move goes 40 px across and 24 px in height, about 46.6 px. The first begins the drag,
    // and the second is already 0.243 units further, enough for the copy to be made.
    for (int i = 1; i <= 5; ++i) Push(engine::PointerAction::Move, {from.x + (to.x - from.x) * float(i) / 5, from.y + (to.y - from.y) * float(i) / 5});
    engine::Object* clone = tile.AvatarClone();
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(beats->IsDragBeatItem());
    EXPECT_FALSE(tile.avatar->GetObject().ActiveSelf());
    EXPECT_EQ(clone->Parent(), stage) << "drawn over the whole stage";
    EXPECT_EQ(clone->SiblingIndex(), int(stage->ChildCount()) - 1);
    EXPECT_FLOAT_EQ(clone->LocalScale().x, 1.1f);
    const engine::Rect shown = *e->ScreenRectOf(*clone);
    EXPECT_NEAR(shown.Center().x, to.x, 0.5);
    EXPECT_NEAR(shown.Center().y, to.y, 0.5);
    // The tile is 180 px wide on this canvas, so the copy at scale 1.1 is 198 px wide.
    EXPECT_NEAR(shown.w, 180 * 1.1f, 0.5) << "the copy keeps the tile's size";

    // Let go away from a performer: the copy glides back to the tile's place, then the tile shows.
    Push(engine::PointerAction::Up, to);
    EXPECT_FALSE(tile.AvatarClone());
    EXPECT_FALSE(beats->IsDragBeatItem());
    ASSERT_EQ(tile.GlidingClone(), clone);
    EXPECT_FALSE(tile.avatar->GetObject().ActiveSelf()) << "the copy stands for it on the way";
    // The glide is looked at twice, at 0.1 s and at 0.22 s. The first must fall inside it and the
    // second after its end, so a longer glide needs other times here.
    Seconds(0.1);
    const engine::Rect mid = *e->ScreenRectOf(*clone);
    EXPECT_GT(mid.Center().x, to.x + 40) << "on its way";
    EXPECT_LT(mid.Center().x, from.x - 1) << "not there yet";
    EXPECT_LT(clone->LocalScale().x, 1.1f);
    // The plain pointer can't tell that its object is gone. The Ref becomes empty when the object
    // is destroyed, so it is taken while the copy still exists.
    const engine::Ref<engine::Object> copy = clone;
    Seconds(0.12);
    EXPECT_FALSE(tile.GlidingClone());
    EXPECT_FALSE(copy) << "landed and destroyed";
    EXPECT_TRUE(tile.avatar->GetObject().ActiveSelf());
    const engine::Rect home = *e->ScreenRectOf(tile.avatar->GetObject());
    EXPECT_NEAR(home.Center().x, from.x, 0.5);
    EXPECT_EQ(tile.Status(), BeatStatus::Inactive);
    Step();
    for (engine::Object* child : stage->Children()) EXPECT_EQ(child->Name().find("_Drag"), std::string::npos) << "no copy left";

    // A tear-down mid-glide leaves no copy either.
    Drag(from, to);
    // Drag steps one frame after the release, so the copy has only just begun to glide when
    // StopAll comes.
    ASSERT_TRUE(tile.GlidingClone());
    beats->StopAll();
    Step(2);
    for (engine::Object* child : stage->Children()) EXPECT_EQ(child->Name().find("_Drag"), std::string::npos);
}

TEST_F(BeatItemTest, ADropPlaysItsSoundThroughTheSoundServiceAndAMissPlaysNone) {
    Build(Five());
    engine::Object& soundObject = e->CreateObject("Sound");
    auto& sound = soundObject.AddComponent<game::SoundController>();
    // Holds the addresses of the Refs, so that one loop can fill the nine fields and the count
    // below can read them.
    engine::Ref<engine::AudioSource>* sources[] = {&sound.efxSource1, &sound.efxSource2, &sound.efxSource3,
                                                   &sound.efxSource4, &sound.efxSource5, &sound.efxSource6,
                                                   &sound.efxSource7, &sound.efxSource8, &sound.efxSource9};
    // All nine sources exist because the test does not depend on which of them the service picks;
    // it counts the drop clip over all of them.
    for (auto* s : sources) *s = &e->CreateObject("Effect", &soundObject).AddComponent<engine::AudioSource>();
    beats->SetUp(0);
    Step();
    // A quarter of a second is long enough to be still playing at the check, which comes one frame
    // after the release.
    const auto drop = Clip("drop", kRate / 4, 0.5f);
    for (BeatItem* t : Tiles()) t->sfxDrop = drop;
    auto playing = [&] {
        int n = 0;
        for (auto* s : sources)
            if ((*s)->IsPlaying() && (*s)->Clip() == drop) ++n;
        return n;
    };
    const engine::Vec2 from = At(Tile(0).avatar->GetObject());
    Drag(from, {from.x, from.y - 120});
    EXPECT_EQ(playing(), 0) << "a miss is silent";
    // Waits out the glide back from the miss, which is over within 0.22 s, so the tile shows its
    // picture again and can be picked up for the second drag.
    Seconds(0.3);
    DragOnto(Tile(0), Human(0));
    EXPECT_EQ(playing(), 1);
}

// Checks both ends of the link, the performer's beat and the tile's human, together with what
// follows from it: the shown sprites, the performer's setting bar and the running clock.
TEST_F(BeatItemTest, DropOnAPerformerGivesItTheBeat) {
    Build(Five());
    beats->SetUp(0);
    Step();
    BeatItem& tile = Tile(0);
    HumanItem& human = Human(1);
    DragOnto(tile, human);
    EXPECT_EQ(tile.Status(), BeatStatus::Active);
    EXPECT_EQ(human.beat.Get(), &tile);
    EXPECT_EQ(tile.human.Get(), &human);
    // Looked at one frame after the drop, well before the first tick at 0.5 s.
    EXPECT_EQ(human.Status(), HumanStatus::Idle);
    EXPECT_EQ(human.statusIdle->GetComponent<engine::Image>()->Sprite, "sprites/t/idle_b0.svg");
    EXPECT_TRUE(human.settingBar->ActiveSelf());
    EXPECT_FALSE(tile.avatar->GetObject().ActiveSelf()) << "hidden while on the performer";
    EXPECT_FALSE(tile.avatar->RaycastTarget);
    EXPECT_EQ(beats->ListHumanActive().size(), 1u);
    EXPECT_TRUE(beats->IsPlaying());
}

// The drop on a taken performer has to undo the first pairing fully (link, sound, picture,
// raycast) before the second one counts, and it starts the clock over instead of joining the
// running one.
TEST_F(BeatItemTest, DropOnAnOccupiedPerformerSendsItsBeatBackAndRestartsTheClock) {
    Build(Five());
    beats->SetUp(0);
    Step();
    BeatItem& first = Tile(0);
    BeatItem& second = Tile(2);
    HumanItem& human = Human(0);
    DragOnto(first, human);
    Seconds(0.9);  // first tick at +0.5: the loop is heard
    ASSERT_TRUE(first.audioSource->IsPlaying());
    beats->PlayAll();  // verse moves on
    DragOnto(second, human);
    // Read after the frame of the release. The sound is also noticed only at the end of a frame,
    // hence the tolerance of 1/60 s below, with 1e-9 for rounding.
    const double dropped = Now();
    EXPECT_EQ(first.Status(), BeatStatus::Inactive);
    EXPECT_FALSE(first.human);
    EXPECT_FALSE(first.audioSource->IsPlaying());
    EXPECT_TRUE(first.avatar->GetObject().ActiveSelf());
    EXPECT_TRUE(first.avatar->RaycastTarget);
    EXPECT_EQ(first.avatar->Sprite, "sprites/t/icon_b0.svg");
    EXPECT_EQ(human.beat.Get(), &second);
    EXPECT_EQ(beats->ListHumanActive().size(), 1u) << "the performer is listed once";
    // The restart goes back to the first verse as well as to the start of the clock.
    EXPECT_EQ(beats->CurrentVerseIndex(), 0);
    // The number of steps is bounded, so a tick that does not come fails the test instead of
    // hanging it.
    ASSERT_TRUE(kit::StepUntil([&] { return second.audioSource->IsPlaying(); }, [&] { Step(); }, kit::FramesFor(1)));
    EXPECT_NEAR(Now() - dropped, 0.5, 1.0 / 60 + 1e-9);
}

TEST_F(BeatItemTest, PlayFallsBackToVerseZero) {
    Build(Five());
    beats->SetUp(0);
    BeatItem& two = Tile(4);
    // Beat names verse k with k + 1, so verse 1 is "two_v2". With two verses, 3 is past the end
    // and -1 before the start, and both play verse 0.
    struct Case { int verse; std::string clip; } cases[] = {{0, "two_v1"}, {1, "two_v2"}, {3, "two_v1"}, {-1, "two_v1"}};
    for (const auto& c : cases) {
        two.Play(c.verse);
        EXPECT_EQ(two.audioSource->Clip()->Name(), c.clip) << "verse " << c.verse;
        EXPECT_TRUE(two.audioSource->IsPlaying());
    }
    two.Stop();
    EXPECT_FALSE(two.audioSource->IsPlaying());
    // Stop rewinds as well, so a later Play does not go on from the middle of the clip.
    EXPECT_EQ(two.audioSource->TimeSamples(), 0);
}

TEST_F(BeatItemTest, PlayBeatActivatesWithoutADrop) {
    Build(Five());
    beats->SetUp(0);
    BeatItem& tile = Tile(3);
    tile.PlayBeat(true);
    EXPECT_EQ(tile.avatar->Sprite, "sprites/t/icon_b3_off.svg");
    EXPECT_FALSE(tile.avatar->RaycastTarget);
    EXPECT_TRUE(beats->IsPlaying());
    // Just past the first tick, which comes 0.5 s after the clock starts.
    Seconds(0.55);
    EXPECT_TRUE(tile.audioSource->IsPlaying()) << "a tile without a performer still plays";
    // Muted on purpose, so that the check below shows PlayBeat(false) clearing the mute along with
    // stopping the sound.
    tile.SetMuteAudio(true);
    tile.PlayBeat(false);
    EXPECT_FALSE(beats->IsPlaying());
    EXPECT_FALSE(tile.audioSource->IsPlaying());
    EXPECT_FALSE(tile.IsMuted());
    EXPECT_EQ(tile.avatar->Sprite, "sprites/t/icon_b3.svg");
}

// Follows the saved lock list through two starts: filled as [0, 2] when empty, cut to [2] by the
// first reward, read back by the next start, emptied by the second reward and filled again by the
// set-up after that.
TEST_F(BeatItemTest, VideoUnlockKeepsTheBeatOpenUntilTheListEmpties) {
    auto list = Beats("b", 3);
    list[0].IsVideo = list[2].IsVideo = true;
    Build(Catalogue({Theme("a", list)}));
    beats->SetUp(0);  // fills the list: [0, 2]
    Step();
    ASSERT_EQ(Data().Data.BeatsLock, (std::vector<int>{0, 2}));
    BeatItem& tile = Tile(0);
    ASSERT_TRUE(tile.IsLocked());
    Tap(*tile.LockMark);
    ASSERT_EQ(mediation.rewarded.size(), 1u);
    EXPECT_EQ(mediation.rewarded[0].second, "UnlockNewBeat");
    EXPECT_TRUE(tile.IsLocked()) << "nothing until the reward is earned";

    // Separates the set-up from the unlock in time. A timer still counting from the set-up would
    // reach 20 s during the 19.9 s wait below, which ends about 29.9 s after it.
    Seconds(10);
    // No frame is stepped between the reward and the checks, so the tile must open and the list
    // must change inside the call.
    mediation.rewarded[0].first->Invoke();
    EXPECT_FALSE(tile.IsLocked());
    EXPECT_TRUE(tile.avatar->RaycastTarget);
    EXPECT_EQ(Data().Data.BeatsLock, (std::vector<int>{2}));
    // The interstitial timer starts over: 20 s from the unlock, not from the set-up.
    Seconds(19.9);
    EXPECT_EQ(mediation.inters, 0);
    Seconds(0.2);
    EXPECT_EQ(mediation.inters, 1);

    // The next start reads the saved list.
    Build(Catalogue({Theme("a", list)}));
    // The saved list is [2], not empty, so this set-up keeps it. Tiles are fetched again from here
    // on, because the earlier reference belonged to the engine that Build closed.
    beats->SetUp(0);
    EXPECT_FALSE(Tile(0).IsLocked());
    EXPECT_TRUE(Tile(2).IsLocked());
    // Unlocking the last one empties the list; the next set-up locks both again.
    Tile(2).WatchAdsUnlockBeat();
    // The mediation belongs to the fixture and outlives a start, so the first start's request is
    // still at index 0 and the new one is the last.
    mediation.rewarded.back().first->Invoke();
    EXPECT_TRUE(Data().Data.BeatsLock.empty());
    beats->StopAll();
    // Gives the old rows a frame to go before the grid is filled again.
    Step();
    beats->SetUp(0);
    EXPECT_EQ(Data().Data.BeatsLock, (std::vector<int>{0, 2}));
    EXPECT_TRUE(Tile(0).IsLocked());
}

TEST_F(BeatItemTest, ATapOrADragOnALockedTileSaysWhatItNeedsAndAsksForTheVideoOnce) {
    Build(Five());
    beats->SetUp(0);
    Step();
    BeatItem& tile = Tile(1);
    ASSERT_TRUE(tile.IsLocked());
    const game::UIToast& toast = *tile.toast;
    ASSERT_FALSE(toast.IsShowing());
    const engine::Vec2 at = At(*tile.LockMark);
    // Includes a drag of 40 px, past the 10 px at which a drag begins, that still ends on the
    // tile. Such a touch is both a drag and a release on the tile, and must ask once, not twice.
    struct Case { const char* what; engine::Vec2 to; } cases[] = {
        {"a tap", at},
        {"a short drag ending on the tile", {at.x + 40, at.y}},
        {"a drag onto a performer", At(Human(0).GetObject())},
        {"a drag off the grid", {at.x, at.y - 700}},
    };
    // The cases share one stage because no reward is granted, so the tile stays locked from one
    // touch to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied before each touch, so the count of 1 is for this touch alone.
        mediation.rewarded.clear();
        // Equal positions mean a tap, which goes through Tap so that no moves are sent between
        // press and release.
        if (c.to.x == at.x && c.to.y == at.y) Tap(*tile.LockMark);
        else Drag(at, c.to);
        ASSERT_EQ(mediation.rewarded.size(), 1u) << "asked once per touch";
        EXPECT_EQ(mediation.rewarded[0].second, "UnlockNewBeat");
        EXPECT_EQ(toast.Message(), "Watch a video to unlock");
        EXPECT_TRUE(toast.IsShowing());
        EXPECT_FALSE(tile.CanDrag()) << "a locked tile makes no drag copy";
        EXPECT_FALSE(Human(0).beat) << "nor gives its beat";
        EXPECT_TRUE(tile.IsLocked());
    }
    Seconds(2.5);
    EXPECT_FALSE(toast.IsShowing()) << "the toast goes away by itself";
}

TEST_F(BeatItemTest, WithNoVideoReadyTheTileSaysSoAndStaysLocked) {
    Build(Five());
    beats->SetUp(0);
    Step();
    mediation.rewardedReady = false;
    BeatItem& tile = Tile(1);
    Tap(*tile.LockMark);
    EXPECT_EQ(tile.toast->Message(), "No video ready yet, try again soon");
    EXPECT_TRUE(tile.toast->IsShowing());
    EXPECT_TRUE(tile.IsLocked());
    // Once a video is loaded the same tap asks for it.
    mediation.rewardedReady = true;
    // Longer than the 2.5 s after which a toast is gone in the test above, so the next message
    // comes from the second tap.
    Seconds(3);
    Tap(*tile.LockMark);
    EXPECT_EQ(tile.toast->Message(), "Watch a video to unlock");
    mediation.rewarded.back().first->Invoke();
    EXPECT_FALSE(tile.IsLocked());
}

// The fake mediation shares ownership of the reward event, so it can be invoked after the tiles
// are gone. The unlock must then reach the saved data without a tile: [0, 1] becomes [0].
TEST_F(BeatItemTest, RewardArrivingAfterTheStageWasLeftStillUnlocks) {
    auto list = Beats("b", 2);
    list[0].IsVideo = list[1].IsVideo = true;
    Build(Catalogue({Theme("a", list)}));
    beats->SetUp(0);
    Tile(1).WatchAdsUnlockBeat();
    beats->StopAll();
    Step();
    mediation.rewarded.back().first->Invoke();
    EXPECT_EQ(Data().Data.BeatsLock, (std::vector<int>{0}));
}

TEST_F(BeatItemTest, TearDownMidDragLeavesNoCopyAndNoDragFlag) {
    Build(Five());
    beats->SetUp(0);
    Step();
    BeatItem& tile = Tile(0);
    const engine::Vec2 from = At(tile.avatar->GetObject());
    Push(engine::PointerAction::Down, from);
    // Moves of 40 px: the first begins the drag, and the second is 40 / 192 = 0.208 units further,
    // just enough for a copy.
    for (int i = 1; i <= 4; ++i) Push(engine::PointerAction::Move, {from.x, from.y - 40.0f * float(i)});
    engine::Ref<engine::Object> clone = tile.AvatarClone();
    ASSERT_TRUE(clone);
    beats->StopAll();
    Step();
    EXPECT_FALSE(clone);
    EXPECT_FALSE(beats->IsDragBeatItem());
    // The button was still down when the tile went. The release arrives with nothing left to drop,
    // and the test only needs it to pass without harm.
    Push(engine::PointerAction::Up, from);
}

}  // namespace
