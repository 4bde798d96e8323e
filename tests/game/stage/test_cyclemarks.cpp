// The cycle bar's marks on a headless stage: the playhead crosses the bar once
// a period at every verse (also from verse 2 on, where the fill stays empty),
// the bar flashes at each turn, the verse playing is lit, and nothing shows
// while no tick of the running clock has come.
#include <gtest/gtest.h>

#include "game/stage/CycleMarks.h"
#include "tests/game/stage/StageFixture.h"

namespace {
using namespace stagetest;

class CycleMarksTest : public StageFixture {
protected:
    game::CycleMarks& Marks() { return *beats->progressBar->GetObject().GetComponent<game::CycleMarks>(); }
    std::string Lit() {
        std::string s;
        for (const auto& m : Marks().marks)
            if (m->GetObject().ActiveInHierarchy()) s += m->Sprite == Marks().MarkOn ? '*' : '.';
        return s;
    }
};

TEST_F(CycleMarksTest, ThePlayheadCrossesEveryCycleAndTheTurnFlashes) {
    Build(Catalogue({Theme("a", {Beat("three", {kRate, kRate, kRate}), Beat("one", {kRate})})}));
    beats->SetUp(0);
    Step();
    game::CycleMarks& marks = Marks();
    ASSERT_EQ(marks.marks.size(), 3u) << "as many marks as the most verses a beat has";
    DropNow(Tile(0), Human(0));
    Step();
    EXPECT_FALSE(marks.playhead->ActiveSelf()) << "no tick yet";
    EXPECT_EQ(marks.Phase(), -1);

    const double dropped = Now();
    for (int verse = 0; verse < 4; ++verse) {
        SCOPED_TRACE("cycle " + std::to_string(verse));
        // Just after the tick: at the start, flashing, this verse lit.
        while (Now() < dropped + 0.5 + verse + 1.0 / 30) Step();
        ASSERT_TRUE(marks.playhead->ActiveSelf());
        EXPECT_LT(marks.Phase(), 0.08f);
        EXPECT_GT(marks.flash->Color.a, 0.7f);
        EXPECT_EQ(Lit(), std::string(verse % 3 == 0 ? "*.." : verse % 3 == 1 ? ".*." : "..*"));
        // Half a period on: in the middle, the flash over.
        Seconds(0.45);
        EXPECT_NEAR(marks.Phase(), 0.5f, 0.04f);
        EXPECT_NEAR(marks.playhead->LocalPosition().x, 0, marks.Width * 0.04f);
        EXPECT_EQ(marks.flash->Color.a, 0);
        if (verse == 2) {
            EXPECT_EQ(beats->progressBar->FillAmount(), 0) << "where the fill itself stays empty";
        }
    }

    // The last beat off: everything hidden again.
    Human(0).Stop();
    Step();
    EXPECT_FALSE(marks.playhead->ActiveSelf());
    EXPECT_EQ(marks.flash->Color.a, 0);
    EXPECT_EQ(Lit(), "...");
}

TEST_F(CycleMarksTest, OneVerseRunsShowNoVerseMarks) {
    Build(Catalogue({Theme("a", Beats("b", 2))}));
    beats->SetUp(0);
    DropNow(Tile(0), Human(0));
    Seconds(0.7);
    EXPECT_TRUE(Marks().playhead->ActiveSelf());
    EXPECT_FALSE(Marks().verses->ActiveSelf());
}

}  // namespace
