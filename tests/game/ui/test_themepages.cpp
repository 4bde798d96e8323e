// The home screen with thirty themes (the three built in and 27 from content packs): a page of
// five at a time, every one of them reachable through the page bar and readable, in portrait
// and in landscape; the bar turns round from the last page to the first and back.
#include "game/ui/ThemePages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/stage/BeatController.h"
#include "tests/engine/audio/AudioTestKit.h"
#include "tests/kit/GameFixture.h"
#include "tests/kit/PackArt.h"
#include "tests/kit/TempDir.h"

namespace {
namespace fs = std::filesystem;
using engine::Object;
using engine::Rect;

// With the three built-in themes this makes 30, which is six full pages of five.
constexpr int kPacks = 27;

// A pack of one theme (the five performers a theme needs at least) with one short loop; with
// `buttonArt`, its own home button art where the game looks for it.
void WritePack(const fs::path& packs, const std::string& name, bool buttonArt = false) {
    const fs::path pack = packs / name;
    kit::WritePackArt(pack);
    if (buttonArt)
        kit::WriteFile(pack / "sprites/ui" / ("theme_" + name + ".svg"),
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"900\" height=\"260\"/>");
    fs::create_directories(pack / "music");
    ASSERT_TRUE(audiotest::WriteSound((pack / "music/loop.wav").string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
                                      std::vector<float>(48000 * 2, 0.1f)));
    kit::WriteFile(pack / "catalogue.json", R"({"themes": [{"name": ")" + name + R"(", "title": "Pack )" + name +
                                                R"(", "background": "sprites/bg.svg", "loudspeaker": "sprites/loud.svg",
        "performers": [{"name": "Human_1", "x": -400, "y": 200}, {"name": "Human_2", "x": -200, "y": 200},
                       {"name": "Human_3", "x": 0, "y": 200}, {"name": "Human_4", "x": 200, "y": 200},
                       {"name": "Human_5", "x": 400, "y": 200}],
        "beats": [{"id": 0, "name": "loop", "iconOn": "sprites/on.svg", "iconOff": "sprites/off.svg",
                   "humanIdle": "sprites/idle.svg", "humanInActive": "sprites/inactive.svg",
                   "animActive": "skeletons/dance.json", "verses": ["music/loop.wav"]}]}]})");
}

// The theme button a tap at `at` lands on, if any.
const Object* ThemeHit(engine::Vec2 at) {
    const Object* hit = engine::EventSystem::Current()->Raycast(at).object;
    while (hit && hit->Name().rfind("Theme_", 0) != 0) hit = hit->Parent();
    return hit;
}

// Two rectangles overlap only if they do so on both axes, by more than half a pixel. If a ends at
// 100, a neighbour starting at 99.6 still counts as touching, because 99.6 + 0.5 is not below 100.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x + 0.5f < b.x + b.w && b.x + 0.5f < a.x + a.w && a.y + 0.5f < b.y + b.h && b.y + 0.5f < a.y + a.h;
}

class ThemePagesTest : public kit::GameFixture {
protected:
    void SetUp() override {
        for (int i = 0; i < kPacks; ++i) WritePack(dir / "packs", "p" + std::string(i < 10 ? "0" : "") + std::to_string(i));
        engine::Resources::SetPacksRoot((dir / "packs").string());
        GameFixture::SetUp();
    }
    void TearDown() override {
        GameFixture::TearDown();
        engine::Resources::SetPacksRoot("");
    }
    Rect RectOf(const Object& o) const {
        const auto r = e->ScreenRectOf(o);
        EXPECT_TRUE(r.has_value()) << o.Path();
        return r.value_or(Rect{});
    }
    void Tap(const Object& o) {
        const engine::Vec2 at = RectOf(o).Center();
        e->GetInput().PushPointer(engine::PointerAction::Down, at);
        e->Step();
        e->GetInput().PushPointer(engine::PointerAction::Up, at);
        e->Step();
    }
    const Object* Hit(const Object& o) const { return ThemeHit(RectOf(o).Center()); }

    // Belongs to the fixture, so the pack files are still there throughout TearDown.
    kit::TempDir dir{"themepages"};
};

