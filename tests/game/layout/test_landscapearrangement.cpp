// The game's own layout in a landscape window (1600 x 900): the stage, the home screen and
// the dialogs get their landscape arrangement, large enough to play (tiles of at least 120 px,
// performers at least 200 px tall) with every control inside the window and the loudspeakers clear
// of the controls; the frame of the medium-rectangle ad around the ad, and the dialogs the ad comes
// with clear of it, in every window shape; a window that turns portrait again shows the portrait
// layout exactly as built; and a player's walk over every screen with the ads on, in portrait and
// landscape windows, finds no control or label on an ad or outside the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Catalogue.h"
#include "engine/core/Engine.h"
#include "engine/gfx/Font.h"
#include "engine/gfx/RichText.h"
#include "engine/sdk/ServiceSettings.h"
#include "engine/sdk/TestCreative.h"
#include "engine/ui/Group.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Label.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIRect.h"
#include "game/ads/NativeAdsObject.h"
#include "game/characters/Breathing.h"
#include "game/layout/Game.h"
#include "game/layout/LandscapeArrangement.h"
#include "game/scenery/GradientBackground.h"
#include "game/stage/BeatController.h"
#include "game/stage/BeatItem.h"
#include "game/stage/HumanItem.h"
#include "game/stage/StageController.h"
#include "game/ui/GameUIController.h"
#include "game/ui/LevelSelectorUI.h"
#include "game/ui/PopUp.h"
#include "game/ui/UIDailyBonus.h"
#include "game/ui/UIRateUs.h"
#include "game/ui/Shop.h"
#include "game/widgets/UIButton.h"
#include "game/ui/UISettings.h"
#include "tests/kit/GameFixture.h"
#include "tests/kit/Until.h"

namespace {
using engine::Object;
using engine::Rect;

// More than touching (half a pixel given for rounding).
bool Overlap(const Rect& a, const Rect& b) {
    return a.x + 0.5f < b.x + b.w && b.x + 0.5f < a.x + a.w && a.y + 0.5f < b.y + b.h && b.y + 0.5f < a.y + a.h;
}
bool Inside(const Rect& r, engine::Vec2 screen) {
    return r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= screen.x + 0.5f && r.y + r.h <= screen.y + 0.5f;
}
std::string Where(const Rect& r) {
    return std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.w)) + "x" +
           std::to_string(int(r.h));
}
std::string Name(engine::Vec2 screen) { return std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)); }

// What a player can see and touch below a root: active, not under a group faded out.
bool Shown(const Object& o) {
    if (!o.ActiveInHierarchy()) return false;
    for (const Object* at = &o; at; at = at->Parent())
        if (const auto* g = at->GetComponent<engine::Group>(); g && g->Alpha <= 0) return false;
    return true;
}

// The window shapes of phones and desktops a player's walk visits.
constexpr engine::Vec2 kWalkShapes[] = {{540, 960}, {720, 1280}, {1080, 1920}, {1600, 900}, {1920, 1080}};

