// The mix conductor on a headless stage: grid building, IDs and the locked
// list, the clock's period, phase and verses, solo, reset and tear-down.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/stage/StageFixture.h"
#include "tests/kit/Until.h"

namespace {
using namespace stagetest;
using game::BeatStatus;
using game::HumanStatus;

// Ticks are observed from outside through the progress bar: a tick starts a new fill tween, so a
// changed tween ID marks one.
class BeatControllerTest : public StageFixture {
protected:
    // Steps until `seconds` have passed, noting the scaled time of every tick (each tick restarts the bar).
    std::vector<double> TickTimes(double seconds) {
        std::vector<double> ticks;
        // Taken before the first step, so a tick from before the call is not counted.
        int last = beats->progressBar->TweenId();
        const double end = Now() + seconds;
        // The 1e-9 absorbs rounding in the summed frame times. The frame limit ends the loop when
        // scaled time stands still, turning a hang into a failure.
        const bool ended = kit::StepUntil([&] { return Now() >= end - 1e-9; }, [&] {
            Step();
            if (beats->progressBar->TweenId() != last) ticks.push_back(Now());
            last = beats->progressBar->TweenId();
        }, kit::FramesFor(seconds));
        EXPECT_TRUE(ended) << "the clock stood still";
        return ticks;
    }
    // Gives each row as name:children, such as Row_3:2. Rows awaiting destruction are skipped,
    // since they stay among the grid's children until the frame ends.
    static std::vector<std::string> RowNames(const engine::Object& grid) {
        std::vector<std::string> names;
        for (const engine::Object* row : grid.Children())
            if (!row->IsPendingDestroy()) names.push_back(row->Name() + ":" + std::to_string(row->ChildCount()));
        return names;
    }
};

// Twelve beats fill rows of 5, 5 and 2. The counter belongs to the controller and survives
// StopAll, so the next theme starts at Row_4 and the first theme, built again, at Row_5.
TEST_F(BeatControllerTest, RowsOfFiveAreNamedByARunWideCounter) {
    Build(Catalogue({Theme("a", Beats("a", 12)), Theme("b", Beats("b", 3))}));
    beats->SetUp(0);
    EXPECT_EQ(RowNames(*beats->beatGrid), (std::vector<std::string>{"Row_1:5", "Row_2:5", "Row_3:2"}));
    beats->StopAll();
    // Torn-down rows leave the grid during the next frame, so one is stepped before the grid is
    // built again.
    Step();
    beats->SetUp(1);
    EXPECT_EQ(RowNames(*beats->beatGrid), (std::vector<std::string>{"Row_4:3"}));
    beats->StopAll();
    Step();
    beats->SetUp(0);
    EXPECT_EQ(RowNames(*beats->beatGrid), (std::vector<std::string>{"Row_5:5", "Row_6:5", "Row_7:2"}));
}

// With 8, 3 and 2 beats the themes start at 0, 8 and 8 + 3 = 11. After SetUp the current beat ID
// is that of the first tile.
TEST_F(BeatControllerTest, TileIdsCountTheBeatsOfEarlierThemes) {
    Build(Catalogue({Theme("a", Beats("a", 8)), Theme("b", Beats("b", 3)), Theme("c", Beats("c", 2))}));
    struct Case { int theme; std::vector<int> ids; } cases[] = {{0, {0, 1, 2, 3, 4, 5, 6, 7}}, {1, {8, 9, 10}}, {2, {11, 12}}};
    for (const auto& c : cases) {
        beats->SetUp(c.theme);
        std::vector<int> ids;
        for (BeatItem* t : Tiles()) ids.push_back(t->ID());
        EXPECT_EQ(ids, c.ids) << "theme " << c.theme;
        EXPECT_EQ(beats->CurrentBeatID(), c.ids.front());
        beats->StopAll();
        Step();
    }
}

// A beat left out gets no tile but still counts for numbering. Of 7 beats, 2 and 5 are missing, so
// five tiles fill one row with IDs 0, 1, 3, 4 and 6, and the next theme starts at 7, not 5. Saved
// IDs depend on this.
TEST_F(BeatControllerTest, ABeatLeftOutOfTheCatalogueIsOffTheGridAndKeepsItsId) {
    auto a = Beats("a", 7);
    a[2].LeftOut = true;
    a[5].LeftOut = true;
    Build(Catalogue({Theme("a", a), Theme("b", Beats("b", 2))}));
    beats->SetUp(0);
    std::vector<int> ids;
    for (BeatItem* t : Tiles()) ids.push_back(t->ID());
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 3, 4, 6}));
    EXPECT_EQ(RowNames(*beats->beatGrid), (std::vector<std::string>{"Row_1:5"})) << "the grid closes up";
    beats->StopAll();
    Step();
    beats->SetUp(1);
    ids.clear();
    for (BeatItem* t : Tiles()) ids.push_back(t->ID());
    EXPECT_EQ(ids, (std::vector<int>{7, 8})) << "the next theme's IDs do not move";
}

