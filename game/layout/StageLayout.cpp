#include "game/layout/StageLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Catalogue.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Resources.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Group.h"
#include "engine/ui/Image.h"
#include "engine/ui/SkeletonPlayer.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIRect.h"
#include "game/layout/LayoutKit.h"
#include "game/takes/AutoMix.h"
#include "game/stage/BeatController.h"
#include "game/stage/BeatItem.h"
#include "game/stage/ComboWatcher.h"
#include "game/stage/CycleMarks.h"
#include "game/stage/HumanItem.h"
#include "game/stage/KeyboardPlay.h"
#include "game/stage/LevelGoal.h"
#include "game/stage/SoloLook.h"
#include "game/takes/MixRecorder.h"
#include "game/characters/Breathing.h"
#include "game/characters/SpineAnimController.h"
#include "game/widgets/UIProgress.h"
#include "game/widgets/UIButton.h"
#include "game/widgets/UIToast.h"

namespace game {
namespace {

// Canvas units of the 1080 x 1920 reference layout.
constexpr float kDesignWidth = 1080;
constexpr float kTileSize = 180;
constexpr float kCell = 200;           // tile pitch in a row and row pitch in the grid
constexpr float kGridPad = 20;
constexpr float kGridBottom = kit::kBannerBand;  // its lowest row stands clear of the banner
constexpr engine::Vec2 kHumanSize{150, 245};  // the performer art's 220 x 360, scaled to fit seven abreast
constexpr float kToggleSize = 64;      // largest; a tight row of performers gets smaller ones
constexpr float kMinToggleSize = 44;
constexpr float kToggleGap = 8;        // between a performer's two toggles
constexpr float kBarClearance = 20;    // at least between neighbours' setting bars
constexpr engine::Vec2 kDropGlowSize{330, 400};  // the halo's art, round a performer of kHumanSize
constexpr float kWaitRing = 72;        // the waiting ring over a performer's head
constexpr float kBreathStep = 0.45f;   // seconds of breath between neighbours

const engine::Vec2 kCentre{0.5f, 0.5f};

engine::Object& Anchored(engine::Engine& e, const std::string& name, engine::Object* parent, engine::Vec2 anchorMin,
                         engine::Vec2 anchorMax, engine::Vec2 pivot, engine::Vec2 at, engine::Vec2 size) {
    engine::Object& o = e.CreateObject(name, parent);
    auto& r = o.AddComponent<engine::UIRect>();
    r.AnchorMin = anchorMin;
    r.AnchorMax = anchorMax;
    r.Pivot = pivot;
    r.SizeDelta = size;
    o.SetLocalPosition({at.x, at.y, 0});
    return o;
}

engine::Image& Look(engine::Object& o, const std::string& sprite, engine::Color color = engine::Color::White()) {
    auto& image = kit::Picture(o, sprite, color);
    image.RaycastTarget = false;  // only controls, tiles and performers take the pointer
    return image;
}

// Scales its object down when the canvas is narrower than the reference, so a
// row of five tiles or seven performers stays on screen; never scales up.
class FitWidth : public engine::Component {
    QUIV_COMPONENT(FitWidth)
public:
    float DesignWidth = kDesignWidth;

protected:
    void OnLateFrame() override {
        const auto* rect = GetObject().GetComponent<engine::UIRect>();
        const engine::Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
        if (!canvas) return;
        const float s = std::min(1.0f, canvas->Size().x / DesignWidth);
        GetObject().SetLocalScale({s, s, 1});
    }
};

// Lays out the live children of its object: a grid stacks its rows from the
// top down, a row puts its tiles in columns of kCell from the left.
class Arrange : public engine::Component {
    QUIV_COMPONENT(Arrange)
public:
    bool Rows = true;  // true: rows from the top; false: tiles in columns

