#include "game/layout/LandscapeArrangement.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "engine/ui/UIRect.h"
#include "game/ui/GameUIController.h"
#include "game/ui/ThemePages.h"

namespace game {
namespace {

using engine::Vec2;

// Canvas units of the 1920 x 1080 landscape canvas; x from the anchor, y up.
const Vec2 kLeftMiddle{0, 0.5f}, kRightMiddle{1, 0.5f}, kCentre{0.5f, 0.5f};
constexpr float kGridScale = 0.85f;  // the five-wide grid beside seven performers
constexpr float kDialogRoom = 1020;  // the height a dialog box may take

struct Place {
    const char* path;
    Vec2 anchor, pivot, at;
    float scale = 1;
    Vec2 size{};  // a new size; none: its own
};

// The themes' backgrounds (1080 x 1920, content/sprites/<theme>/background.svg) draw the stage's
// floor from row 820 back to its front edge at row 1010. In landscape a background keeps its
// proportions across the canvas's width, its floor's front edge kFloorFront below the middle.
constexpr Vec2 kBackgroundArt{1080, 1920};
constexpr float kFloorFrontRow = 1010;
constexpr float kFloorFront = -280;

// The stage: performers left, standing at the back of the floor, with the loudspeakers on the
// floor at its two sides, in front of and below the ends of the row (smaller: their pulse sets
// their scale) and the stage's controls below the floor's edge; the grid right (its four rows take
// the right side's whole height) with its toast above.
const Place kStage[] = {
    {"Stage/Stage/Themes", kLeftMiddle, kCentre, {520, -220}},
    {"Stage/Stage/Loudspeakers/Loud_Left", kLeftMiddle, {0.5f, 0}, {70, kFloorFront + 12}, 1, {98, 147}},
    {"Stage/Stage/Loudspeakers/Loud_Right", kLeftMiddle, {0.5f, 0}, {970, kFloorFront + 12}, 1, {98, 147}},
    {"Stage/Stage/BeatGrid", kRightMiddle, {1, 1}, {-40, 300}, kGridScale},
    {"Stage/Stage/Toast", kRightMiddle, kCentre, {-465, 280}},
    {"Stage/Stage/Goal", kLeftMiddle, kCentre, {520, 330}, 1, {900, 70}},
    {"Stage/Stage/ToggleUI", kLeftMiddle, kCentre, {110, -405}},
    {"Stage/Stage/Record", kLeftMiddle, kCentre, {350, -405}},
    {"Stage/Stage/Auto", kLeftMiddle, kCentre, {600, -405}},
    {"Stage/Stage/Reset", kLeftMiddle, kCentre, {800, -405}},
};

// The home screen: logo and menu controls left, coins top right, theme buttons right.
const Place kHome[] = {
    {"Home/Logo", kCentre, kCentre, {-480, 250}},
    {"Home/Coins", kCentre, kCentre, {800, 480}},
    {"Home/ComboBook", kCentre, kCentre, {-800, 480}},
    {"Home/Shop", kCentre, kCentre, {-780, -180}},
    {"Home/Levels", kCentre, kCentre, {-480, -180}},
    {"Home/Settings", kCentre, kCentre, {-180, -180}},
    {"Home/ShopLabel", kCentre, kCentre, {-780, -315}},
    {"Home/LevelsLabel", kCentre, kCentre, {-480, -315}},
    {"Home/SettingsLabel", kCentre, kCentre, {-180, -315}},
    {"Home/NoThemes", kCentre, kCentre, {480, 0}},
    {"Home/ThemePages", kCentre, kCentre, {480, -470}},
};

// The medium-rectangle ad (300 x 250 points) the ad layer puts at the bottom centre, a point being
// 2.25 units of a 1080 x 1920 portrait reference that a landscape window matches by its height;
// its frame, 700 x 580 around the 675 x 562.5 ad and 20 above the bottom, is scaled with it.
constexpr float kAdReferenceHeight = 1920;
constexpr float kMrecFrameLift = 20;

const char* const kDialogs[] = {"Shop", "DailyBonus", "LevelSelector", "Settings", "RateUs", "PopUp", "ComboBook"};

// A dialog the medium-rectangle ad comes up with: scaled and lifted so that its controls stay above
// the ad (whose top is at most 224 units above the bottom of a landscape canvas, 540 below its middle).
const struct {
    const char* name;
    float scale, lift;
} kOverAd[] = {{"Settings", 0.7f, 30}};

engine::Component* FitOf(engine::Object& o) {
    for (const auto& c : o.Components())
        if (c->TypeName() == "FitWidth") return c.get();
    return nullptr;
}

}  // namespace

void LandscapeArrangement::Follow() {
    const engine::Vec2 screen = GetEngine().ScreenSize();
    const bool wanted = IsLandscape(screen);
    if (arranged && wanted == landscape) {
        if (landscape && screen != framedScreen) FitToScreen();  // the canvas's size changed
        return;
    }
    Arrange(wanted);
}

void LandscapeArrangement::FitToScreen() {
    FitMrecFrame();
    FitBackground();
}

void LandscapeArrangement::FitBackground() {
    engine::Object* background = GetObject().Find("Stage/Stage/Background");
    engine::UIRect* r = background ? Keep(*background) : nullptr;
    if (!r) return;
    // The canvas's width in canvas units (it matches the narrower side of the reference), and art units in those.
    const Vec2 screen = GetEngine().ScreenSize();
    const float width = screen.x / std::min(screen.x / kReference.x, screen.y / kReference.y);
    const float k = width / kBackgroundArt.x;
    r->AnchorMin = r->AnchorMax = r->Pivot = kCentre;
    r->SizeDelta = kBackgroundArt * k;
    background->SetLocalPosition({0, kFloorFront + (kFloorFrontRow - kBackgroundArt.y / 2) * k, background->LocalPosition().z});
}

void LandscapeArrangement::FitMrecFrame() {
    framedScreen = GetEngine().ScreenSize();
    engine::Object* frame = GetObject().Find("MRECFrame");
    engine::UIRect* r = frame ? frame->GetComponent<engine::UIRect>() : nullptr;
    if (!r || !Keep(*frame)) return;
    // Canvas units a pixel here (the canvas matches the narrower side of the reference), over the ad layer's.
    const float canvasPerPixel = 1 / std::min(framedScreen.x / kReference.x, framedScreen.y / kReference.y);
    const float k = framedScreen.y / kAdReferenceHeight * canvasPerPixel;
    r->AnchorMin = r->AnchorMax = r->Pivot = {0.5f, 0};
    frame->SetLocalPosition({0, kMrecFrameLift * k, frame->LocalPosition().z});
    frame->SetLocalScale({k, k, 1});
}

engine::UIRect* LandscapeArrangement::Keep(engine::Object& o) {
    auto* r = o.GetComponent<engine::UIRect>();
    if (!r) return nullptr;
    const auto known = std::find_if(moved.begin(), moved.end(), [&](const auto& m) { return m.Get() == &o; });
    if (known == moved.end()) {
        const auto* fit = FitOf(o);
        moved.emplace_back(&o);
        portrait.push_back({r->AnchorMin, r->AnchorMax, r->Pivot, r->SizeDelta, o.LocalPosition(), o.LocalScale(),
                            fit ? fit->Enabled() : true});
    }
    return r;
}

void LandscapeArrangement::Arrange(bool toLandscape) {
    auto* canvas = GetObject().GetComponent<engine::Canvas>();
    if (!canvas) return;
    if (!arranged) portraitReference = canvas->ReferenceResolution;
    arranged = true;
    landscape = toLandscape;
    canvas->ReferenceResolution = landscape ? kReference : portraitReference;

    // Portrait first: every moved piece back where it was built.
    for (size_t i = 0; i < moved.size(); ++i) {
        engine::Object* o = moved[i].Get();
        if (!o) continue;
        const Portrait& p = portrait[i];
        if (auto* r = o->GetComponent<engine::UIRect>()) {
            r->AnchorMin = p.anchorMin;
            r->AnchorMax = p.anchorMax;
            r->Pivot = p.pivot;
            r->SizeDelta = p.sizeDelta;
        }
        o->SetLocalPosition(p.position);
        o->SetLocalScale(p.scale);
        if (auto* fit = FitOf(*o)) fit->SetEnabled(p.fitEnabled);
    }
    if (landscape) {
        auto place = [&](engine::Object& o, Vec2 anchor, Vec2 pivot, Vec2 at, float scale, Vec2 size) {
            engine::UIRect* r = Keep(o);
            if (!r) return;
            const bool stretched = r->AnchorMin.x != r->AnchorMax.x || r->AnchorMin.y != r->AnchorMax.y;
            r->AnchorMin = r->AnchorMax = anchor;
            r->Pivot = pivot;
            if (size != Vec2{}) r->SizeDelta = size;
            else if (stretched) r->SizeDelta = {1000, kReference.y};  // the performers: the left side, whole height
            o.SetLocalPosition({at.x, at.y, o.LocalPosition().z});
            o.SetLocalScale({scale, scale, 1});
            if (auto* fit = FitOf(o)) fit->SetEnabled(false);  // the scale here is the landscape one
        };
        engine::Object& root = GetObject();
        for (const Place* table : {static_cast<const Place*>(kStage), static_cast<const Place*>(kHome)}) {
            const size_t n = table == kStage ? std::size(kStage) : std::size(kHome);
            for (size_t i = 0; i < n; ++i)
                if (engine::Object* o = root.Find(table[i].path))
                    place(*o, table[i].anchor, table[i].pivot, table[i].at, table[i].scale, table[i].size);
        }
        // The theme buttons, one above the other on the right: the three shipped ones in their
        // places; more (a page of them when they come in pages) in the room above the page bar,
        // clear of the coins, at their own size while they fit.
        std::vector<engine::Object*> themes;
        for (int i = 0; engine::Object* o = root.Find("Home/Theme_" + std::to_string(i)); ++i) themes.push_back(o);
        const size_t count = std::min(themes.size(), size_t(ThemePages::kPerPage));
        const float room = themes.size() <= 3 ? 840.0f : 700.0f;
        const float pitch = count > 1 ? std::min(290.0f, room / float(count - 1)) : 0;
        for (size_t i = 0; i < themes.size(); ++i) {
            const float top = pitch * float(count - 1) / 2;
            float scale = std::min(1.0f, pitch > 0 ? pitch / 290 : 1);
            if (themes.size() > 3)
                if (const auto* r = themes[i]->GetComponent<engine::UIRect>(); r && r->SizeDelta.y > 0)
                    scale = std::min(1.0f, (pitch - 20) / r->SizeDelta.y);
            place(*themes[i], kCentre, kCentre, {480, top - pitch * float(ThemePages::SlotOf(int(i)))}, scale, {});
        }
        // A dialog taller than the canvas, or one the ad comes up with: its whole panel scaled about the
        // centre (the box's own scale belongs to its opening tweens), grown first so that its backdrop
        // still covers the screen.
        for (const char* name : kDialogs) {
            engine::Object* dialog = root.Find(name);
            engine::Object* box = dialog ? dialog->Find("Box") : nullptr;
            auto* r = box ? box->GetComponent<engine::UIRect>() : nullptr;
            if (!r) continue;
            float s = r->SizeDelta.y > kDialogRoom ? kDialogRoom / r->SizeDelta.y : 1, lift = 0;
            for (const auto& o : kOverAd)
                if (std::string_view(o.name) == name) s = std::min(s, o.scale), lift = o.lift;
            if (s == 1 && lift == 0) continue;
            engine::UIRect* whole = Keep(*dialog);
            if (!whole) continue;
            whole->SizeDelta = Vec2{kReference.x, kReference.x} * (2 / s);
            dialog->SetLocalScale({s, s, 1});
            dialog->SetLocalPosition({dialog->LocalPosition().x, lift, dialog->LocalPosition().z});
        }
        FitToScreen();
    }
    // The canvases match width or height for the new reference.
    if (auto* ui = GameUIController::Instance()) ui->MatchCanvases();
}

void LandscapeArrangement::ListFields(engine::FieldVisitor& f) {
    f.Value("landscape", landscape);
    f.Value("arranged", arranged);
    f.Value("portraitReference", portraitReference);
    f.Refs("moved", moved);
}

}  // namespace game