TEST_F(BeatControllerTest, OwnIdsNameTheTilesAndTheLocksWhereverTheBeatsStand) {
    // Theme a grew by two beats in front (IDs 20 and 21); b's beats keep 8 and 9, and so does the saved lock.
    auto a = Beats("a", 3);
    // The third beat carries ID 0 although it stands at index 2. By position alone, b's beats
    // would be 3 and 4 instead of 8 and 9.
    const int own[] = {20, 21, 0};
    for (size_t i = 0; i < a.size(); ++i) a[i].ID = own[i];
    auto b = Beats("b", 2);
    b[0].ID = 8;
    b[1].ID = 9;
    b[1].IsVideo = true;
    Build(Catalogue({Theme("a", a), Theme("b", b)}));
    // The list is not empty, so SetUp keeps it as saved and does not fill it from the video beats.
    Data().Data.BeatsLock = {9};
    beats->SetUp(1);
    std::vector<int> ids;
    for (BeatItem* t : Tiles()) ids.push_back(t->ID());
    EXPECT_EQ(ids, (std::vector<int>{8, 9}));
    EXPECT_EQ(beats->CurrentBeatID(), 8);
    EXPECT_FALSE(Tile(0).IsLocked());
    EXPECT_TRUE(Tile(1).IsLocked()) << "the lock saved on 9 still lands on b1";
    beats->StopAll();
    Step();
    beats->SetUp(0);
    ids.clear();
    for (BeatItem* t : Tiles()) ids.push_back(t->ID());
    EXPECT_EQ(ids, (std::vector<int>{20, 21, 0}));
}

// The fill covers the whole catalogue whichever theme is opened: beat 3 of a and beat 8 + 0 of b.
// Each theme has one video beat, so exactly one tile on the grid is locked either way.
TEST_F(BeatControllerTest, EmptyLockedListIsFilledWithTheVideoBeatsOfEveryTheme) {
    for (const int theme : {0, 1}) {
        auto a = Beats("a", 8);
        a[3].IsVideo = true;
        auto b = Beats("b", 2);
        b[0].IsVideo = true;
        Build(Catalogue({Theme("a", a), Theme("b", b)}));
        Data().Data.BeatsLock.clear();
        beats->SetUp(theme);
        EXPECT_EQ(Data().Data.BeatsLock, (std::vector<int>{3, 8})) << "theme " << theme;
        std::vector<bool> locked;
        for (BeatItem* t : Tiles()) locked.push_back(t->IsLocked());
        EXPECT_EQ(std::count(locked.begin(), locked.end(), true), 1) << "theme " << theme;
        // A list that still holds something is left alone.
        Data().Data.BeatsLock = {8};
        beats->StopAll();
        Step();
        beats->SetUp(0);
        // Beat 3 is a video beat too, but it is not added back: a single remaining entry is enough
        // to stop the fill.
        EXPECT_EQ(Data().Data.BeatsLock, (std::vector<int>{8}));
    }
}

// Only first verses compete: 4, 3.2 and 4 seconds give 3.2. The 2 s and 1 s second verses are
// shorter and would win if they were counted.
TEST_F(BeatControllerTest, PeriodIsTheShortestFirstVerse) {
    auto beatsA = std::vector<game::BeatItemData>{Beat("x", {4 * kRate}), Beat("y", {kRate * 16 / 5, 2 * kRate}),
                                                  Beat("z", {4 * kRate, kRate})};
    Build(Catalogue({Theme("a", beatsA), Theme("empty", {})}));
    beats->SetUp(0);
    EXPECT_FLOAT_EQ(beats->Duration(), 3.2f) << "later verses do not count";
    beats->StopAll();
    beats->SetUp(1);
    // The period starts afresh on each SetUp; the 3.2 s of the theme before is not carried over.
    EXPECT_FLOAT_EQ(beats->Duration(), 999.0f) << "a theme without beats";
    EXPECT_TRUE(Tiles().empty());
}

