// The combo book: reached from home and from the stage, it lists each theme's combos, a found one
// by name and what it takes, one not found as "?" with its hint.
#include "game/ui/ComboBook.h"

#include "game/layout/StageLayout.h"
#include "game/ui/UIDailyBonus.h"
#include "tests/game/ui/MenuFixture.h"

namespace {
using namespace menutest;

class ComboBookTest : public MenuFixture {
protected:
    void AddCombos() {
        game::ComboData pair;
        pair.Name = "Pair";
        pair.Hint = "two of the first row";
        pair.Beats = {0, 1};
        game::ComboData drums;
        drums.Name = "Drums";
        drums.Categories = {"drums", "bass"};
        beats->listThemeBeats[0].Combos = {pair, drums};
    }
    const game::ComboBook& Book() { return Get<game::ComboBook>("ComboBook"); }
    std::string Text() { return Book().text->Text; }
};

TEST_F(ComboBookTest, HomeAndTheStageOpenItAndItShowsWhatIsFound) {
    Launch();
    AddCombos();
    Get<game::UIDailyBonus>("DailyBonus").Hide();  // the first day's bonus greets a fresh player
    Seconds(1);
    Press("Home/ComboBook");
    ASSERT_TRUE(Book().IsShown());
    EXPECT_NE(Text().find("<b>a</b>  0/2 found\n<b>?</b> two of the first row\n<b>?</b> (no hint)\n"), std::string::npos) << Text();
    EXPECT_EQ(Text().find("<b>b</b>"), std::string::npos) << "a theme without combos is not listed";
    Press("ComboBook/Box/Close");
    EXPECT_FALSE(Book().IsShown());

    Data().Data.Combos = {"a/Pair", "b/Pair"};  // another theme's combo of the same name is not this one
    flow->StartGame(0);
    Seconds(1.5);
    Tap(*stage->Find(game::kStageComboBookPath));
    ASSERT_TRUE(Book().IsShown());
    EXPECT_NE(Text().find("<b>a</b>  1/2 found\n<b>Pair</b>: a0 + a1\n<b>?</b> (no hint)\n"), std::string::npos) << Text();
}

TEST_F(ComboBookTest, AFoundCategoryComboNamesItsCategories) {
    Launch();
    AddCombos();
    Data().Data.Combos = {"a/Drums"};
    EXPECT_NE(game::ComboBook::Text(beats->listThemeBeats).find("<b>Drums</b>: drums + bass"), std::string::npos);
}

}  // namespace
