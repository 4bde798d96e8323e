// The stage layout: what BuildStage makes for every theme, and that the grid
// and the performers stay on screen and apart on narrow and wide screens.
#include <gtest/gtest.h>

#include "game/content/CatalogueLoader.h"
#include "game/widgets/UIButton.h"
#include "tests/game/stage/StageFixture.h"

namespace {
using namespace stagetest;

// Both suites here build a whole stage from a catalogue with Build, choose a theme with
// beats->SetUp, and then read the result back from the object tree or as screen rectangles. The
// first suite makes small catalogues of its own, while the second loads catalogue.json. Where
// positions are measured the order matters: build, set the screen size, set up the theme, step the
// engine, and only then read the rectangles.
class StageLayoutTest : public StageFixture {};

TEST_F(StageLayoutTest, EveryThemeGetsItsDecorPerformersAndLooks) {
    // The two themes get different numbers of performers, 3 and 5, so a stage that mixed up the
    // theme indexes would fail the size check in the loop.
    auto cat = Catalogue({Theme("pop", Beats("p", 3)), Theme("rock", Beats("r", 2))}, 0);
    cat.listThemeHumans[0] = Humans(3);
    // Only the second performer's Y is changed, so the drawing order differs from the catalogue
    // order. The Child(0) check below can then tell sorting by depth from plain insertion order.
    cat.listThemeHumans[0].Humans[1].Y = 260;  // farther back
    cat.listThemeHumans[1] = Humans(5);
    Build(cat);
    // These are ASSERTs because the loop below indexes both lists by theme, and a short list would
    // be read past its end.
    ASSERT_EQ(beats->themes.size(), 2u);
    ASSERT_EQ(beats->listThemeHumans.size(), 2u);
    for (size_t t = 0; t < 2; ++t) {
        const engine::Object& decor = *beats->themes[t];
        EXPECT_EQ(decor.Name(), "Theme_" + cat.listThemeBeats[t].Name);
        // Decor stays inactive after Build. It takes SetUp to switch on the chosen theme, which
        // the end of this test checks.
        EXPECT_FALSE(decor.ActiveSelf());
        const auto& humans = beats->listThemeHumans[t].Humans;
        ASSERT_EQ(humans.size(), cat.listThemeHumans[t].Humans.size());
        for (size_t i = 0; i < humans.size(); ++i) {
            const HumanItem& h = *humans[i];
            EXPECT_EQ(h.GetObject().Name(), cat.listThemeHumans[t].Humans[i].Name);
            EXPECT_TRUE(h.GetObject().CompareTag("Human"));
            EXPECT_TRUE(h.GetObject().IsChildOf(decor));
            EXPECT_EQ(h.avatar->GetObject().Name(), h.GetObject().Name()) << "the performer's own object is hit";
            // Addresses are compared, not names: the toggle the component points to must be the
            // very object found at that path under the performer.
            EXPECT_EQ(h.GetObject().Find("SettingBar/ToggleAudio"), &h.toggleAudio->GetObject());
            EXPECT_EQ(h.GetObject().Find("SettingBar/ToggleHeadphone"), &h.toggleHeadphone->GetObject());
            EXPECT_TRUE(h.statusBase && h.statusEnter && h.statusIdle && h.statusInActive && h.statusActiveAnim && h.spineAnim);
            EXPECT_EQ(h.statusBase->GetComponent<engine::Image>()->Sprite, "sprites/performer/empty.svg");
            EXPECT_EQ(h.statusEnter->Find("Figure")->GetComponent<engine::Image>()->Sprite, "sprites/performer/highlight.svg");
            EXPECT_EQ(h.statusEnter->Find("Glow")->GetComponent<engine::Image>()->Sprite, "sprites/performer/drop_glow.svg");
        }
    }
    // The performer farther back is drawn first.
    EXPECT_EQ(beats->themes[0]->Child(0)->Name(), "Human_2");

    EXPECT_FALSE(beats->rowPref->ActiveSelf());
    EXPECT_FALSE(beats->beatItemPrefab->ActiveSelf());
    for (const char* path : {game::kStageBackPath, game::kStageWinPath, game::kStageResetPath}) {
        const engine::Object* control = stage->Find(path);
        ASSERT_NE(control, nullptr) << path;
        EXPECT_NE(control->GetComponent<game::UIButton>(), nullptr) << path;
    }
    EXPECT_EQ(&beats->btnReset->GetObject(), stage->Find(game::kStageResetPath));
    EXPECT_EQ(beats->btnResetSprites[0], "sprites/ui/reset.svg");
    EXPECT_EQ(beats->btnResetSprites[1], "sprites/ui/reset_idle.svg");
    EXPECT_TRUE(beats->loudSpeakerAnim->HasState("Active") && beats->loudSpeakerAnim->HasState("Idle"));

    // The second theme is chosen on purpose. A stage that ignored the argument and kept to index 0
    // would fail the sprite and active checks that follow.
    beats->SetUp(1);
    EXPECT_EQ(beats->themeBackground->Sprite, "sprites/rock/background.svg");
    for (const auto& loud : beats->loudsImage) EXPECT_EQ(loud->Sprite, "sprites/rock/loudspeaker.svg");
    EXPECT_TRUE(beats->themes[1]->ActiveSelf());
    EXPECT_FALSE(beats->themes[0]->ActiveSelf());
}

TEST_F(StageLayoutTest, GridAndPerformersStayOnScreenAndApartAtEveryShape) {
    auto cat = Catalogue({Theme("wide", Beats("w", 15))}, 0);
    cat.listThemeHumans[0] = Humans(0);
    // X runs from -420 to 420 in steps of 140, so the fourth performer stands at 0 and the row is
    // centred.
    for (int i = 0; i < 7; ++i) cat.listThemeHumans[0].Humans.push_back({"Human_" + std::to_string(i + 1), -420.0f + 140.0f * float(i), 200});
    // The shapes run from narrow to wide: width over height is 0.5625, about 0.46, 0.45, and 0.75
    // twice at different resolutions.
    struct Case { engine::Vec2 screen; } cases[] = {{{1080, 1920}}, {{1080, 2340}}, {{720, 1600}}, {{1536, 2048}}, {{1200, 1600}}};
    for (const auto& c : cases) {
        Build(cat);
        // The size is set after Build, so the stage must fit itself to a screen it was not told
        // about while being built.
        e->SetScreenSize(c.screen);
        beats->SetUp(0);
        Step(2);
        const engine::Rect screen{0, 0, c.screen.x, c.screen.y};
        // Half a pixel of slack on each side absorbs rounding: on a 1080 wide screen a rectangle
        // from -0.5 to 1080.5 still counts as inside.
        auto inside = [&](const engine::Rect& r) {
            return r.x >= screen.x - 0.5f && r.y >= screen.y - 0.5f && r.x + r.w <= screen.w + 0.5f && r.y + r.h <= screen.h + 0.5f;
        };
        // Screen y grows downwards, so the search starts at the bottom edge and the minimum ends
        // as the top of the highest tile.
        float gridTop = c.screen.y;
        for (BeatItem* t : Tiles()) {
            const engine::Rect r = *e->ScreenRectOf(t->avatar->GetObject());
            EXPECT_TRUE(inside(r)) << c.screen.x << "x" << c.screen.y << " tile " << t->ID();
            gridTop = std::min(gridTop, r.y);
        }
        for (size_t i = 0; i < 7; ++i) {
            const engine::Rect r = *e->ScreenRectOf(Human(i).GetObject());
            EXPECT_TRUE(inside(r)) << c.screen.x << "x" << c.screen.y << " performer " << i;
            const engine::Rect bar = *e->ScreenRectOf(*Human(i).settingBar);
            EXPECT_LT(bar.y + bar.h, gridTop) << c.screen.x << "x" << c.screen.y << " setting bar over the grid";
        }
        // Tiles of one row do not overlap.
        const engine::Rect a = *e->ScreenRectOf(Tile(0).avatar->GetObject());
        const engine::Rect b = *e->ScreenRectOf(Tile(1).avatar->GetObject());
        EXPECT_LE(a.x + a.w, b.x + 0.5f) << c.screen.x << "x" << c.screen.y;
        // Equal tops show that the two tiles really share a row, without which the horizontal
        // check above would say nothing.
        EXPECT_NEAR(a.y, b.y, 0.5f);
        for (const char* path : {game::kStageBackPath, game::kStageWinPath, game::kStageResetPath})
            EXPECT_TRUE(inside(*e->ScreenRectOf(*stage->Find(path)))) << c.screen.x << "x" << c.screen.y << " " << path;
    }
}

}  // namespace