class LandscapeArrangementTest : public kit::GameFixture {
protected:
    void Launch(engine::Vec2 screen) {
        e->SetScreenSize(screen);
        e->OpenScreenSetNow(game::kFirstScreenSet);
        WaitForHome();
    }
    Rect RectOf(const Object& o) const {
        const auto r = e->ScreenRectOf(o);
        EXPECT_TRUE(r.has_value()) << o.Path();
        return r.value_or(Rect{});
    }
    // What a player touches or reads below `root` and can see: the controls (buttons, toggles, text
    // fields, tiles, performers) and every label with words. A scrolled list counts as its viewport,
    // inside which alone its cards show.
    struct Piece {
        const Object* o;
        Rect r;
    };
    std::vector<Piece> Pieces(const Object& root) const {
        std::vector<Piece> out;
        std::function<void(const Object&)> visit = [&](const Object& o) {
            if (!Shown(o)) return;
            const bool list = o.Name() == "Viewport";
            const auto* label = o.GetComponent<engine::Label>();
            if (list || (label && !label->Text.empty()) || o.GetComponent<game::UIButton>() ||
                o.GetComponent<engine::Toggle>() || o.GetComponent<engine::InputField>() ||
                o.GetComponent<game::BeatItem>() || o.GetComponent<game::HumanItem>())
                out.push_back({&o, RectOf(o)});
            if (!list)
                for (const Object* child : o.Children()) visit(*child);
        };
        visit(root);
        return out;
    }
    // Every piece below `root` is inside the window.
    void ControlsInside(const Object& root, engine::Vec2 screen, const std::string& where) {
        const auto pieces = Pieces(root);
        for (const Piece& p : pieces) EXPECT_TRUE(Inside(p.r, screen)) << where << ": " << p.o->Path() << " at " << Where(p.r);
        EXPECT_FALSE(pieces.empty()) << where;
    }
    // What the ads cover now: the banner and the medium rectangle, and the native ad's picture on a shown
    // panel; with `closes`, the close controls of full-screen ads instead (a page covers the rest on purpose).
    std::vector<Piece> AdRects(bool closes = false) const {
        std::vector<Piece> out;
        if (const Object* overlay = e->FindByPath("AdOverlay"))
            for (const Object* ad : overlay->Children()) {
                if (!ad->ActiveInHierarchy()) continue;
                const auto* page = ad->GetComponent<engine::sdk::TestCreative>();
                if (page && page->IsFullScreen()) {
                    if (closes && page->CloseShown()) out.push_back({page->close.Get(), RectOf(*page->close.Get())});
                } else if (!closes) {
                    out.push_back({ad, RectOf(*ad)});
                }
            }
        if (!closes)
            e->VisitAll([&](Object& o) {
                if (auto* native = o.GetComponent<game::NativeAdsObject>();
                    native && Shown(o) && native->image && !native->image->Texture.empty())
                    out.push_back({&native->image->GetObject(), RectOf(native->image->GetObject())});
                return true;
            });
        return out;
    }
    // No piece below `root` stands on an ad or leaves the window; nor does a full-screen ad's close
    // control stand under a banner.
    void ClearOfAds(const Object& root, engine::Vec2 screen, const std::string& where) {
        const auto ads = AdRects();
        const auto pieces = Pieces(root);
        EXPECT_FALSE(pieces.empty()) << where;
        for (const Piece& p : pieces) {
            EXPECT_TRUE(Inside(p.r, screen)) << where << ": " << p.o->Path() << " at " << Where(p.r) << " leaves the window";
            for (const Piece& ad : ads)
                EXPECT_FALSE(Overlap(p.r, ad.r))
                    << where << ": " << p.o->Path() << " at " << Where(p.r) << " under " << ad.o->Path() << " at " << Where(ad.r);
        }
        for (const Piece& close : AdRects(true))
            for (const Piece& ad : ads)
                if (ad.o->Name().find("Banner") != std::string::npos) {
                    EXPECT_FALSE(Overlap(close.r, ad.r)) << where << ": " << close.o->Path() << " at " << Where(close.r)
                                                         << " under " << ad.o->Path() << " at " << Where(ad.r);
                }
    }
    // A player's walk with the ads as played: home, a full-screen ad over the banner, the shop,
    // the level list, the settings, every theme's stage with every performer playing, and the win
    // panel with its native ad; `look` gets each screen's root and its name.
    void WalkEveryScreen(engine::Vec2 screen, const std::function<void(const Object& root, const std::string& where)>& look) {
        engine::sdk::ConfigureServices(engine::sdk::LoadServiceSettings(std::nullopt), std::nullopt);  // the ads as played
        Launch(screen);
        auto shows = [&](const std::string& ad) {
            return kit::StepUntil([&] { const Object* o = e->FindByPath("AdOverlay/" + ad); return o && o->ActiveInHierarchy(); },
                                  [&] { e->Step(); }, kit::FramesFor(5));
        };
        auto press = [&](const std::string& path) {
            Object* o = e->FindByPath(path);
            ASSERT_TRUE(o && o->GetComponent<game::UIButton>()) << path;
            o->GetComponent<game::UIButton>()->onPress.Invoke();
        };
        ASSERT_TRUE(shows("Banner"));
        look(*e->FindByPath("Canvas/Home"), "home");  // and the app-open ad's close, while it is up
        CloseFullScreenAds();

        // A full-screen ad over the banner: its close control stands clear of it.
        ASSERT_TRUE(kit::StepUntil([&] { return game::GlobalController::Instance()->ShowRewardedVideo([] {}, "walk"); },
                                   [&] { e->Step(); }, kit::FramesFor(5)));
        ASSERT_TRUE(shows("Rewarded"));
        e->Step();
        ASSERT_EQ(AdRects(true).size(), 1u) << "the close control shows";
        look(*e->FindByPath("Canvas/Home"), "a full-screen ad over home");
        CloseFullScreenAds();
        e->AdvanceSeconds(1);

        const struct {
            const char* open;
            const char* dialog;
            const char* close;
        } dialogs[] = {{"Canvas/Home/Shop", "Canvas/Shop", "Canvas/Shop/Box/Close"},
                       {"Canvas/Home/Levels", "Canvas/LevelSelector", "Canvas/LevelSelector/Box/Close"},
                       {"Canvas/Home/Settings", "Canvas/Settings", "Canvas/Settings/Box/Close"}};
        for (const auto& d : dialogs) {
            press(d.open);
            e->AdvanceSeconds(2);  // its opening, and the medium rectangle that may come with it
            look(*e->FindByPath(d.dialog), d.dialog);
            press(d.close);
            e->AdvanceSeconds(1);
        }

        auto* flow = game::StageController::Instance();
        auto* beats = game::BeatController::Instance();
        ASSERT_TRUE(flow && beats);
        for (int theme = 0; theme < int(beats->listThemeBeats.size()); ++theme) {
            flow->StartGame(theme);
            e->AdvanceSeconds(1);
            // Every performer with a beat, so its mute and solo controls show.
            const auto& humans = beats->listThemeHumans.at(size_t(theme)).Humans;
            std::vector<game::BeatItem*> tiles;
            for (Object* row : beats->beatGrid->Children())
                for (Object* t : row->Children())
                    if (t->ActiveSelf()) tiles.push_back(t->GetComponent<game::BeatItem>());
            for (size_t i = 0; i < humans.size() && i < tiles.size(); ++i) {
                engine::PointerEventData drop;
                drop.CurrentRaycast = &humans[i]->GetObject();
                tiles[i]->OnPointerUp(drop);
            }
            e->AdvanceSeconds(1);
            ASSERT_TRUE(shows("Banner"));
            look(*e->FindByPath("Canvas/Stage"), "stage of theme " + std::to_string(theme));
            if (theme + 1 < int(beats->listThemeBeats.size())) {
                flow->GetBackHome();
                e->AdvanceSeconds(1.5);
            }
        }

        flow->End(true);
        auto* native = e->FindByPath("Canvas/ResultWin/NativeAd")->GetComponent<game::NativeAdsObject>();
        ASSERT_TRUE(kit::StepUntil([&] { return !native->image->Texture.empty(); }, [&] { e->Step(); }, kit::FramesFor(5)))
            << "the native ad is on the win panel";
        e->AdvanceSeconds(3);
        look(*e->FindByPath("Canvas/ResultWin"), "win panel");
    }