    void Now() {
        int k = 0;
        for (engine::Object* child : GetObject().Children()) {
            if (!child->ActiveSelf() || child->IsPendingDestroy()) continue;
            if (Rows) child->SetLocalPosition({0, -kGridPad - kCell * float(k), 0});
            else child->SetLocalPosition({kCell * (float(k) - 2), 0, 0});
            ++k;
        }
    }

protected:
    void OnCreated() override { Now(); }
    void OnLateFrame() override { Now(); }
};

engine::Animator& LoudspeakerAnimator(engine::Object& o) {
    auto& anim = o.AddComponent<engine::Animator>();
    engine::AnimState idle, active;
    idle.Name = "Idle";
    idle.Duration = 0.2f;
    active.Name = "Active";
    active.Duration = 0.5f;
    active.Loop = true;
    for (const char* path : {"Loud_Left", "Loud_Right"}) {
        idle.Tracks.push_back({path, engine::AnimProperty::Scale, {{0, {1, 1, 1}}}});
        active.Tracks.push_back(
            {path, engine::AnimProperty::Scale, {{0, {1, 1, 1}}, {0.12f, {1.07f, 1.07f, 1}}, {0.5f, {1, 1, 1}}}});
    }
    anim.States = {idle, active};
    anim.DefaultState = "Idle";
    return anim;
}

engine::Toggle& TwoLookToggle(engine::Engine& e, const std::string& name, engine::Object& bar, float x, float size,
                              const std::string& on, const std::string& off) {
    engine::Object& o = kit::Panel(e, name, &bar, {x, 0}, {size, size});
    auto& look = kit::Picture(o, on);
    auto& toggle = o.AddComponent<engine::Toggle>();
    toggle.Target = &look;
    toggle.OnSprite = on;
    toggle.OffSprite = off;
    toggle.SetIsOnWithoutNotify(false);
    return toggle;
}

// The drop look: a halo wider than the performer (it shows round the drag copy
// that covers the slot) behind the lit figure, both pulsing while shown.
engine::Object& DropLook(engine::Engine& e, engine::Object& performer) {
    engine::Object& enter = kit::Fill(e, "StatusEnter", &performer);
    engine::Object& glow = kit::Panel(e, "Glow", &enter, {0, 0}, kDropGlowSize);
    Look(glow, "sprites/performer/drop_glow.svg");
    Look(kit::Fill(e, "Figure", &enter), "sprites/performer/highlight.svg");
    auto& pulse = enter.AddComponent<engine::Animator>();
    engine::AnimState state;
    state.Name = "Pulse";
    state.Duration = 0.6f;
    state.Loop = true;
    state.Tracks.push_back({"Glow", engine::AnimProperty::Scale, {{0, {1, 1, 1}}, {0.3f, {1.12f, 1.12f, 1}}, {0.6f, {1, 1, 1}}}});
    state.Tracks.push_back({"Glow", engine::AnimProperty::Alpha, {{0, {0.75f, 0, 0}}, {0.3f, {1, 0, 0}}, {0.6f, {0.75f, 0, 0}}}});
    state.Tracks.push_back({"Figure", engine::AnimProperty::Scale, {{0, {1.04f, 1.04f, 1}}, {0.3f, {1.1f, 1.1f, 1}}, {0.6f, {1.04f, 1.04f, 1}}}});
    pulse.States = {state};
    pulse.DefaultState = "Pulse";
    enter.SetActive(false);
    return enter;
}

// The toggle size for a theme's performers: as large as lets the setting bars of
// neighbours that stand level enough to meet keep kBarClearance between them.
float ToggleSizeFor(const std::vector<HumanSpot>& spots) {
    float size = kToggleSize;
    for (size_t i = 0; i < spots.size(); ++i)
        for (size_t j = i + 1; j < spots.size(); ++j) {
            if (std::abs(spots[i].Y - spots[j].Y) >= kToggleSize + kBarClearance) continue;
            const float apart = std::abs(spots[i].X - spots[j].X);
            size = std::min(size, (apart - kBarClearance - kToggleGap) / 2);
        }
    return std::max(size, kMinToggleSize);
}

HumanItem& BuildHuman(engine::Engine& e, engine::Object& decor, const HumanSpot& spot, float toggleSize, int index) {
    // Feet on the spot: the pivot is the bottom centre.
    engine::Object& o = Anchored(e, spot.Name, &decor, kCentre, kCentre, {0.5f, 0}, {spot.X, spot.Y}, kHumanSize);
    o.SetTag("Human");
    auto& human = o.AddComponent<HumanItem>();
    human.Skin = spot.Skin;
    auto& hitArea = kit::Picture(o, "", {1, 1, 1, 0});  // clear: the looks below show the performer
    human.avatar = &hitArea;

    auto look = [&](const char* name, const std::string& sprite, bool shown) -> engine::Object& {
        engine::Object& l = kit::Fill(e, name, &o);
        Look(l, sprite);
        l.SetActive(shown);
        return l;
    };
    human.statusBase = &look("StatusBase", "sprites/performer/empty.svg", true);
    human.statusEnter = &DropLook(e, o);
    human.statusIdle = &look("StatusIdle", "", false);
    human.statusInActive = &look("StatusInActive", "", false);
    // The stills breathe, each performer a little out of step with its neighbours.
    for (const auto& still : {human.statusBase, human.statusIdle, human.statusInActive})
        still->AddComponent<Breathing>().Offset = kBreathStep * float(index);

    engine::Object& animObject = kit::Fill(e, "StatusActiveAnim", &o);
    auto& graphic = animObject.AddComponent<engine::SkeletonGraphic>();
    graphic.Scale = 0.9f;
    graphic.SetAlpha(0);  // shown through its alpha only while Active
    auto& driver = animObject.AddComponent<SpineAnimController>();
    driver.isGraphic = true;
    driver.animatorGraphic = &graphic;
    human.statusActiveAnim = &animObject;
    human.spineAnim = &driver;

    // Over the head while the loop waits for its tick: a ring that is full when the tick is heard.
    engine::Object& ring = kit::Panel(e, "WaitRing", &o, {0, kHumanSize.y / 2 + kWaitRing / 2 - 6}, {kWaitRing, kWaitRing});
    Look(kit::Fill(e, "Track", &ring), "sprites/ui/wait_ring_track.svg");
    auto& fill = Look(kit::Fill(e, "Fill", &ring), "sprites/ui/wait_ring.svg");
    fill.Fill = engine::FillMethod::Radial360;
    fill.FillAmount = 0;
    ring.SetActive(false);
    human.waitRing = &ring;
    human.waitFill = &fill;

    // Under the feet, between the performers and the grid.
    const float t = toggleSize;
    engine::Object& bar = kit::Panel(e, "SettingBar", &o, {0, -t / 2 - 12 - kHumanSize.y / 2}, {2 * t + kToggleGap, t});
    bar.GetComponent<engine::UIRect>()->AnchorMin = bar.GetComponent<engine::UIRect>()->AnchorMax = kCentre;
    auto& audio = TwoLookToggle(e, "ToggleAudio", bar, -(t + kToggleGap) / 2, t, "sprites/ui/toggle_audio_on.svg",
                                "sprites/ui/toggle_audio_off.svg");
    // The solo toggle's state flips with every tap and says nothing of who is soloed: its picture follows the solo.
    auto& solo = TwoLookToggle(e, "ToggleHeadphone", bar, (t + kToggleGap) / 2, t, "", "");
    auto& soloLook = solo.GetObject().AddComponent<SoloLook>();
    soloLook.human = &human;
    soloLook.target = solo.Target;
    soloLook.LitSprite = "sprites/ui/toggle_headphone_on.svg";
    soloLook.GreySprite = "sprites/ui/toggle_headphone_off.svg";
    soloLook.Show();
    engine::Ref<HumanItem> ref = &human;
    // Through the conductor, which logs every action of the player.
    audio.OnValueChanged.Add([ref](bool) {
        if (ref && ref->conductor) ref->conductor->ToggleMute(*ref);
        else if (ref) ref->ToggleAudio();
    });
    solo.OnValueChanged.Add([ref](bool) {
        if (ref && ref->conductor) ref->conductor->ToggleSolo(*ref);
        else if (ref) ref->PlaySingle();
    });
    human.toggleAudio = &audio;
    human.toggleHeadphone = &solo;
    human.settingBar = &bar;
    bar.SetActive(false);
    return human;
}

engine::Object& BuildBeatTemplate(engine::Engine& e, engine::Object& stage, UIToast& toast) {
    engine::Object& tile = kit::Panel(e, "BeatTemplate", &stage, {0, 0}, {kTileSize, kTileSize});
    auto& item = tile.AddComponent<BeatItem>();
    // Each tick restarts the loop; a verse shorter than the period rests until the next one.
    tile.AddComponent<engine::AudioSource>().SetLoop(false);
    item.audioSource = tile.GetComponent<engine::AudioSource>();
    engine::Object& avatar = kit::Fill(e, "Avatar", &tile);
    item.avatar = &kit::Picture(avatar, "");
    engine::Object& lock = kit::Fill(e, "LockMark", &tile);
    kit::Picture(lock, "sprites/ui/lock.svg", {1, 1, 1, 0.92f});
    lock.AddComponent<UIButton>();  // the tile binds it to WatchAdsUnlockBeat
    lock.SetActive(false);
    item.LockMark = &lock;
    item.inGameUI = &stage;  // the drag copy is drawn over everything of the stage
    item.toast = &toast;
    if (engine::Resources::Exists("music/ui/drop.wav")) item.sfxDrop = engine::LoadClip("music/ui/drop.wav");
    tile.SetActive(false);
    return tile;
}

engine::Object& BuildRowTemplate(engine::Engine& e, engine::Object& stage) {
    engine::Object& row = Anchored(e, "RowTemplate", &stage, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0},
                                   {kCell * BeatController::kBeatsPerRow, kCell});
    Look(row, "", {1, 1, 1, 0.06f});
    row.AddComponent<Arrange>().Rows = false;
    row.SetActive(false);
    return row;
}

// The playhead, the turn's flash and the verse marks over the cycle bar (600 x 48).
void BuildCycleMarks(engine::Engine& e, engine::Object& progress, BeatController& conductor,
                     const BeatCatalogueData& catalogue) {
    auto& marks = progress.AddComponent<CycleMarks>();
    marks.conductor = &conductor;
    auto& flash = Look(kit::Fill(e, "Flash", &progress), "sprites/ui/cycle_flash.svg");
    flash.Color.a = 0;
    marks.flash = &flash;
    engine::Object& playhead = kit::Panel(e, "Playhead", &progress, {-marks.Width / 2, 0}, {20, 60});
    Look(playhead, "sprites/ui/cycle_marker.svg");
    playhead.SetActive(false);
    marks.playhead = &playhead;

    size_t most = 0;
    for (const ThemeBeat& theme : catalogue.listThemeBeats)
        for (const BeatItemData& beat : theme.Beats) most = std::max({most, beat.Verses.size(), beat.VersePaths.size()});
    engine::Object& verses = kit::Panel(e, "Verses", &progress, {0, -44}, {CycleMarks::kVerseSpacing * float(most), 24});
    marks.MarkOn = "sprites/ui/verse_pip_on.svg";
    marks.MarkOff = "sprites/ui/verse_pip_off.svg";
    for (size_t i = 0; i < most; ++i)
        marks.marks.emplace_back(&Look(kit::Panel(e, "Verse_" + std::to_string(i + 1), &verses, {0, 0}, {24, 24}), marks.MarkOff));
    marks.verses = &verses;
    verses.SetActive(false);
}

}  // namespace