namespace {
using namespace stagetest;

// These tests read the real catalogue, so an edit to its data alone can make them fail.
class ShippedStageTest : public StageFixture {};

// Every shipped theme seats seven performers, each with its spot, its stills and its dance: named
// Human_1 to Human_7 from the left, a stage apart from its neighbours' bodies.
TEST_F(ShippedStageTest, EveryThemeSeatsSevenPerformers) {
    const game::BeatCatalogueData shipped = game::LoadCatalogue("catalogue.json", game::CatalogueCheck::PathsOnly);
    // The theme count is also written into the loops of both tests, so adding a theme means
    // changing the count and the loop bounds together.
    ASSERT_EQ(shipped.listThemeHumans.size(), 3u);
    Build(shipped);
    for (int theme = 0; theme < 3; ++theme) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        const auto& spots = shipped.listThemeHumans[size_t(theme)].Humans;
        ASSERT_EQ(spots.size(), 7u);
        for (size_t i = 0; i < spots.size(); ++i) {
            EXPECT_EQ(spots[i].Name, "Human_" + std::to_string(i + 1));
            // The difference is signed, so this checks the left to right order as well as the
            // spacing. Seven performers therefore span at least 840 units.
            if (i > 0) EXPECT_GE(spots[i].X - spots[i - 1].X, 140.0f);
        }
        // The stage is built once and switched from theme to theme, so the count of 7 below also
        // shows that performers of the previous theme do not pile up.
        beats->SetUp(theme);
        Step();
        ASSERT_EQ(beats->Humans().size(), 7u);
        for (HumanItem* h : beats->Humans()) {
            // ActiveInHierarchy also needs the parents to be active, so this fails too if the
            // theme's decor was left switched off.
            EXPECT_TRUE(h->statusBase->ActiveInHierarchy()) << h->GetObject().Name() << " shows its empty slot";
            EXPECT_NE(h->spineAnim, nullptr);
            EXPECT_NE(h->waitRing, nullptr);
        }
    }
}