    // Every label with words below `root` (shown ones only, unless `all`) holds its text whole in
    // its box, as the engine's font lays it out at the label's scale on screen: no line wider or
    // lower than the box, and no word cut between two letters to make it fit (CJK text may break
    // between any two characters).
    void TextsFit(const Object& root, const std::string& where, bool all = false) {
        static engine::gfx::Font font;
        ASSERT_TRUE(font.Ok());
        std::function<void(const Object&)> visit = [&](const Object& o) {
            if (!(all ? o.ActiveInHierarchy() : Shown(o))) return;
            for (const Object* child : o.Children()) visit(*child);
            const auto* label = o.GetComponent<engine::Label>();
            const auto* rect = o.GetComponent<engine::UIRect>();
            if (!label || label->Text.empty() || !rect || !(rect->Size().y > 0)) return;
            const Rect r = RectOf(o);
            const float scale = r.h / rect->Size().y;
            const auto block = label->Layout(scale, {r.w, r.h}, font);
            const std::string what = where + ": " + o.Path() + " \"" + label->Text + "\" in " + Where(r);
            EXPECT_LE(block.width, r.w + 1) << what << " is " << block.width << " wide";
            EXPECT_LE(block.height, r.h + 1) << what << " is " << block.height << " high";
            // The lines, in order, are the text's characters; where one ends inside a word of
            // letters (not after or before a CJK character), the word was cut.
            std::string plain;
            for (const auto& run : engine::gfx::ParseRichText(label->Text, {})) plain += run.lineBreak ? std::string("\n") : run.text;
            auto letter = [](unsigned char c) { return std::isalnum(c) || c >= 0x80; };
            size_t at = 0;
            for (size_t i = 0; i + 1 < block.lines.size(); ++i) {
                const std::string line = block.lines[i].Text();
                const size_t found = line.empty() ? std::string::npos : plain.find(line, at);
                if (found == std::string::npos) continue;
                at = found + line.size();
                if (at == 0 || at >= plain.size()) continue;
                const bool cut = letter(static_cast<unsigned char>(plain[at - 1])) && letter(static_cast<unsigned char>(plain[at])) &&
                                 !HanBefore(plain, at) && !(static_cast<unsigned char>(plain[at]) >= 0xE3 && static_cast<unsigned char>(plain[at]) <= 0xE9);
                EXPECT_FALSE(cut) << what << ": a word is cut after \"" << line << "\"";
            }
        };
        visit(root);
    }
    // Whether the character ending at byte `at` of `text` is CJK (a line may break after it).
    static bool HanBefore(const std::string& text, size_t at) {
        size_t start = at;
        while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
        if (start == 0) return false;
        --start;
        const auto lead = static_cast<unsigned char>(text[start]);
        return lead >= 0xE3 && lead <= 0xE9;
    }

