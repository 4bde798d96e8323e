// The progress bar: timed fills, the percent label, the callback rules and reset.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/widgets/UIProgress.h"

namespace {

// Runs a progress bar in a bare engine and checks what it writes to its fill image and percent
// label as frames pass. The fixture wires the three together and steps once; a test then starts a
// fill, advances a set number of frames and reads the image, the text and the callback count.
// Frames stand for time here, with 60 of them to a second.
class UIProgressTest : public ::testing::Test {
protected:
    UIProgressTest() {
        engine::Object& o = e.CreateObject("Bar");
        bar = &o.AddComponent<game::UIProgress>();
        fill = &e.CreateObject("Fill", &o).AddComponent<engine::Image>();
        fill->Fill = engine::FillMethod::Radial360;
        fill->FillAmount = 0;
        label = &e.CreateObject("Percent", &o).AddComponent<engine::Label>();
        bar->fill = fill;
        bar->txtPercent = label;
        e.Step();
    }
    engine::Engine e;
    game::UIProgress* bar = nullptr;
    engine::Image* fill = nullptr;
    engine::Label* label = nullptr;
    int calls = 0;
};

TEST_F(UIProgressTest, ZeroDurationSetsAtOnceAndNeverCallsBack) {
    bar->SetProgress(1, 0, [&] { ++calls; });
    EXPECT_FLOAT_EQ(fill->FillAmount, 1);
    // The extra frames give a late callback the chance to show itself; a negative duration is then
    // held to the same rule as zero.
    e.StepFrames(30);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(bar->TweenId(), game::UIProgress::kNoTween);
    bar->SetProgress(0.25f, -1, [&] { ++calls; });
    EXPECT_FLOAT_EQ(fill->FillAmount, 0.25f);
    EXPECT_EQ(calls, 0);
}

TEST_F(UIProgressTest, TimedFillMovesFromWhereItIsAndCallsBackOnce) {
    fill->FillAmount = 0.2f;
    bar->SetProgress(0.8f, 1, [&] { ++calls; });
    // Half of the one second has passed, so the fill is midway between 0.2 and 0.8, at 0.5.
    // Starting from 0 would give 0.4.
    e.StepFrames(30);
    EXPECT_NEAR(fill->FillAmount, 0.5f, 1e-4);
    EXPECT_EQ(label->Text, "50%");
    EXPECT_EQ(calls, 0);
    e.StepFrames(30);
    EXPECT_FLOAT_EQ(fill->FillAmount, 0.8f);
    EXPECT_EQ(calls, 1);
    e.StepFrames(30);
    EXPECT_EQ(calls, 1);
}

TEST_F(UIProgressTest, PercentIsTruncatedAndTargetsOutsideTheRangePin) {
    struct Case { float amount; std::string text; float fill; } cases[] = {
        {0.679f, "67%", 0.679f}, {0.999f, "99%", 0.999f}, {1, "100%", 1}, {-1, "0%", 0}, {2, "100%", 1}};
    for (const auto& c : cases) {
        bar->SetProgress(c.amount, 0.1f);
        // A fill of 0.1 s takes 6 frames, and the seventh is slack. Rounding would show 68% for
        // 0.679 and 100% for 0.999.
        e.StepFrames(7);
        EXPECT_EQ(label->Text, c.text) << c.amount;
        EXPECT_FLOAT_EQ(fill->FillAmount, c.fill) << c.amount;
    }
}

TEST_F(UIProgressTest, AnEarlierFillIsNotCutShortButResetStopsTheLastOne) {
    int first = 0;
    bar->SetProgress(1, 0.2f, [&] { ++first; });
    bar->SetProgress(1, 1, [&] { ++calls; });
    // Thirteen frames outlast the first fill's 12 but not the second's 60, so only the second is
    // left for the reset to stop.
    e.StepFrames(13);
    EXPECT_EQ(first, 1);
    bar->StopAndReset();
    EXPECT_FLOAT_EQ(fill->FillAmount, 0);
    const int id = bar->TweenId();
    e.StepFrames(60);
    EXPECT_FLOAT_EQ(fill->FillAmount, 0);
    EXPECT_EQ(calls, 0) << "a stopped fill does not call back";
    EXPECT_EQ(bar->TweenId(), id) << "the id is kept";
}

TEST_F(UIProgressTest, ResetBeforeAnyFillChangesNothing) {
    fill->FillAmount = 0.6f;
    // With no fill started there is nothing to stop, and an amount set directly on the image
    // stays.
    bar->StopAndReset();
    EXPECT_FLOAT_EQ(fill->FillAmount, 0.6f);
}

TEST_F(UIProgressTest, DirectionZeroIsClockwiseOtherwiseCounterClockwise) {
    // Zero comes again at the end to show that a counter-clockwise setting can be undone.
    struct Case { int direction; bool clockwise; } cases[] = {{0, true}, {1, false}, {-3, false}, {0, true}};
    for (const auto& c : cases) {
        bar->SetFillDirection(c.direction);
        EXPECT_EQ(fill->FillClockwise, c.clockwise) << c.direction;
        EXPECT_EQ(fill->FillReversed, !c.clockwise) << c.direction;
    }
}

}  // namespace