// The shipped catalogue's stages (seven performers each): no two performers'
// mute and solo controls touch, at the small and the reference screen.
TEST_F(ShippedStageTest, NeighboursControlsKeepApartOnEveryStage) {
    const game::BeatCatalogueData shipped = game::LoadCatalogue("catalogue.json", game::CatalogueCheck::PathsOnly);
    ASSERT_EQ(shipped.listThemeHumans.size(), 3u);
    // Both screens have the same 9:16 shape and differ only in scale, which is why the pixel
    // limits below are multiplied by screen.x / 1080.
    for (const engine::Vec2 screen : {engine::Vec2{540, 960}, engine::Vec2{1080, 1920}}) {
        for (int theme = 0; theme < 3; ++theme) {
            SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)) + " theme " + std::to_string(theme));
            Build(shipped);
            e->SetScreenSize(screen);
            beats->SetUp(theme);
            // Opening every bar at once is the most crowded case. It is done before stepping, so
            // that the layout takes the open bars into account.
            for (const auto& h : beats->listThemeHumans[size_t(theme)].Humans) h->settingBar->SetActive(true);
            Step(2);
            struct Control { size_t human; engine::Rect r; };
            std::vector<Control> controls;
            const auto& humans = beats->listThemeHumans[size_t(theme)].Humans;
            for (size_t i = 0; i < humans.size(); ++i)
                for (const engine::Object* t : {&humans[i]->toggleAudio->GetObject(), &humans[i]->toggleHeadphone->GetObject()}) {
                    const engine::Rect r = *e->ScreenRectOf(*t);
                    EXPECT_GE(r.x, 0);
                    EXPECT_LE(r.x + r.w, screen.x);
                    // The least width is 40 pixels on the 1080 screen and 20 on the 540 one.
                    EXPECT_GE(r.w, screen.x * 40 / 1080) << "still a control one can hit";
                    controls.push_back({i, r});
                }
            // Starting b after a visits each pair once. Seven performers give 14 controls and 91
            // pairs, of which the 7 within one performer are skipped.
            for (size_t a = 0; a < controls.size(); ++a)
                for (size_t b = a + 1; b < controls.size(); ++b) {
                    if (controls[a].human == controls[b].human) continue;
                    const engine::Rect &p = controls[a].r, &q = controls[b].r;
                    // The gap is positive when the two are apart on this axis and negative when
                    // they overlap. With p from 100 to 140 and q from 150 to 190 it is max(10,
                    // -90) = 10.
                    const float gapX = std::max(q.x - (p.x + p.w), p.x - (q.x + q.w));
                    const float gapY = std::max(q.y - (p.y + p.h), p.y - (q.y + q.h));
                    // Being apart on one axis is enough, hence the larger gap. It must exceed 4
                    // pixels at width 1080 and 2 at 540.
                    EXPECT_GT(std::max(gapX, gapY), 4.0f * screen.x / 1080)
                        << "performers " << controls[a].human + 1 << " and " << controls[b].human + 1 << " touch";
                }
        }
    }
}

}  // namespace