    void CloseFullScreenAds() {
        for (Object* ad : e->FindByPath("AdOverlay")->Children())
            if (auto* page = ad->GetComponent<engine::sdk::TestCreative>(); page && page->IsFullScreen()) page->Close();
        e->Step();
    }
    // The rectangles of what is shown, but for the stills that breathe (they move by themselves).
    std::map<std::string, Rect> Rects() const {
        std::map<std::string, Rect> out;
        e->VisitAll([&](Object& o) {
            for (const Object* up = &o; up; up = up->Parent())
                if (up->GetComponent<game::Breathing>()) return true;
            if (o.ActiveInHierarchy() && o.GetComponent<engine::UIRect>())
                if (auto r = e->ScreenRectOf(o)) out[o.Path() + "#" + std::to_string(o.SiblingIndex())] = *r;
            return true;
        });
        return out;
    }
};

TEST_F(LandscapeArrangementTest, At1600x900TilesAndPerformersAreLargeAndEveryControlIsInTheWindow) {
    const engine::Vec2 screen{1600, 900};
    Launch(screen);
    auto* arrangement = e->FindByType<game::LandscapeArrangement>();
    ASSERT_NE(arrangement, nullptr);
    EXPECT_TRUE(arrangement->Landscape());
    ControlsInside(*e->FindByPath("Canvas/Home"), screen, "home");
    for (int i = 0; Object* theme = e->FindByPath("Canvas/Home/Theme_" + std::to_string(i)); ++i)
        EXPECT_GE(RectOf(*theme).h, 200) << theme->Path();

    auto* flow = game::StageController::Instance();
    ASSERT_NE(flow, nullptr);
    flow->StartGame(2);  // the seven performers of the third theme
    e->AdvanceSeconds(1);
    auto* beats = game::BeatController::Instance();
    ASSERT_NE(beats, nullptr);
    const auto& humans = beats->listThemeHumans.at(size_t(beats->CurrentThemeIndex())).Humans;
    ASSERT_EQ(humans.size(), 7u);
    std::vector<game::BeatItem*> tiles;
    for (Object* row : beats->beatGrid->Children())
        for (Object* t : row->Children())
            if (t->ActiveSelf()) tiles.push_back(t->GetComponent<game::BeatItem>());
    ASSERT_GE(tiles.size(), humans.size());
    for (const auto* tile : tiles) {
        const Rect r = RectOf(tile->GetObject());
        EXPECT_GE(r.w, 120) << tile->GetObject().Path();
        EXPECT_GE(r.h, 120) << tile->GetObject().Path();
    }
    // Every performer with a beat, so its mute and solo controls show.
    for (size_t i = 0; i < humans.size(); ++i) {
        engine::PointerEventData d;
        d.CurrentRaycast = &humans[i]->GetObject();
        tiles[i]->OnPointerUp(d);
    }
    e->AdvanceSeconds(1);
    for (const auto& human : humans) {
        const Rect r = RectOf(human->GetObject());
        EXPECT_GE(r.h, 200) << human->GetObject().Path();
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= screen.x && r.y + r.h <= screen.y) << human->GetObject().Path();
        for (const Rect& tile : {RectOf(tiles.back()->GetObject())})
            EXPECT_TRUE(r.x + r.w <= tile.x || tile.x + tile.w <= r.x || r.y + r.h <= tile.y || tile.y + tile.h <= r.y)
                << "the grid stands beside the performers, not over them: " << human->GetObject().Path();
    }
    ControlsInside(*e->FindByPath("Canvas/Stage"), screen, "stage");

    // The loudspeakers, pulsing with the loops, keep clear of the top bar's controls, the cycle bar and
    // its verse marks, the record control and the grid through a whole pulse.
    const std::string at = "Canvas/Stage/Stage/";
    ASSERT_TRUE(e->FindByPath(at + "TopBar/Progress/Verses")->ActiveInHierarchy());
    for (int frame = 0; frame < 40; ++frame) {
        e->Step();
        for (const char* loud : {"Loudspeakers/Loud_Left", "Loudspeakers/Loud_Right"})
            for (const char* other : {"TopBar/Back", "TopBar/Win", "TopBar/Progress", "TopBar/Progress/Verses", "Record",
                                      "BeatGrid", "Toast"}) {
                const Rect a = RectOf(*e->FindByPath(at + loud)), b = RectOf(*e->FindByPath(at + other));
                ASSERT_FALSE(Overlap(a, b)) << loud << " at " << a.x << "," << a.y << " " << a.w << "x" << a.h << " and "
                                            << other << " at " << b.x << "," << b.y << " " << b.w << "x" << b.h;
            }
    }

    // The dialogs, opened one at a time over the home screen.
    flow->GetBackHome();
    e->AdvanceSeconds(1.5);
    auto* shop = e->FindByPath("Canvas/Shop")->GetComponent<game::Shop>();
    auto* levels = e->FindByPath("Canvas/LevelSelector")->GetComponent<game::LevelSelectorUI>();
    auto* settings = e->FindByPath("Canvas/Settings")->GetComponent<game::UISettings>();
    ASSERT_TRUE(shop && levels && settings);
    const struct {
        const char* path;
        std::function<void()> open, close;
    } dialogs[] = {
        {"Canvas/Shop", [&] { shop->Show(); }, [&] { shop->Hide(); }},
        {"Canvas/LevelSelector", [&] { levels->Show(); }, [&] { levels->Hide(); }},
        {"Canvas/Settings", [&] { settings->Show(); }, [&] { settings->Hide(); }},
    };
    for (const auto& d : dialogs) {
        d.open();
        e->AdvanceSeconds(0.5);
        ControlsInside(*e->FindByPath(d.path), screen, d.path);
        d.close();
        e->AdvanceSeconds(0.5);
    }
}