engine::Object& BuildStage(engine::Engine& e, engine::Object& canvas, const BeatCatalogueData& catalogue) {
    engine::Object& stage = kit::Fill(e, "Stage", &canvas);
    stage.AddComponent<engine::Group>();
    auto& conductor = stage.AddComponent<BeatController>();
    conductor.listThemeBeats = catalogue.listThemeBeats;

    conductor.themeBackground = &Look(kit::Fill(e, "Background", &stage), "");
    // A combo's scene: its lights wash over the backdrop (shown while it plays), its bonus loop on a player of its own.
    engine::Object& combos = kit::Fill(e, "Combos", &stage);
    auto& watcher = combos.AddComponent<ComboWatcher>();
    watcher.conductor = &conductor;
    watcher.backdrop = conductor.themeBackground;
    watcher.lights = &Look(kit::Fill(e, "Lights", &combos), "");
    auto& bonus = combos.AddComponent<engine::AudioSource>();
    bonus.SetLoop(false);
    watcher.bonusSource = &bonus;

    // Loudspeakers in the top corners under the top bar, behind the performers.
    engine::Object& louds = kit::Fill(e, "Loudspeakers", &stage);
    for (const bool left : {true, false}) {
        const float side = left ? 0.0f : 1.0f;
        engine::Object& speaker = Anchored(e, left ? "Loud_Left" : "Loud_Right", &louds, {side, 1}, {side, 1},
                                           kCentre, {left ? 100.0f : -100.0f, -290}, {140, 210});
        conductor.loudsImage.emplace_back(&Look(speaker, ""));
    }
    conductor.loudSpeakerAnim = &LoudspeakerAnimator(louds);

    // One decor per theme, its performers sorted back (higher) to front for drawing.
    engine::Object& decors = kit::Fill(e, "Themes", &stage);
    decors.AddComponent<FitWidth>();
    for (size_t t = 0; t < catalogue.listThemeBeats.size(); ++t) {
        const std::string name = catalogue.listThemeBeats[t].Name.empty() ? std::to_string(t) : catalogue.listThemeBeats[t].Name;
        engine::Object& decor = kit::Fill(e, "Theme_" + name, &decors);
        ThemeHumanItems humans;
        if (t < catalogue.listThemeHumans.size()) {
            std::vector<const HumanSpot*> spots;
            for (const HumanSpot& spot : catalogue.listThemeHumans[t].Humans) spots.push_back(&spot);
            const float toggleSize = ToggleSizeFor(catalogue.listThemeHumans[t].Humans);
            int index = 0;
            for (const HumanSpot& spot : catalogue.listThemeHumans[t].Humans)
                humans.Humans.emplace_back(&BuildHuman(e, decor, spot, toggleSize, index++));
            std::stable_sort(spots.begin(), spots.end(), [](const HumanSpot* a, const HumanSpot* b) { return a->Y > b->Y; });
            for (size_t i = 0; i < spots.size(); ++i)
                if (engine::Object* o = decor.Find(spots[i]->Name)) o->SetSiblingIndex(int(i));
        }
        conductor.listThemeHumans.push_back(std::move(humans));
        conductor.themes.emplace_back(&decor);
        decor.SetActive(false);
    }

    // Top bar: back, the cycle bar, win.
    engine::Object& top = Anchored(e, "TopBar", &stage, {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {0, 140});
    for (const bool back : {true, false}) {
        const float side = back ? 0.0f : 1.0f;
        engine::Object& b = Anchored(e, back ? "Back" : "Win", &top, {side, 0.5f}, {side, 0.5f}, kCentre,
                                     {back ? 100.0f : -100.0f, 0}, {120, 120});
        kit::Picture(b, back ? "sprites/ui/back.svg" : "sprites/ui/win.svg");
        b.AddComponent<UIButton>();
    }
    // The level's goal, under the combo book's control and Record; the trophy is dim until it is met.
    engine::Object& goalObject = Anchored(e, "Goal", &stage, {0.5f, 1}, {0.5f, 1}, kCentre, {0, -320}, {1000, 70});
    auto& goalLabel = kit::Text(goalObject, kit::Literal(""), 36);
    goalLabel.RaycastTarget = false;
    auto& goal = stage.AddComponent<LevelGoal>();
    goal.conductor = &conductor;
    goal.combos = &watcher;
    goal.label = &goalLabel;
    if (engine::Object* win = top.Find("Win")) goal.trophy = win->GetComponent<engine::Image>();
    goalObject.SetActive(false);
    // Record, under the cycle bar: a take of the mix into the music folder, with its running time.
    engine::Object& record = Anchored(e, "Record", &stage, {0.5f, 1}, {0.5f, 1}, kCentre, {0, -230}, {220, 84});
    kit::Picture(record, "sprites/ui/button.svg");
    auto& recordLabel = kit::Text(kit::Fill(e, "Label", &record), kit::Plain("Record"), 36, {0.13f, 0.10f, 0.22f, 1});
    recordLabel.Alignment = engine::TextAlignment::MiddleCenter;
    auto& recorder = record.AddComponent<MixRecorder>();
    recorder.conductor = &conductor;
    recorder.label = &recordLabel;
    engine::Ref<MixRecorder> recorderRef = &recorder;
    record.AddComponent<UIButton>().onPress.AddListener([recorderRef] {
        if (recorderRef) recorderRef->Toggle();
    });

    // The combo book, at the left under the top bar (the menus bind it to the book).
    engine::Object& book = Anchored(e, kStageComboBookPath, &stage, {0, 1}, {0, 1}, kCentre, {140, -230}, {220, 84});
    kit::Picture(book, "sprites/ui/button.svg");
    auto& bookLabel = kit::Text(kit::Fill(e, "Label", &book), kit::Bold("Combos"), 36, {0.13f, 0.10f, 0.22f, 1});
    bookLabel.Alignment = engine::TextAlignment::MiddleCenter;
    bookLabel.RaycastTarget = false;
    book.AddComponent<UIButton>();

    engine::Object& progress = kit::Panel(e, "Progress", &top, {0, 0}, {600, 48});
    Look(kit::Fill(e, "BarBack", &progress), "sprites/ui/bar_back.svg");
    auto& fill = Look(kit::Fill(e, "BarFill", &progress), "sprites/ui/bar_fill.svg");
    fill.Fill = engine::FillMethod::Horizontal;
    fill.FillAmount = 0;
    auto& bar = progress.AddComponent<UIProgress>();
    bar.fill = &fill;
    conductor.progressBar = &bar;
    BuildCycleMarks(e, progress, conductor, catalogue);

    // The beat grid along the bottom, tall enough for the largest theme.
    size_t mostBeats = 1;
    for (const ThemeBeat& theme : catalogue.listThemeBeats) mostBeats = std::max(mostBeats, theme.Beats.size());
    const float rows = float((mostBeats + BeatController::kBeatsPerRow - 1) / BeatController::kBeatsPerRow);
    const float gridHeight = rows * kCell + 2 * kGridPad;
    engine::Object& grid = Anchored(e, "BeatGrid", &stage, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, kGridBottom},
                                    {kCell * BeatController::kBeatsPerRow, gridHeight});
    grid.AddComponent<Arrange>().Rows = true;
    grid.AddComponent<FitWidth>();
    conductor.beatGrid = &grid;

    // Reset just above the grid, on the right.
    conductor.btnResetSprites = {"sprites/ui/reset.svg", "sprites/ui/reset_idle.svg"};
    engine::Object& reset = Anchored(e, "Reset", &stage, {1, 0}, {1, 0}, kCentre,
                                     {-100, kGridBottom + gridHeight + 70}, {120, 120});
    auto& resetImage = kit::Picture(reset, conductor.btnResetSprites[1]);
    resetImage.RaycastTarget = false;  // idle until a beat plays
    // Across from it, the developer's UI switch (the screens controller shows it with --for-testing).
    engine::Object& toggleUI = Anchored(e, "ToggleUI", &stage, {0, 0}, {0, 0}, kCentre,
                                        {100, kGridBottom + gridHeight + 70}, {120, 120});
    kit::Picture(toggleUI, "sprites/ui/button.svg");
    kit::Text(kit::Fill(e, "Label", &toggleUI), kit::Literal("<b>UI</b>"), 44, {0.13f, 0.10f, 0.22f, 1});
    toggleUI.AddComponent<UIButton>();
    toggleUI.SetActive(false);

    engine::Ref<BeatController> conductorRef = &conductor;
    reset.AddComponent<UIButton>().onPress.AddListener([conductorRef] {
        if (conductorRef) conductorRef->ResetAll();
    });
    conductor.btnReset = &resetImage;

    // Auto, left of Reset: lit, with its lamp on, while it mixes by itself.
    engine::Object& autoControl = Anchored(e, kStageAutoPath, &stage, {1, 0}, {1, 0}, kCentre,
                                           {-270, kGridBottom + gridHeight + 70}, {180, 120});
    auto& autoLook = kit::Picture(autoControl, "sprites/ui/button.svg");
    kit::Text(kit::Fill(e, "Label", &autoControl), kit::Bold("Auto"), 44, {0.13f, 0.10f, 0.22f, 1});
    engine::Object& lamp = kit::Panel(e, "Lamp", &autoControl, {68, 38}, {22, 22});
    Look(lamp, "", {0.2f, 0.85f, 0.35f, 1});
    auto& autoMix = autoControl.AddComponent<AutoMix>();
    autoMix.conductor = &conductor;
    autoMix.combos = &watcher;
    autoMix.look = &autoLook;
    autoMix.lamp = &lamp;
    lamp.SetActive(false);
    engine::Ref<AutoMix> autoRef = &autoMix;
    autoControl.AddComponent<UIButton>().onPress.AddListener([autoRef] {
        if (autoRef) autoRef->Toggle();
    });

    // What a locked tile needs, across the top edge of the grid (clear of the controls above
    // it); it never takes the pointer.
    engine::Object& toastObject = Anchored(e, "Toast", &stage, {0.5f, 0}, {0.5f, 0}, kCentre,
                                           {0, kGridBottom + gridHeight - 20}, {700, 96});
    toastObject.AddComponent<engine::Group>();  // before the toast, which hides it when created
    Look(kit::Fill(e, "Back", &toastObject), "sprites/ui/bar_back.svg");  // a dark rounded pill
    auto& toastLabel = kit::Text(kit::Fill(e, "Label", &toastObject), {}, 38);
    toastLabel.RaycastTarget = false;
    auto& toast = toastObject.AddComponent<UIToast>();
    toast.label = &toastLabel;
    watcher.toast = &toast;

    // Keys: the focus reaches the stage's controls after the tiles; F1 shows what each key does.
    auto& keys = stage.AddComponent<KeyboardPlay>();
    keys.conductor = &conductor;
    keys.autoControl = &autoMix.GetObject();
    for (const char* path : {"TopBar/Back", "TopBar/Win", "Record", kStageComboBookPath, kStageResetPath, kStageAutoPath})
        if (engine::Object* o = stage.Find(path)) keys.controls.emplace_back(o->GetComponent<UIButton>());
    engine::Object& help = kit::Panel(e, "KeyHelp", &stage, {0, 120}, {1000, 560});
    Look(help, "", {0.08f, 0.06f, 0.14f, 0.9f});
    auto& helpText = kit::Text(kit::Panel(e, "Text", &help, {0, 0}, {940, 520}),
                               kit::Literal("<b>" + engine::Tr("Keys") + "</b>\n" + KeyboardPlay::HelpText() + "\n" +
                                            engine::Tr("Escape: back")), 30);
    helpText.Alignment = engine::TextAlignment::MiddleLeft;
    helpText.RaycastTarget = false;
    help.SetActive(false);
    keys.help = &help;

    conductor.rowPref = &BuildRowTemplate(e, stage);
    conductor.beatItemPrefab = &BuildBeatTemplate(e, stage, toast);
    return stage;
}

}  // namespace game