TEST_F(ThemePagesTest, ThirtyThemesComeFiveAPageAndEveryOneIsReachableAndReadable) {
    for (const engine::Vec2 screen : {engine::Vec2{540, 960}, engine::Vec2{1600, 900}}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        TearDown();
        SetUp();
        e->SetScreenSize(screen);
        e->OpenScreenSetNow(game::kFirstScreenSet);
        WaitForHome();
        Object& home = *e->FindByPath("Canvas/Home");
        auto* pages = home.GetComponent<game::ThemePages>();
        ASSERT_NE(pages, nullptr);
        ASSERT_EQ(pages->themes.size(), 30u);
        ASSERT_EQ(pages->Pages(), 6);
        Object& bar = *e->FindByPath("Canvas/Home/ThemePages");
        ASSERT_TRUE(bar.ActiveInHierarchy());
        const Rect window{0, 0, screen.x, screen.y};
        std::vector<Rect> fixed;  // what the themes must leave room for
        for (const char* path : {"Canvas/Home/ThemePages", "Canvas/Home/Shop", "Canvas/Home/Levels", "Canvas/Home/Settings",
                                 "Canvas/Home/Coins", "Canvas/Home/Logo"})
            fixed.push_back(RectOf(*e->FindByPath(path)));

        std::set<int> seen;
        for (int page = 0; page < pages->Pages(); ++page) {
            SCOPED_TRACE("page " + std::to_string(page + 1));
            EXPECT_EQ(pages->Page(), page);
            EXPECT_EQ(pages->label->Text, "Themes " + std::to_string(page + 1) + " / 6");
            std::vector<Rect> shown;
            for (size_t i = 0; i < pages->themes.size(); ++i) {
                const Object& theme = *pages->themes[i];
                if (!theme.ActiveInHierarchy()) continue;
                seen.insert(int(i));
                const Rect r = RectOf(theme);
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= window.w && r.y + r.h <= window.h) << theme.Path();
                EXPECT_GE(r.h, 48) << theme.Path() << ": tall enough to read and to hit";
                EXPECT_GE(r.w, 150) << theme.Path();
                EXPECT_NEAR(r.w / r.h, 900.0f / 260, 0.05f) << theme.Path() << ": the buttons' art unsquashed, a pack's too";
                EXPECT_EQ(Hit(theme), &theme) << theme.Path() << " takes a tap at its centre";
                for (const Rect& other : fixed) EXPECT_FALSE(Overlap(r, other)) << theme.Path();
                for (const Rect& other : shown) EXPECT_FALSE(Overlap(r, other)) << theme.Path();
                shown.push_back(r);
            }
            EXPECT_EQ(shown.size(), 5u);
            Tap(*bar.Find("Next"));
        }
        EXPECT_EQ(seen.size(), 30u) << "every theme on some page";
        EXPECT_EQ(pages->Page(), 0) << "on from the last page to the first";
        Tap(*bar.Find("Previous"));
        EXPECT_EQ(pages->Page(), 5) << "back from the first to the last";

        Tap(*pages->themes.back());
        e->AdvanceSeconds(1.5);
        ASSERT_NE(game::BeatController::Instance(), nullptr);
        EXPECT_EQ(game::BeatController::Instance()->CurrentThemeIndex(), 29) << "the last pack's theme opens";
    }
}

// Two packs beside the shipped themes: one brings its button art (in its folder, where the shipped
// art stands in the content's), the other none and gets the shipped buttons' look, a face drawn for
// such themes with its first tile in the badge and its title beside it. Both keep the art's
// proportions, and the title stays inside its button.
class ThemeButtonTest : public kit::GameFixture {
protected:
    void SetUp() override {
        WritePack(dir / "packs", "art", true);
        WritePack(dir / "packs", "mine");
        engine::Resources::SetPacksRoot((dir / "packs").string());
        GameFixture::SetUp();
    }
    void TearDown() override {
        GameFixture::TearDown();
        engine::Resources::SetPacksRoot("");
    }
    Rect RectOf(const Object& o) const { return e->ScreenRectOf(o).value_or(Rect{}); }
    kit::TempDir dir{"themebuttons"};
};

TEST_F(ThemeButtonTest, APackThemeHasTheShippedButtonsLookFromItsOwnArtOrAFaceWithItsTileAndTitle) {
    e->OpenScreenSetNow(game::kFirstScreenSet);
    WaitForHome();
    const Object* own = e->FindByPath("Canvas/Home/Theme_3");
    const Object* made = e->FindByPath("Canvas/Home/Theme_4");
    ASSERT_TRUE(own && made);
    EXPECT_EQ(own->GetComponent<engine::Image>()->Sprite, "packs/art/sprites/ui/theme_art.svg");
    EXPECT_EQ(own->Find("Title"), nullptr) << "its art carries its title";
    const std::string face = made->GetComponent<engine::Image>()->Sprite;
    EXPECT_EQ(face.rfind("sprites/ui/theme_pack_", 0), 0u) << face;
    EXPECT_TRUE(engine::Resources::Exists(face)) << face;
    const Object* badge = made->Find("Badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->GetComponent<engine::Image>()->Sprite, "packs/mine/sprites/on.svg") << "its first tile";
    const Object* title = made->Find("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetComponent<engine::Label>()->Text, "<b>PACK MINE</b>");
    const float shipped = RectOf(*e->FindByPath("Canvas/Home/Theme_0")).w;
    for (const Object* button : {own, made}) {
        const Rect r = RectOf(*button);
        EXPECT_NEAR(r.w / r.h, 900.0f / 260, 0.05f) << button->Path();
        EXPECT_FLOAT_EQ(r.w, shipped) << button->Path() << ": as wide as a shipped one";
    }
    const Rect t = RectOf(*title), b = RectOf(*made);
    EXPECT_TRUE(t.x >= b.x && t.x + t.w <= b.x + b.w && t.y >= b.y && t.y + t.h <= b.y + b.h);
    EXPECT_EQ(ThemeHit(RectOf(*title).Center()), made) << "a tap on its title still lands on it";
    EXPECT_EQ(ThemeHit(RectOf(*badge).Center()), made) << "and one on its tile";
}

}  // namespace