// In a landscape window the stage's background keeps its proportions across the window, every
// performer stands on its floor (the shipped backgrounds draw it from row 820 to its front edge at
// row 1010 of their 1920), the loudspeakers stand on it at the two ends of the row, clear of the
// performers and their controls through a pulse, and the home's skyline fills the window over the
// camera's colour.
TEST_F(LandscapeArrangementTest, InLandscapeThePerformersAndTheLoudspeakersStandOnTheFloorAndTheBackdropsFillTheWindow) {
    for (const engine::Vec2 screen : {engine::Vec2{1600, 900}, engine::Vec2{1920, 1080}, engine::Vec2{1280, 1024},
                                      engine::Vec2{2560, 1080}}) {
        SCOPED_TRACE(Name(screen));
        TearDown();
        SetUp();
        Launch(screen);
        // The skyline, in the art's proportions (1620 x 1920), covers the camera's view.
        {
            const auto* skyline = e->FindByPath("Skyline")->GetComponent<engine::SpriteRenderer>();
            const engine::CameraView view = engine::Camera::Main(*e)->View();
            const engine::Vec3 at = skyline->GetObject().WorldPosition();
            const float half = view.HalfHeightAt(at.z - view.Position.z), halfWidth = half * screen.x / screen.y;
            EXPECT_NEAR(skyline->Size.x / skyline->Size.y, 1620.0f / 1920, 0.001f);
            EXPECT_LE(at.x - skyline->Size.x / 2, view.Position.x - halfWidth + 0.001f);
            EXPECT_GE(at.x + skyline->Size.x / 2, view.Position.x + halfWidth - 0.001f);
            EXPECT_LE(at.y - skyline->Size.y / 2, view.Position.y - half + 0.001f);
            EXPECT_GE(at.y + skyline->Size.y / 2, view.Position.y + half - 0.001f);
            // Behind it the camera shows the colour of the pair picked at the start.
            const auto* gradient = skyline->GetObject().GetComponent<game::GradientBackground>();
            ASSERT_NE(gradient, nullptr);
            const engine::Color shown = engine::Camera::Main(*e)->BackgroundColor;
            EXPECT_TRUE(std::any_of(gradient->colorPairs.begin(), gradient->colorPairs.end(),
                                    [&](const game::ColorPair& p) { return p.CameraColor == shown; }));
        }
        auto* flow = game::StageController::Instance();
        auto* beats = game::BeatController::Instance();
        ASSERT_TRUE(flow && beats);
        for (int theme = 0; theme < int(beats->listThemeBeats.size()); ++theme) {
            SCOPED_TRACE("theme " + std::to_string(theme));
            flow->StartGame(theme);
            e->AdvanceSeconds(1);
            const auto& humans = beats->listThemeHumans.at(size_t(theme)).Humans;
            std::vector<game::BeatItem*> tiles;
            for (Object* row : beats->beatGrid->Children())
                for (Object* t : row->Children())
                    if (t->ActiveSelf()) tiles.push_back(t->GetComponent<game::BeatItem>());
            ASSERT_GE(tiles.size(), humans.size());
            for (size_t i = 0; i < humans.size(); ++i) {  // every performer playing, its controls shown
                engine::PointerEventData drop;
                drop.CurrentRaycast = &humans[i]->GetObject();
                tiles[i]->OnPointerUp(drop);
            }
            e->AdvanceSeconds(1);

            const Rect bg = RectOf(*e->FindByPath("Canvas/Stage/Stage/Background"));
            EXPECT_NEAR(bg.w / bg.h, 1080.0f / 1920, 0.001f) << "the background keeps its proportions";
            EXPECT_TRUE(bg.x <= 0.5f && bg.y <= 0.5f && bg.x + bg.w >= screen.x - 0.5f && bg.y + bg.h >= screen.y - 0.5f)
                << "the background covers the window: " << Where(bg);
            const float back = bg.y + bg.h * 820 / 1920, front = bg.y + bg.h * 1010 / 1920;
            float leftmost = screen.x, rightmost = 0;
            for (const auto& human : humans) {
                const Rect r = RectOf(human->GetObject());
                EXPECT_TRUE(r.y + r.h >= back && r.y + r.h <= front)
                    << human->GetObject().Path() << "'s feet at " << r.y + r.h << ", the floor from " << back << " to " << front;
                leftmost = std::min(leftmost, r.x + r.w / 2);
                rightmost = std::max(rightmost, r.x + r.w / 2);
            }
            for (int frame = 0; frame < 40; ++frame) {  // a whole pulse
                e->Step();
                for (const char* side : {"Loud_Left", "Loud_Right"}) {
                    const Rect loud = RectOf(*e->FindByPath(std::string("Canvas/Stage/Stage/Loudspeakers/") + side));
                    const float middle = loud.x + loud.w / 2, foot = loud.y + loud.h;
                    ASSERT_TRUE(side[5] == 'L' ? middle < leftmost : middle > rightmost)
                        << side << " at " << Where(loud) << " beside the row, from " << leftmost << " to " << rightmost;
                    ASSERT_TRUE(foot >= back && foot <= front + 0.5f)
                        << side << "'s foot at " << foot << ", the floor from " << back << " to " << front;
                    for (const auto& human : humans)
                        for (const Object* o : {&human->GetObject(), human->settingBar.Get()})
                            ASSERT_FALSE(Overlap(loud, RectOf(*o))) << side << " at " << Where(loud) << " on " << o->Path();
                }
            }
            flow->GetBackHome();
            e->AdvanceSeconds(1.5);
        }
    }
}

