// The animation driver over world skeletons and skeleton graphics.
#include <gtest/gtest.h>

#include "engine/ui/SkeletonPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/characters/SpineAnimController.h"

namespace {
using game::SpineAnimController;

class SpineAnimControllerTest : public ::testing::Test {
protected:
    // Builds either kind of player behind the same driver. Tests then reach a world skeleton
    // through GetSkeleton() and a graphic through animatorGraphic.
    SpineAnimController& Make(bool graphic) {
        engine::Object& o = e.CreateObject(graphic ? "Graphic" : "World");
        engine::SkeletonPlayer* player = nullptr;
        if (graphic) player = &o.AddComponent<engine::SkeletonGraphic>();
        else player = &o.AddComponent<engine::SkeletonAnimation>();
        // Set before the asset, because the starting name is used when the asset initialises the
        // player.
        player->StartingAnimation = "Idle";
        player->SetDataAsset(dancer);
        auto& driver = o.AddComponent<SpineAnimController>();
        driver.isGraphic = graphic;
        return driver;
    }
    engine::Engine e;
    std::shared_ptr<const engine::SkeletonData> dancer = engine::LoadSkeleton("skeletons/dancer.json");
};

TEST_F(SpineAnimControllerTest, PlayAnimCutsWithoutMixOrKeepsTheDefaultMix) {
    ASSERT_NE(dancer, nullptr);
    SpineAnimController& d = Make(false);
    // A default above zero lets the test tell a forced cut (0) from an entry that kept the default
    // (0.2).
    d.GetSkeleton()->State()->DefaultMix = 0.2f;
    auto cut = d.PlayAnim("Sound_1", false, false, 0);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->MixDuration, 0);
    auto mixed = d.PlayAnim("Sound_2", false, true, 0);
    ASSERT_NE(mixed, nullptr);
    EXPECT_FLOAT_EQ(mixed->MixDuration, 0.2f);
    EXPECT_EQ(d.CurrentAnimationName(), "Sound_2");
}

TEST_F(SpineAnimControllerTest, OnEndRunsWhenTheEntryCompletes) {
    SpineAnimController& d = Make(false);
    int ends = 0;
    d.PlayAnim("Sound_1", false, true, 0, [&] { ++ends; });
    // Three seconds outlast the clip, and a count of exactly 1 shows that the callback does not
    // run again in the time left over.
    e.AdvanceSeconds(3);
    EXPECT_EQ(ends, 1);
}

TEST_F(SpineAnimControllerTest, ColorAlphaActsOnGraphicsOnlyAndFadeTweensIt) {
    SpineAnimController& world = Make(false);
    // On a world skeleton this call does nothing, so alpha stays at 1; the Fade further down does
    // reach it.
    world.SetColorAlpha(0);
    EXPECT_EQ(world.GetSkeleton()->GetAlpha(), 1);
    SpineAnimController& graphic = Make(true);
    graphic.SetColorAlpha(0);
    EXPECT_EQ(graphic.animatorGraphic->GetAlpha(), 0);
    // Goes from 1 to 0.25 over one second; the 1.1 seconds stepped next leave a margin for the
    // tween to finish.
    world.Fade(0.25f, 1);
    e.AdvanceSeconds(1.1);
    EXPECT_FLOAT_EQ(world.GetSkeleton()->GetAlpha(), 0.25f);
}

TEST_F(SpineAnimControllerTest, IgnoreTimescaleKeepsTheWorldSkeletonMovingWhilePaused) {
    SpineAnimController& d = Make(false);
    d.PlayAnim("Sound_1", true);
    d.IgnoreTimescale = true;
    // With the scale at 0, scaled time stands still, so only the driver's own advance can move the
    // animation.
    e.GetClock().SetTimeScale(0);
    const float before = d.GetSkeleton()->State()->GetCurrent(0)->AnimationTime();
    e.StepFrames(5);
    // The advance uses real time, so any progress at all shows the paused driver moved it.
    EXPECT_GT(d.GetSkeleton()->State()->GetCurrent(0)->AnimationTime(), before);
    d.IgnoreTimescale = false;
    // Read again because the animation moved during the first five frames. With the flag off it
    // must now stay at exactly this time.
    const float paused = d.GetSkeleton()->State()->GetCurrent(0)->AnimationTime();
    e.StepFrames(5);
    EXPECT_EQ(d.GetSkeleton()->State()->GetCurrent(0)->AnimationTime(), paused);
}

TEST_F(SpineAnimControllerTest, MissingAnimationWarnsAndChangesNothing) {
    SpineAnimController& d = Make(false);
    d.PlayAnim("Sound_1", true);
    // Capturing starts after the valid play, so the single warning counted comes from the missing
    // name.
    engine::LogCapture log;
    // A missing name returns null instead of a track entry, so a caller that wants to adjust the
    // entry has to check it first.
    EXPECT_EQ(d.PlayAnim("Sound_9", true), nullptr);
    EXPECT_EQ(d.CurrentAnimationName(), "Sound_1");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
}

TEST_F(SpineAnimControllerTest, SettingAnAssetAndNamesAndStopping) {
    SpineAnimController& g = Make(true);
    g.SetAnimationName("Sound_2");
    EXPECT_EQ(g.GetAnimationName(), "Sound_2");
    // Make() started this player on Idle. Giving it the asset again initialises it anew, which is
    // when the name set above takes effect.
    g.SetSkeletonDataAsset(dancer);
    EXPECT_EQ(g.animatorGraphic->CurrentAnimationName(), "Sound_2") << "starting name used at the next initialisation";
    g.StopAllAnimations(false);
    EXPECT_EQ(g.animatorGraphic->CurrentAnimationName(), "");
    SpineAnimController& w = Make(false);
    w.FlipX(true);
    // Flipping mirrors the skeleton through the sign of its horizontal scale, here from 1 to -1.
    EXPECT_EQ(w.GetSkeleton()->GetSkeleton()->ScaleX, -1);
    w.SetDrawOrder(7);
    EXPECT_EQ(w.GetSkeleton()->SortingOrder, 7);
}

}  // namespace