TEST_F(BeatControllerTest, FirstTickHalfASecondAfterTheFirstDropThenOnePerPeriod) {
    // 0.75 s loops: the period is 45 frames exactly, so ticks land on frames.
    Build(Catalogue({Theme("a", {Beat("p", {36000, 36000}), Beat("q", {36000, 36000})})}));
    beats->SetUp(0);
    // Frames pass before the drop to show that SetUp alone does not start the clock.
    Step(7);
    EXPECT_FALSE(beats->IsPlaying());
    DropNow(Tile(0), Human(0));
    const double dropped = Now();
    EXPECT_TRUE(beats->IsPlaying());
    EXPECT_EQ(Human(0).Status(), HumanStatus::Idle);

    std::vector<double> ticks = TickTimes(1.5);  // ticks at +0.5 and +1.25
    // Mid-cycle second drop: silent (its performer waits) until the next tick, then in step at the same verse.
    DropNow(Tile(1), Human(1));
    EXPECT_EQ(Human(1).Status(), HumanStatus::Idle);
    EXPECT_FALSE(Tile(1).audioSource->IsPlaying());
    // Read between ticks, this is the verse the coming tick will play, because the index moves on
    // as soon as a tick has played. Two verses have been heard by now, so it has wrapped to 0 and
    // the clips must end in _v1.
    const int verseNext = beats->CurrentVerseIndex();
    const auto more = TickTimes(0.5);  // the tick at +2.0
    ticks.insert(ticks.end(), more.begin(), more.end());

    ASSERT_EQ(ticks.size(), 3u);
    for (size_t k = 0; k < ticks.size(); ++k) {
        // A tick happens on the first frame at or after its due time, so it may be late by less
        // than one frame and never early. The three are due at 0.5, 1.25 and 2.0 s after the first
        // drop, which the second drop does not shift.
        const double due = dropped + 0.5 + 0.75 * double(k);
        EXPECT_GE(ticks[k], due - 1e-9) << "tick " << k;
        EXPECT_LT(ticks[k], due + 1.0 / 60 - 1e-9) << "tick " << k;
    }
    EXPECT_EQ(Human(1).Status(), HumanStatus::Active);
    EXPECT_TRUE(Tile(1).audioSource->IsPlaying());
    const std::string verse = "_v" + std::to_string(verseNext + 1);
    EXPECT_EQ(Tile(0).audioSource->Clip()->Name(), "p" + verse);
    EXPECT_EQ(Tile(1).audioSource->Clip()->Name(), "q" + verse);
}

TEST_F(BeatControllerTest, VersesCycleUpToTheLargestVerseCountOfTheRun) {
    const int n = 36000;
    Build(Catalogue({Theme("two", {Beat("p", {n, n}), Beat("one", {n})}), Theme("three", {Beat("r", {n, n, n})})}));
    // Calls the tick by hand, so verses can be stepped without letting time pass, and notes the
    // clip the tile plays after each.
    auto versesHeard = [&](BeatItem& tile, int ticks) {
        std::vector<std::string> heard;
        for (int k = 0; k < ticks; ++k) {
            beats->PlayAll();
            heard.push_back(tile.audioSource->Clip()->Name());
        }
        return heard;
    };
    // Both tiles share one verse counter, which wraps at 2, the larger of their counts.
    beats->SetUp(0);
    EXPECT_EQ(beats->MaxVerseCount(), 2);
    DropNow(Tile(0), Human(0));
    DropNow(Tile(1), Human(1));
    EXPECT_EQ(versesHeard(Tile(0), 4), (std::vector<std::string>{"p_v1", "p_v2", "p_v1", "p_v2"}));
    beats->StopAll();
    Step();

    beats->SetUp(1);
    EXPECT_EQ(beats->MaxVerseCount(), 3);
    beats->StopAll();
    Step();
    beats->SetUp(0);
    EXPECT_EQ(beats->MaxVerseCount(), 3) << "never lowered";
    DropNow(Tile(0), Human(0));
    DropNow(Tile(1), Human(1));
    // The counter now runs 0, 1, 2, 0. The beat has no verse 2, so it falls back to its first,
    // giving v1, v2, v1, v1.
    EXPECT_EQ(versesHeard(Tile(0), 4), (std::vector<std::string>{"p_v1", "p_v2", "p_v1", "p_v1"}))
        << "the tick for verse 2 plays verse 0";
    // The animation follows the conductor's verse, not the clip's.
    beats->PlayAll();  // verse 1
    // The counter is at 2, so the performer shows Sound_3, one above the index, while the beat
    // with a single verse still plays one_v1.
    beats->PlayAll();  // verse 2
    auto* graphic = Human(1).statusActiveAnim->GetComponent<engine::SkeletonGraphic>();
    EXPECT_EQ(graphic->CurrentAnimationName(), "Sound_3");
    EXPECT_EQ(Tile(1).audioSource->Clip()->Name(), "one_v1");
}