TEST_F(LandscapeArrangementTest, AWindowThatTurnsPortraitAgainShowsThePortraitLayoutAsBuilt) {
    const engine::Vec2 portrait{540, 960};
    Launch(portrait);
    auto* arrangement = e->FindByType<game::LandscapeArrangement>();
    ASSERT_NE(arrangement, nullptr);
    EXPECT_FALSE(arrangement->Landscape());
    auto* flow = game::StageController::Instance();
    flow->StartGame(2);
    e->AdvanceSeconds(1);
    const auto before = Rects();
    e->SetScreenSize({1600, 900});
    e->StepFrames(2);
    EXPECT_TRUE(arrangement->Landscape());
    EXPECT_NE(Rects(), before) << "landscape moved things";
    e->SetScreenSize(portrait);
    e->StepFrames(2);
    EXPECT_FALSE(arrangement->Landscape());
    const auto after = Rects();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [path, r] : before) {
        const auto it = after.find(path);
        ASSERT_NE(it, after.end()) << path;
        EXPECT_NEAR(it->second.x, r.x, 0.01f) << path;
        EXPECT_NEAR(it->second.y, r.y, 0.01f) << path;
        EXPECT_NEAR(it->second.w, r.w, 0.01f) << path;
        EXPECT_NEAR(it->second.h, r.h, 0.01f) << path;
    }
}

// The frame drawn around the medium-rectangle ad stands around the ad layer's MREC (bottom centre) as it
// does in portrait, where it was built: 700 x 580 around the 675 x 562.5 ad, its bottom 20 above the
// screen's, all scaled with the ad, for every window shape.
TEST_F(LandscapeArrangementTest, TheMrecFrameStandsAroundTheAdLayersMrecInEveryWindowShape) {
    auto check = [&](engine::Vec2 screen) {
        Object* ad = e->FindByPath("AdOverlay/MREC");
        Object* frame = e->FindByPath("Canvas/MRECFrame");
        ASSERT_TRUE(ad && frame && frame->ActiveInHierarchy());
        const Rect m = RectOf(*ad), f = RectOf(*frame);
        EXPECT_NEAR(m.y + m.h, screen.y, 0.5f) << "the ad stands on the bottom";
        EXPECT_NEAR(f.w, m.w * 700 / 675, 1);
        EXPECT_NEAR(f.h, m.h * 580 / 562.5f, 1);
        EXPECT_NEAR(f.x + f.w / 2, m.x + m.w / 2, 1);
        EXPECT_NEAR(f.y + f.h, screen.y - m.h * 20 / 562.5f, 1);
    };
    for (const engine::Vec2 screen : {engine::Vec2{540, 960}, engine::Vec2{1600, 900}, engine::Vec2{1440, 900},
                                      engine::Vec2{2560, 1080}, engine::Vec2{1280, 1024}}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        TearDown();
        SetUp();
        engine::sdk::ConfigureServices(engine::sdk::LoadServiceSettings(std::nullopt), std::nullopt);  // the ads as played
        Launch(screen);
        game::GlobalController::Instance()->ShowMREC(true);
        ASSERT_TRUE(kit::StepUntil([&] { return e->FindByPath("AdOverlay/MREC") != nullptr; }, [&] { e->Step(); },
                                   kit::FramesFor(5)));
        check(screen);
    }
    SCOPED_TRACE("resized from 1280x1024 to 1600x900");
    e->SetScreenSize({1600, 900});
    e->StepFrames(2);
    check({1600, 900});
    engine::sdk::ConfigureServices({}, std::nullopt);
}