TEST_F(BeatControllerTest, RemovingTheLastBeatStopsTheClockAndANewOneStartsAtVerseZero) {
    Build(Catalogue({Theme("a", {Beat("p", {36000, 36000}), Beat("q", {36000, 36000})})}));
    beats->SetUp(0);
    Step();
    DropNow(Tile(0), Human(0));
    // The tick at 0.5 s starts the bar, and 0.3 s of a 0.75 s period fills it to about 0.4, clear
    // of the 0.2 checked below.
    Seconds(0.5 + 0.3);  // the first tick (verse 0) and some of the cycle
    EXPECT_EQ(beats->CurrentVerseIndex(), 1);
    EXPECT_GT(beats->progressBar->FillAmount(), 0.2f);
    EXPECT_EQ(beats->btnReset->Sprite, beats->btnResetSprites[0]);
    EXPECT_TRUE(beats->btnReset->RaycastTarget);

    // Changing the tile's status is enough: the controller learns of it, and with no active beat
    // left it stops the clock, empties the bar and takes input away from the reset button.
    Tile(0).ChangeBeatStatus(BeatStatus::Inactive);
    EXPECT_FALSE(beats->IsPlaying());
    EXPECT_FLOAT_EQ(beats->progressBar->FillAmount(), 0);
    EXPECT_EQ(beats->btnReset->Sprite, beats->btnResetSprites[1]);
    EXPECT_FALSE(beats->btnReset->RaycastTarget);
    EXPECT_EQ(beats->loudSpeakerAnim->CurrentState(), "Idle");
    EXPECT_EQ(beats->CurrentVerseIndex(), 1) << "left as it was";
    // A fill tween still running would write to the bar again within these frames.
    Step(10);
    EXPECT_FLOAT_EQ(beats->progressBar->FillAmount(), 0) << "the running fill was stopped";

    // A drop on a silent stage is a fresh start: the counter goes from 1 back to 0 and the half
    // second before the first tick applies again.
    DropNow(Tile(1), Human(1));
    EXPECT_EQ(beats->CurrentVerseIndex(), 0);
    EXPECT_EQ(beats->loudSpeakerAnim->CurrentState(), "Active");
    // The 0.6 s window holds the first tick at 0.5 s but not a second one at 1.25 s, so exactly
    // one must be seen.
    const auto ticks = [&] {
        std::vector<double> t;
        const double start = Now();
        int last = beats->progressBar->TweenId();
        const bool ended = kit::StepUntil([&] { return Now() >= start + 0.6; }, [&] {
            Step();
            if (beats->progressBar->TweenId() != last) t.push_back(Now() - start);
            last = beats->progressBar->TweenId();
        }, kit::FramesFor(0.6));
        EXPECT_TRUE(ended) << "the clock stood still";
        return t;
    }();
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_NEAR(ticks[0], 0.5, 1.0 / 60 + 1e-9);
    EXPECT_EQ(Tile(1).audioSource->Clip()->Name(), "q_v1");
}