// The medium-rectangle ad comes up at the bottom with the settings dialog and with the level list:
// none of their controls lies under it, in portrait or landscape (the list's cards scroll inside its
// viewport, which ends above the ad).
TEST_F(LandscapeArrangementTest, TheDialogsTheMrecComesWithKeepTheirControlsClearOfIt) {
    for (const engine::Vec2 screen : {engine::Vec2{540, 960}, engine::Vec2{1080, 2400}, engine::Vec2{1080, 1600},
                                      engine::Vec2{1600, 900}, engine::Vec2{1440, 900}, engine::Vec2{1280, 1024}}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        TearDown();
        SetUp();
        engine::sdk::ConfigureServices(engine::sdk::LoadServiceSettings(std::nullopt), std::nullopt);  // the ads as played
        Launch(screen);
        const struct {
            const char* path;
            std::function<void()> open, close;
        } dialogs[] = {
            {"Canvas/Settings", [&] { e->FindByPath("Canvas/Settings")->GetComponent<game::UISettings>()->Show(); },
             [&] { e->FindByPath("Canvas/Settings")->GetComponent<game::UISettings>()->Hide(); }},
            {"Canvas/LevelSelector", [&] { game::GameUIController::Instance()->ShowLevelSelector(); },
             [&] { game::GameUIController::Instance()->HideLevelSelector(); }},
        };
        for (const auto& d : dialogs) {
            SCOPED_TRACE(d.path);
            d.open();
            ASSERT_TRUE(kit::StepUntil([&] { return e->FindByPath("AdOverlay/MREC") != nullptr; }, [&] { e->Step(); },
                                       kit::FramesFor(5)));
            e->AdvanceSeconds(0.5);
            ClearOfAds(*e->FindByPath(d.path), screen, d.path);
            d.close();
            e->AdvanceSeconds(1);
            const Object* gone = e->FindByPath("AdOverlay/MREC");
            EXPECT_TRUE(!gone || !gone->ActiveInHierarchy()) << "the ad goes with the dialog it came with";
        }
    }
    engine::sdk::ConfigureServices({}, std::nullopt);
}

// A player's walk with the ads as played, in the window shapes of phones and desktops: home, a
// full-screen ad over the banner, the shop, the level list, the settings, every theme's stage with
// every performer playing, and the win panel with its native ad. No control or label stands on an
// ad or leaves the window.
TEST_F(LandscapeArrangementTest, OnAPlayersWalkNoControlOrLabelStandsOnAnAdOrLeavesTheWindow) {
    for (const engine::Vec2 screen : kWalkShapes) {
        SCOPED_TRACE(Name(screen));
        TearDown();
        SetUp();
        WalkEveryScreen(screen, [&](const Object& root, const std::string& where) { ClearOfAds(root, screen, where); });
    }
    engine::sdk::ConfigureServices({}, std::nullopt);
}

// Every screen of a player's walk, in every language at every window shape, and the panels the
// walk does not open (the daily bonus, the rating, the pop-ups with each of their questions, the
// failed level, the stage's key help): every label holds its text whole in its box.
TEST_F(LandscapeArrangementTest, InEveryLanguageEveryLabelHoldsItsTextInItsBox) {
    for (const char* language : {"en", "zh_CN", "ru"})
        for (const engine::Vec2 screen : kWalkShapes) {
            SCOPED_TRACE(std::string(language) + " " + Name(screen));
            TearDown();
            SetUp();
            ASSERT_EQ(engine::Texts().UseFirst({language}), language);
            WalkEveryScreen(screen, [&](const Object& root, const std::string& where) { TextsFit(root, where); });
            if (HasFatalFailure()) return;
            Object& stage = *e->FindByPath("Canvas/Stage");
            e->FindByPath("Canvas/Stage/Stage/KeyHelp")->SetActive(true);
            TextsFit(stage, "the key help");
            e->FindByPath("Canvas/Stage/Stage/KeyHelp")->SetActive(false);
            TextsFit(*e->FindByPath("Canvas/ResultFail"), "the failed level", true);
            auto* popup = e->FindByPath("Canvas/PopUp")->GetComponent<game::PopUp>();
            for (const std::string& question :
                 {engine::Tr("Leave the stage?\nThe mix stops."), engine::Tr("Quit Quiv?"),
                  engine::Fill(engine::Tr("This theme cannot be played:\n%s cannot be decoded."), {"music/pop/beat_v1.wav"})}) {
                popup->SetContent(question);
                TextsFit(*e->FindByPath("Canvas/PopUp"), "the pop-up", true);
            }
            e->FindByPath("Canvas/DailyBonus")->GetComponent<game::UIDailyBonus>()->Show();
            e->AdvanceSeconds(1);
            TextsFit(*e->FindByPath("Canvas/DailyBonus"), "the daily bonus", true);
            e->FindByPath("Canvas/RateUs")->GetComponent<game::UIRateUs>()->Show();
            e->AdvanceSeconds(1);
            TextsFit(*e->FindByPath("Canvas/RateUs"), "the rating", true);
        }
    engine::sdk::ConfigureServices({}, std::nullopt);
}

}  // namespace