// The clock depends on some beat being active, not on the one that started it. Removing that first
// beat must leave the period, the verse and the bar's fill as they were.
TEST_F(BeatControllerTest, RemovingOneOfTwoActiveBeatsKeepsTheClockAndItsPhase) {
    Build(Catalogue({Theme("a", {Beat("p", {36000, 36000}), Beat("q", {36000, 36000})})}));  // a 0.75 s period
    beats->SetUp(0);
    Step();
    const double start = Now();
    DropNow(Tile(0), Human(0));
    DropNow(Tile(1), Human(1));
    Seconds(0.5 + 0.3);  // the first tick (verse 0) and some of the cycle
    const float fill = beats->progressBar->FillAmount();
    ASSERT_GT(fill, 0.2f);

    // Stopping the performer also releases its tile, so the pair is undone from either side.
    Human(0).Stop();  // its beat goes back to the grid
    EXPECT_EQ(Tile(0).Status(), BeatStatus::Inactive);
    EXPECT_TRUE(beats->IsPlaying());
    EXPECT_EQ(beats->ListBeatActive().size(), 1u);
    EXPECT_EQ(beats->CurrentVerseIndex(), 1);
    EXPECT_EQ(beats->btnReset->Sprite, beats->btnResetSprites[0]);
    EXPECT_TRUE(beats->btnReset->RaycastTarget);
    EXPECT_EQ(beats->loudSpeakerAnim->CurrentState(), "Active");
    Step();
    EXPECT_GT(beats->progressBar->FillAmount(), fill) << "the cycle's fill runs on";

    // The next tick comes one period after the first, as if nothing had left.
    int tween = beats->progressBar->TweenId();
    // Ends at the next tick, or after 2 s so that a stopped clock fails the check below. A clock
    // restarted by the removal at 0.8 s would tick at about 1.3 s, more than a frame away from the
    // expected 1.25.
    ASSERT_TRUE(kit::StepUntil([&] { return beats->progressBar->TweenId() != tween || Now() >= start + 2; }, [&] { Step(); },
                               kit::FramesFor(2)));
    EXPECT_NEAR(Now() - start, 0.5 + 0.75, 1.0 / 60 + 1e-9);
    // The second tick plays verse 1, so the counter was kept as well.
    EXPECT_EQ(Tile(1).audioSource->Clip()->Name(), "q_v2");
    EXPECT_TRUE(Tile(1).audioSource->IsPlaying());
    EXPECT_FALSE(Tile(0).audioSource->IsPlaying());
}

// The conductor keeps one pair per tile and per performer, whoever asks for a drop.
TEST_F(BeatControllerTest, APairIsOneTileAndOnePerformer) {
    Build(Catalogue({Theme("a", Beats("b", 3))}));
    beats->SetUp(0);
    Step();
    // Assign keeps both links in step: the tile's performer and the performer's tile. Before a new
    // pair is made, the old partner on either side is let go, so no third party keeps a stale
    // link.
    beats->Assign(Tile(0), Human(0));
    beats->Assign(Tile(1), Human(0));  // the performer's earlier beat goes back to the grid
    EXPECT_EQ(Human(0).beat.Get(), &Tile(1));
    EXPECT_FALSE(Tile(0).human);
    EXPECT_EQ(Tile(0).Status(), BeatStatus::Inactive);
    beats->Assign(Tile(1), Human(2));  // the tile moves: its first performer is left empty
    EXPECT_EQ(Tile(1).human.Get(), &Human(2));
    EXPECT_FALSE(Human(0).beat);
    EXPECT_EQ(Human(0).Status(), game::HumanStatus::Base);
    EXPECT_FALSE(beats->IsHumanActive(Human(0)));
    EXPECT_EQ(beats->ListBeatActive().size(), 1u);
    // Releasing clears both links. This was the last active pair, so the clock stops too.
    beats->Release(Human(2));
    EXPECT_FALSE(Human(2).beat);
    EXPECT_FALSE(Tile(1).human);
    EXPECT_FALSE(beats->IsPlaying());
}

TEST_F(BeatControllerTest, SoloMutesTheOthersAndUnsoloBringsThemBack) {
    Build(Catalogue({Theme("a", Beats("b", 3))}));
    beats->SetUp(0);
    for (size_t i = 0; i < 3; ++i) DropNow(Tile(i), Human(i));
    // A tick moves the three performers from waiting to Active, the state solo has to change and
    // later restore.
    beats->PlayAll();
    HumanItem &a = Human(0), &b = Human(1), &c = Human(2);

    // Solo mutes the others instead of stopping them. Their loops keep time with the clock, so
    // they can return in the middle of a cycle without falling out of step.
    beats->PlaySingleBeat(b, true);
    EXPECT_EQ(a.Status(), HumanStatus::InActive);
    EXPECT_EQ(b.Status(), HumanStatus::Active);
    EXPECT_EQ(c.Status(), HumanStatus::InActive);
    EXPECT_EQ((std::vector<bool>{a.beat->IsMuted(), b.beat->IsMuted(), c.beat->IsMuted()}), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(a.beat->Status(), BeatStatus::Active) << "muting by solo leaves the tile's status";

    beats->PlayAll();  // muted loops keep restarting, and stay muted
    EXPECT_TRUE(a.beat->audioSource->IsPlaying());
    EXPECT_EQ(a.Status(), HumanStatus::InActive);

    beats->PlaySingleBeat(b, false);
    EXPECT_EQ(a.Status(), HumanStatus::Active);
    EXPECT_EQ(c.Status(), HumanStatus::Active);
    EXPECT_EQ((std::vector<bool>{a.beat->IsMuted(), b.beat->IsMuted(), c.beat->IsMuted()}), (std::vector<bool>{false, false, false}));
}

TEST_F(BeatControllerTest, BeatsOffFreesEveryPerformerAfterTheSlide) {
    Build(Catalogue({Theme("a", Beats("b", 3))}));
    beats->SetUp(0);
    Step();
    DropNow(Tile(0), Human(0));
    DropNow(Tile(2), Human(2));
    // Runs past the first tick at 0.5 s, so the loops are sounding when the reset is pressed.
    Seconds(0.6);
    // The reset works in two stages: the performers leave the active list at once, while their
    // beats stay active until the slide ends. Code that runs during the slide sees an empty
    // performer list beside a beat list that is not.
    Tap(*stage->Find(game::kStageResetPath));
    EXPECT_EQ(beats->loudSpeakerAnim->CurrentState(), "Idle");
    EXPECT_TRUE(beats->ListHumanActive().empty());
    EXPECT_EQ(beats->ListBeatActive().size(), 2u) << "the loops run until the slide is down";
    // Long enough for the slide to finish; then the beats are released, the clock stops and the
    // tiles are back on the grid.
    Seconds(0.7);
    EXPECT_TRUE(beats->ListBeatActive().empty());
    EXPECT_FALSE(beats->IsPlaying());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Human(i).Status(), HumanStatus::Base);
        EXPECT_TRUE(Tile(i).avatar->GetObject().ActiveSelf());
    }
}

TEST_F(BeatControllerTest, StopAllSilencesAndTearsTheStageDown) {
    Build(Catalogue({Theme("a", Beats("a", 7)), Theme("b", Beats("b", 2))}));
    beats->SetUp(1);
    Step();
    DropNow(Tile(0), Human(0));
    DropNow(Tile(1), Human(2));
    Seconds(0.6);
    // The tile outlives StopAll until the next frame, so its silence is checked before the Step
    // that empties the grid.
    BeatItem& first = Tile(0);
    ASSERT_TRUE(first.audioSource->IsPlaying());
    beats->StopAll();
    EXPECT_FALSE(first.audioSource->IsPlaying());
    EXPECT_FALSE(beats->IsPlaying());
    EXPECT_EQ(Human(0).Status(), HumanStatus::Base);
    EXPECT_FALSE(Human(0).beat);
    EXPECT_EQ(beats->btnReset->Sprite, beats->btnResetSprites[1]);
    Step();
    EXPECT_EQ(beats->beatGrid->ChildCount(), 0u);
    for (const auto& decor : beats->themes) EXPECT_FALSE(decor->ActiveSelf()) << decor->Name();
    // No tick or tween left over from the old stage may start the clock again during this second.
    Seconds(1);
    EXPECT_FALSE(beats->IsPlaying());
}

// The rendered mix: two loops that are active together start on the same output sample at every
// tick, ticks are exactly one period apart, and a loop dropped mid-cycle joins on the next tick.
TEST_F(BeatControllerTest, ActiveLoopsStartOnTheSameSampleAtEveryTick) {
    // Each loop carries one impulse, 0.25 for p and 0.125 for q, so an onset can be found to the
    // exact sample in the rendered output.
    const int period = 36000;  // 0.75 s
    Build(Catalogue({Theme("a", {Beat("p", {period}, false, 0.25f), Beat("q", {period}, false, 0.125f)})}));
    struct Spike { int64_t frame; float value; };
    std::vector<Spike> spikes;
    // Samples are interleaved, so 2 * i is the left channel of frame i. Adding the block's first
    // frame gives a position in the whole output, comparable across blocks.
    audio.SetTap([&](const float* stereo, int frames, int64_t first) {
        for (int i = 0; i < frames; ++i)
            if (std::abs(stereo[2 * i]) > 1e-4f) spikes.push_back({first + i, stereo[2 * i]});
    });
    beats->SetUp(0);
    Step(5);
    DropNow(Tile(0), Human(0));
    Seconds(0.5 + 0.3);          // one tick of p alone
    DropNow(Tile(1), Human(1));  // mid-cycle
    // Five periods here and four below, after the one tick of p alone, make ten ticks in all; the
    // check asks for at least nine.
    Seconds(0.75 * 5);
    // Odd frame rates must not move the samples: run some of it at 37 fps.
    e->GetClock().SetTargetFrameRate(37);
    Seconds(0.75 * 4);
    // The tap writes to the local list, so it is removed before the list is read and goes out of
    // scope.
    audio.SetTap({});

    ASSERT_GE(spikes.size(), 9u);
    // Measured instead of assumed, because the output level may be scaled. The comparisons below
    // use ratios to p alone, which any constant gain leaves unchanged.
    const float alone = spikes[0].value;
    EXPECT_GT(alone, 0);
    for (size_t k = 1; k < spikes.size(); ++k) {
        EXPECT_EQ(spikes[k].frame - spikes[k - 1].frame, period) << "spike " << k;
        // From the second tick on both impulses sum on one sample: 0.25 + 0.125 = 1.5 times p alone.
        EXPECT_NEAR(spikes[k].value / alone, 1.5f, 1e-3f) << "spike " << k << " is not both loops at once";
    }
}

TEST_F(BeatControllerTest, TicksStayWholePeriodsApartWhenThePeriodIsNoRoundNumberOfSeconds) {
    // 39829 samples (0.8298 s) is the period a float in seconds gets worst: 0.0014 samples a
    // tick, a whole sample after some 350 ticks. Counted in samples, every tick is 39829 on.
    const int period = 39829;
    // The period comes from p's first verse, as 39829 is less than q's 40000. q is never dropped,
    // so the onsets are p's alone.
    Build(Catalogue({Theme("a", {Beat("p", {period, 48000}, false, 0.25f), Beat("q", {40000}, false, 0.125f)})}));
    std::vector<int64_t> onsets;
    audio.SetTap([&](const float* stereo, int frames, int64_t first) {
        for (int i = 0; i < frames; ++i)
            if (std::abs(stereo[2 * i]) > 1e-4f) onsets.push_back(first + i);
    });
    beats->SetUp(0);
    EXPECT_EQ(beats->PeriodFrames(), period) << "the shortest first verse, in samples";
    EXPECT_FLOAT_EQ(beats->Duration(), float(period) / 48000);
    // At 10 frames a second one frame spans 4800 samples, so ticks fall inside frames and have to
    // be placed by sample count. It also keeps a run of nearly six minutes to about 3500 frames.
    e->GetClock().SetTargetFrameRate(10);
    Step(3);
    DropNow(Tile(0), Human(0));
    // Half a second of lead-in and then 420 periods, long enough for a tiny error per tick to add
    // up to a shifted sample.
    Seconds(0.5 + 420 * double(period) / 48000);
    audio.SetTap({});
    // Verse 2 (48000 samples) is heard every other tick, and cut by the next: its impulse is the tick's too.
    ASSERT_GE(onsets.size(), 420u);
    // Stops at the first wrong gap, since hundreds of later ones could fail for the same reason.
    for (size_t k = 1; k < onsets.size(); ++k) ASSERT_EQ(onsets[k] - onsets[k - 1], period) << "tick " << k;
}

}  // namespace
