#include "game/layout/Game.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/sdk/Attribution.h"
#include "engine/sdk/ServiceSettings.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Group.h"
#include "engine/ui/ParticleEffect.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/UIRect.h"
#include "game/ads/AnalyticsController.h"
#include "game/ads/GoogleAdsController.h"
#include "game/ads/MAXAdsController.h"
#include "game/ads/NativeAdsObject.h"
#include "game/layout/ItemContent.h"
#include "game/layout/LandscapeArrangement.h"
#include "game/layout/LayoutKit.h"
#include "game/layout/MenuLayout.h"
#include "game/layout/Sandbox.h"
#include "game/layout/StageLayout.h"
#include "game/scenery/GradientBackground.h"
#include "game/stage/BeatController.h"
#include "game/takes/MixRecorder.h"
#include "game/takes/MixReplay.h"
#include "game/scenery/TransformFollow.h"
#include "game/scenery/ScrollingBg.h"
#include "game/services/AssetController.h"
#include "game/services/DataController.h"
#include "game/services/DontDestroyController.h"
#include "game/services/ObjectPoolManager.h"
#include "game/services/ParticleRecycler.h"
#include "game/services/GlobalController.h"
#include "game/services/LeaderboardController.h"
#include "game/services/SoundController.h"
#include "game/ui/SplashController.h"
#include "game/scenery/CameraController.h"
#include "game/content/CatalogueLoader.h"
#include "game/content/ContentPacks.h"
#include "game/stage/StageController.h"
#include "game/ui/StorageNotice.h"
#include "game/widgets/UIProgress.h"
#include "game/ui/GameUIController.h"
#include "game/widgets/UIButton.h"
#include "game/ui/ThemePages.h"

namespace game {
namespace {
constexpr engine::Color kInk{0.13f, 0.10f, 0.22f, 1};
constexpr uint32_t kThemeFaces = 6;  // sprites/ui/theme_pack_<k>.svg, drawn by tools/art/ui.py (PACK_LOOKS)
constexpr std::string_view kConfettiTemplate = "effects/Confetti";

// The win's confetti: a burst from a strip across the top, removed by its recycler once the last
// particle has landed (the burst's 2 s and the longest life, 2.5 s).
engine::Object& BuildConfetti(engine::Engine& e, engine::Object* parent) {
    engine::Object& o = kit::Panel(e, "Confetti", parent, {0, 700}, {1000, 100});
    auto& effect = o.AddComponent<engine::ParticleEffect>();
    auto& recycler = o.AddComponent<ParticleRecycler>();
    recycler.e = &effect;
    recycler.duration = effect.Duration + effect.Lifetime.y;
    return o;
}

std::string UnitOf(const std::map<std::string, std::string>& units, const char* format) {
    auto it = units.find(format);
    return it == units.end() ? std::string() : it->second;
}

// The ad and telemetry controllers, with the keys and ad units of the service settings.
void BuildAdServices(engine::Object& root) {
    const auto& services = engine::sdk::CurrentServiceSettings();
    auto& max = root.AddComponent<MAXAdsController>();
    const auto& m = services.mediation.adUnits;
    max.sdkKey = services.mediation.sdkKey;
    max.adUnitIdBanner = UnitOf(m, "banner");
    max.adUnitIdInter = UnitOf(m, "interstitial");
    max.adUnitIdReward = UnitOf(m, "rewarded");
    max.adUnitIdMREC = UnitOf(m, "mrec");
    max.adUnitIdAOA = UnitOf(m, "appOpen");
    root.AddComponent<AnalyticsController>();
    root.AddComponent<AppsflyerController>();
    auto& attribution = root.AddComponent<engine::sdk::AttributionObject>();
    attribution.devKey = services.attribution.devKey;
    attribution.appId = services.attribution.appId;
    auto& direct = root.AddComponent<GoogleAdsController>();
    const auto& d = services.direct.adUnits;
    direct.app_id = services.direct.appId;
    direct.aoa_unit_id = UnitOf(d, "appOpen");
    direct.collap_ad_unit_id = UnitOf(d, "collapsibleBanner");
    direct.inter_unit_id = UnitOf(d, "interstitial");
    direct.native_unit_id = UnitOf(d, "native");
}

// A native ad view: its background, the picture inside it, the AdChoices mark and a cover for no ad.
NativeAdsObject& BuildNativeAdView(engine::Engine& e, engine::Object* parent, engine::Vec2 at, engine::Vec2 size) {
    engine::Object& panel = kit::Panel(e, "NativeAd", parent, at, size);
    auto& view = panel.AddComponent<NativeAdsObject>();
    view.bg = &kit::Picture(panel, "", {1, 1, 1, 0.18f});
    view.bg->RaycastTarget = false;
    view.fitBg = Dimension::Both;
    view.keepBgSize = true;
    engine::Object& picture = kit::Panel(e, "Picture", &panel, {0, 0}, {size.x - 20, size.y - 20});
    view.image = &picture.AddComponent<engine::RawImage>();
    engine::Object& mark = kit::Panel(e, "AdChoices", &panel, {size.x / 2 - 30, size.y / 2 - 30}, {40, 40});
    view.adchoice = &kit::Picture(mark, "sprites/ads/adchoices.svg");
    engine::Object& cover = kit::Fill(e, "NoAd", &panel);
    kit::Picture(cover, "", {1, 1, 1, 0.10f}).RaycastTarget = false;
    view.noAdCover = &cover;
    view.noAdCover->SetActive(true);
    return view;
}

// The services that the splash needs and that live on into "Game".
void BuildServices(engine::Engine& e, const LaunchOptions& options, const ItemContent& items) {
    engine::Object& root = e.CreateObject("Services");
    root.AddComponent<DontDestroyController>();
    FillCatalogue(root.AddComponent<AssetController>(), items);
    root.AddComponent<DataController>();
    root.AddComponent<GlobalController>().ForTesting = options.forTesting;
    root.AddComponent<LeaderboardController>();
    BuildAdServices(root);
    engine::Object& soundObject = e.CreateObject("Sound", &root);
    auto& sound = soundObject.AddComponent<SoundController>();
    SourceRef* effects[] = {&sound.efxSource1, &sound.efxSource2, &sound.efxSource3, &sound.efxSource4, &sound.efxSource5,
                            &sound.efxSource6, &sound.efxSource7, &sound.efxSource8, &sound.efxSource9};
    for (int i = 0; i < 9; ++i)
        *effects[i] = &e.CreateObject("Effect_" + std::to_string(i + 1), &soundObject).AddComponent<engine::AudioSource>();
    SourceRef* exclusive[] = {&sound.ExclusiveSource, &sound.ExclusiveSource1, &sound.ExclusiveSource2,
                              &sound.ExclusiveSource3, &sound.ExclusiveSource4};
    for (int i = 0; i < 5; ++i)
        *exclusive[i] = &e.CreateObject("Exclusive_" + std::to_string(i), &soundObject).AddComponent<engine::AudioSource>();
    sound.musicSource = &e.CreateObject("Music", &soundObject).AddComponent<engine::AudioSource>();
    if (engine::Resources::Exists("music/ui/click.wav")) sound.SfxButton = engine::LoadClip("music/ui/click.wav");
}

void BuildSplash(engine::Engine& e, const LaunchOptions& options, const ItemContent& items) {
    // A second open of the splash builds the services again; their marker removes the copy.
    BuildServices(e, options, items);
    engine::Object& canvas = kit::CanvasWithCamera(e, "SplashCanvas");
    kit::Picture(kit::Fill(e, "Background", &canvas), "sprites/ui/cover.svg");
    kit::Picture(kit::Panel(e, "Logo", &canvas, {0, 250}, {800, 400}), "sprites/ui/logo.svg");
    engine::Object& bar = kit::Panel(e, "LoadingBar", &canvas, {0, -550}, {800, 60});
    kit::Picture(bar, "sprites/ui/bar_back.svg");
    auto& fill = kit::Picture(kit::Fill(e, "Fill", &bar), "sprites/ui/bar_fill.svg");
    fill.Fill = engine::FillMethod::Horizontal;
    fill.FillAmount = 0;
    auto& progress = bar.AddComponent<UIProgress>();
    progress.fill = &fill;
    auto& text = kit::Text(kit::Panel(e, "LoadingText", &canvas, {0, -650}, {800, 100}), kit::Plain(SplashController::kLoadingTexts[0]), 48);
    auto& splash = canvas.AddComponent<SplashController>();
    splash.loadingBar = &progress;
    splash.loadTxt = &text;
    splash.canvasScalers = {canvas.GetComponent<engine::Canvas>()};
}

// The catalogue is read (lengths and skeletons, no samples) while the splash runs, on the loading
// worker, which reports how many themes it has read to the splash's bar.
struct CatalogueSlot {
    std::mutex mutex;
    std::shared_ptr<const BeatCatalogueData> catalogue;
};
std::weak_ptr<CatalogueSlot> currentSlot;

// The built-in themes, then those of the content packs.
BeatCatalogueData ReadGameCatalogue(const std::function<void(float)>& progress = {}) {
    BeatCatalogueData catalogue = LoadCatalogue("catalogue.json", CatalogueCheck::Lengths, progress);
    AddPacks(catalogue);
    return catalogue;
}

// Keeps the home's skyline over the camera's whole view, in the art's own proportions, its foot on the
// view's foot: a 9:16 view shows the art's middle, a wider one (a landscape window) the art made larger.
class SkylineCover : public engine::Component {
    QUIV_COMPONENT(SkylineCover)
public:
    static constexpr engine::Vec2 kArt{1620, 1920};
    engine::Ref<engine::SpriteRenderer> sprite;
    engine::Ref<engine::Camera> camera;

    void ListFields(engine::FieldVisitor& f) override {
        f.Ref("sprite", sprite);
        f.Ref("camera", camera);
    }

protected:
    void OnLateFrame() override {
        engine::SpriteRenderer* s = sprite.Get();
        const engine::Camera* c = camera.Get();
        if (!s || !c) return;
        const engine::CameraView view = c->View();
        const engine::Vec3 at = GetObject().LocalPosition();
        const float half = view.HalfHeightAt(at.z - view.Position.z);
        if (!(half > 0) || view.Screen.y <= 0) return;
        const float width = std::max(2 * half * kArt.x / kArt.y, 2 * half * view.Screen.x / view.Screen.y);
        s->Size = {width, width * kArt.y / kArt.x};
        GetObject().SetLocalPosition({view.Position.x, view.Position.y - half + s->Size.y / 2, at.z});
    }
};

// The home's backdrop: the camera's colour and a tinted skyline in the world behind the canvas
// (one colour pair picked at each start), under faint notes that scroll sideways without end.
void BuildHomeBackdrop(engine::Engine& e, engine::Object& home, engine::Camera& camera) {
    engine::Object& backdrop = kit::Fill(e, "Backdrop", &home);
    auto& pattern = backdrop.AddComponent<engine::RawImage>();
    pattern.Texture = "sprites/ui/home_pattern.svg";
    pattern.Repeat = true;
    pattern.RaycastTarget = false;
    auto& scroll = backdrop.AddComponent<ScrollingBg>();
    scroll.bg = &pattern;
    scroll.texLength = 1080;
    scroll.SetSpeedByTime(90);

    engine::Object& skyline = e.CreateObject("Skyline");
    auto& sprite = skyline.AddComponent<engine::SpriteRenderer>();
    sprite.Sprite = "sprites/ui/skyline.svg";
    const float height = 2 * GlobalController::StageCameraSize;
    sprite.Size = {height * SkylineCover::kArt.x / SkylineCover::kArt.y, height};  // until SkylineCover fits it
    sprite.SortingOrder = -100;                                                   // behind any world piece
    auto& cover = skyline.AddComponent<SkylineCover>();
    cover.sprite = &sprite;
    cover.camera = &camera;  // named: the screen set being built is not searched yet
    auto& gradient = skyline.AddComponent<GradientBackground>();
    gradient.bgCamera = &camera;
    gradient.skyline = &sprite;
    auto rgb = [](int hex) { return engine::Color{float(hex >> 16) / 255, float((hex >> 8) & 255) / 255, float(hex & 255) / 255, 1}; };
    gradient.colorPairs = {{rgb(0x2a1450), rgb(0xff7f32)},   // dusk: purple to orange
                           {rgb(0x0f1c4d), rgb(0x21c7c7)},   // night: navy to teal
                           {rgb(0x3a0f3f), rgb(0xff4f8b)},   // plum to pink
                           {rgb(0x12322b), rgb(0x9ddf4f)}};  // forest to lime
}

// Where a theme's button art is looked for: sprites/ui/theme_<name>.svg of the content, or of its pack's folder.
std::string ThemeButtonArt(const ThemeBeat& theme) {
    const std::string art = "sprites/ui/theme_" + theme.Name + ".svg";
    const std::string pack = engine::Resources::PackOf(theme.Background);
    return pack.empty() ? art : "packs/" + pack + "/" + art;
}

// The shipped buttons' look for a theme that brings no art (`scale`: the button's height over the art's):
// one of the faces drawn for it, chosen by its name so it keeps its colours from run to run, with the
// theme's first tile in the badge and its title, in capitals, between the badge and the play mark.
void GeneratedThemeButton(engine::Engine& e, engine::Object& button, const ThemeBeat& theme, float scale) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : theme.Name) hash = (hash ^ c) * 16777619u;
    kit::Picture(button, "sprites/ui/theme_pack_" + std::to_string(hash % kThemeFaces) + ".svg");
    // Places on the 900 x 260 art, from its centre (450, 130), y up.
    auto at = [scale](float x, float y) { return engine::Vec2{(x - 450) * scale, (130 - y) * scale}; };
    if (!theme.Beats.empty() && !theme.Beats.front().IconOn.empty())
        kit::Picture(kit::Panel(e, "Badge", &button, at(136, 120), engine::Vec2{128, 128} * scale), theme.Beats.front().IconOn)
            .RaycastTarget = false;
    std::string title = theme.Title.empty() ? theme.Name : theme.Title;
    for (char& c : title)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');  // ASCII only: UTF-8 bytes stay as they are
    // As large as the shipped titles while it fits the 540 units between the badge and the play mark.
    const float size = std::min(96.0f, 540.0f / (0.62f * float(std::max<size_t>(title.size(), 1)))) * scale;
    const engine::Vec2 area = engine::Vec2{540, 160} * scale;
    kit::Text(kit::Panel(e, "TitleShadow", &button, at(470, 128), area), kit::Literal("<b>" + title + "</b>"), size, {0, 0, 0, 0.3f})
        .RaycastTarget = false;
    kit::Text(kit::Panel(e, "Title", &button, at(470, 122), area), kit::Literal("<b>" + title + "</b>"), size).RaycastTarget = false;
}

void BuildHome(engine::Engine& e, engine::Object& canvas, engine::Camera& camera, const BeatCatalogueData& catalogue, GameUIController& ui,
               StageController& flow) {
    engine::Object& home = kit::Fill(e, "Home", &canvas);
    ui.startUI = &home.AddComponent<engine::Group>();
    BuildHomeBackdrop(e, home, camera);
    kit::Picture(kit::Panel(e, "Logo", &home, {0, 640}, {700, 350}), "sprites/ui/logo.svg");
    engine::Object& coins = kit::Panel(e, "Coins", &home, {330, 880}, {300, 90});
    kit::Picture(kit::Panel(e, "Icon", &coins, {-100, 0}, {80, 80}), "sprites/ui/coin.svg");
    ui.txtCoin = &kit::Text(kit::Panel(e, "Value", &coins, {40, 0}, {200, 90}), kit::Literal("0"), 52);
    engine::Ref<StageController> flowRef = &flow;
    const auto& themes = catalogue.listThemeBeats;
    // Three themes in the shipped places; more (content packs) share the same room above the menu row,
    // and more than a page holds come a page at a time, with a bar to turn the pages below them.
    constexpr engine::Vec2 kThemeArt{900, 260};
    const bool paged = themes.size() > size_t(ThemePages::kPerPage);
    const size_t shown = paged ? size_t(ThemePages::kPerPage) : themes.size();
    const float step = themes.size() <= 3 ? 300.0f : (paged ? 720.0f : 820.0f) / float(shown);
    const float top = themes.size() <= 3 ? 200.0f : 330.0f - step / 2;
    auto& pages = home.AddComponent<ThemePages>();
    for (size_t i = 0; i < themes.size(); ++i) {
        const float y = top - step * float(ThemePages::SlotOf(int(i)));
        const float height = std::max(step - 40, 0.8f * step);
        engine::Object& button = kit::Panel(e, "Theme_" + std::to_string(i), &home, {0, y}, {900, height});
        // The theme's button art carries its title, kept in its proportions (drawn for the three-theme
        // button) when the buttons are lower; a pack's art stands in the same place in its folder. A
        // theme without art gets a face of the same look, its first tile in the badge and its title beside.
        if (height < kThemeArt.y) engine::EnsureRect(button).SizeDelta = {height * kThemeArt.x / kThemeArt.y, height};
        const std::string art = ThemeButtonArt(themes[i]);
        if (engine::Resources::Exists(art)) kit::Picture(button, art);
        else GeneratedThemeButton(e, button, themes[i], std::min(height, kThemeArt.y) / kThemeArt.y);
        const int index = int(i);
        button.AddComponent<UIButton>().onPress.AddListener([flowRef, index] { if (flowRef) flowRef->StartGame(index); });
        pages.themes.emplace_back(&button);
    }
    engine::Object& bar = kit::Panel(e, "ThemePages", &home, {0, -470}, {900, 90});
    engine::Ref<ThemePages> pagesRef = &pages;
    for (const bool next : {false, true}) {
        engine::Object& turn = kit::Panel(e, next ? "Next" : "Previous", &bar, {next ? 350.0f : -350.0f, 0}, {200, 90});
        kit::Picture(turn, "sprites/ui/button.svg");
        kit::Text(kit::Fill(e, "Label", &turn), next ? kit::Bold("NEXT") : kit::Bold("PREV"), 40, kInk);
        turn.AddComponent<UIButton>().onPress.AddListener([pagesRef, next] {
            if (pagesRef) next ? pagesRef->Next() : pagesRef->Previous();
        });
    }
    pages.bar = &bar;
    pages.label = &kit::Text(kit::Panel(e, "Page", &bar, {0, 0}, {460, 90}), {}, 44);
    if (themes.empty())
        kit::Text(kit::Panel(e, "NoThemes", &home, {0, 0}, {900, 300}),
                  kit::Plain("No themes could be loaded.\nSee the log for the content problems."), 44, kInk);
}

// That this run's changes will not be kept, when so: over the menus and panels, under the
// logo's top edge; it never takes the pointer.
void BuildStorageNotice(engine::Engine& e, engine::Object& canvas) {
    engine::Object& notice = kit::Panel(e, "Notice", &canvas, {0, 820}, {980, 140});
    notice.AddComponent<engine::Group>();  // before the toast, which hides it when created
    kit::Picture(kit::Fill(e, "Back", &notice), "", {0.07f, 0.05f, 0.14f, 0.92f}).RaycastTarget = false;
    auto& label = kit::Text(kit::Fill(e, "Label", &notice), {}, 40);
    label.RaycastTarget = false;
    auto& toast = notice.AddComponent<UIToast>();
    toast.label = &label;
    notice.AddComponent<StorageNotice>().toast = &toast;
}

void BuildOverlays(engine::Engine& e, engine::Object& canvas, GameUIController& ui) {
    // Results, confetti, the ad countdown and the MREC frame sit above the screens; the cover above all.
    for (bool win : {true, false}) {
        engine::Object& panel = kit::Fill(e, win ? "ResultWin" : "ResultFail", &canvas);
        auto& group = panel.AddComponent<engine::Group>();
        group.Alpha = 0;
        group.SetTakesInput(false);
        // The win panel is taller: its native ad stands between the title and the controls (MenuLayout's).
        kit::Picture(kit::Panel(e, "Panel", &panel, {0, 0}, {900, win ? 1000.0f : 700.0f}), "sprites/ui/panel.svg");
        kit::Text(kit::Panel(e, "Title", &panel, {0, win ? 370.0f : 120.0f}, {800, win ? 160.0f : 200.0f}),
                  win ? kit::Bold("Great mix!") : kit::Bold("Try again"), 80, kInk);
        (win ? ui.resultWin : ui.resultFail) = &group;
        // The win panel has room for a native ad under its title: the direct network's general slot.
        if (win) {
            NativeAdsObject& native = BuildNativeAdView(e, &panel, {0, 80}, {760, 360});
            if (auto* direct = GoogleAdsController::Instance()) direct->ParseNativeAdsObject(&native);
        }
    }
    engine::Object& resultCover = kit::Fill(e, "ResultCover", &canvas);
    resultCover.SetSiblingIndex(resultCover.SiblingIndex() - 2);  // behind the two panels
    ui.resultCover = &kit::Picture(resultCover, "", {0, 0, 0, 0.45f});
    ui.resultCover->RaycastTarget = false;
    resultCover.SetLocalScale({0, 0, 1});
    // Each win throws a fresh confetti effect here (effects/Confetti), from the pool prepared below.
    engine::Object& confetti = kit::Fill(e, "Confetti", &canvas);
    ui.victoryPrefab = std::string(kConfettiTemplate);
    ui.victoryParent = &confetti;
    canvas.AddComponent<ObjectPoolManager>().lstPool = std::vector<PoolAndInstantiate>{{0, std::string(kConfettiTemplate), &confetti}};
    engine::Object& mrec = kit::Panel(e, "MRECFrame", &canvas, {0, -650}, {700, 580});
    ui.UIMREC = &kit::Picture(mrec, "sprites/ui/panel.svg");
    mrec.SetActive(false);
    engine::Object& popup = kit::Fill(e, "PopUpAds", &canvas);
    ui.PopUpAds = &kit::Picture(popup, "", {0, 0, 0, 0});
    ui.PopUpAdsTxt = &kit::Text(kit::Fill(e, "Text", &popup), {}, 64);
    popup.SetActive(false);
    engine::Object& cover = kit::Fill(e, "Cover", &canvas);
    ui.cover = &kit::Picture(cover, "sprites/ui/cover.svg");
}

void BuildGame(engine::Engine& e, const std::shared_ptr<CatalogueSlot>& slot, const ItemContent& items, const LaunchOptions& options) {
    std::shared_ptr<const BeatCatalogueData> catalogue;
    {
        std::lock_guard lock(slot->mutex);
        catalogue = slot->catalogue;
    }
    if (!catalogue) {
        catalogue = std::make_shared<BeatCatalogueData>(ReadGameCatalogue());
        std::lock_guard lock(slot->mutex);
        slot->catalogue = catalogue;
    }

    engine::Object& rig = e.CreateObject("CameraRig");
    auto& cameraRig = rig.AddComponent<CameraController>();
    engine::Object& cameraObject = e.CreateObject("Main Camera", &rig);
    cameraObject.SetTag("MainCamera");
    cameraObject.SetLocalPosition({0, 0, -10});
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.OrthographicSize = GlobalController::StageCameraSize;
    cameraRig.GameCamera = &camera;
    cameraRig.UICamera = &camera;
    cameraRig.minOrthoSize = GlobalController::StageCameraSize;
    // The rig follows what FollowTarget names (nothing yet) across the stage plane.
    auto& follow = rig.AddComponent<TransformFollow>();
    follow.FollowAxis = Vector3Axis::XY;
    cameraRig.followScript = &follow;

    engine::Object& canvas = e.CreateObject("Canvas");
    auto& canvasScaler = canvas.AddComponent<engine::Canvas>();
    auto& flow = canvas.AddComponent<StageController>();
    if (engine::Resources::Exists("music/ui/win.wav")) flow.sfxWin = engine::LoadClip("music/ui/win.wav");
    if (engine::Resources::Exists("music/home/home.wav")) flow.homeMusic = engine::LoadClip("music/home/home.wav");
    auto& ui = canvas.AddComponent<GameUIController>();
    ui.canvasScalers = {&canvasScaler};

    BuildHome(e, canvas, camera, *catalogue, ui, flow);
    engine::Object& stage = kit::Fill(e, "Stage", &canvas);
    auto& stageGroup = stage.AddComponent<engine::Group>();
    stageGroup.Alpha = 0;
    stageGroup.SetTakesInput(false);
    ui.inGameUI = &stageGroup;
    BuildStage(e, stage, *catalogue);
    if (auto* recorder = stage.GetComponentInChildren<MixRecorder>(true)) recorder->Format = options.recordFormat;
    if (!options.playMix.empty()) {
        // quiv --play: the mix's theme opens once the home screen is up, and its actions follow.
        MixFile mix;
        std::string error;
        if (!ReadMixFile(options.playMix, mix, error)) {
            engine::Log::Error("--play: " + error);
        } else if (const int theme = MixReplay::ResolveTheme(mix, *catalogue); theme < 0) {
            engine::Log::Error("--play: " + options.playMix + ": the catalogue has no theme \"" + mix.themeName + "\"");
        } else {
            std::vector<std::string> missing;
            std::vector<int> ids = MixReplay::ResolveBeats(mix, *catalogue, missing);
            for (const std::string& m : missing) engine::Log::Warning("--play: " + options.playMix + ": " + m);
            mix.themeIndex = theme;
            auto& replay = stage.AddComponent<MixReplay>();
            replay.conductor = stage.GetComponentInChildren<BeatController>(true);
            replay.PlayOnStage(std::move(mix), std::move(ids));
        }
    }
    engine::Ref<StageController> flowRef = &flow;
    auto bind = [&stage](const char* name, std::function<void()> action) {
        for (UIButton* button : stage.GetComponentsInChildren<UIButton>(true))
            if (button->GetObject().Name() == name) {
                button->onPress.AddListener(action);
                return;
            }
        engine::Log::Error(std::string("stage layout: no control named ") + name);
    };
    // "Back" is the menus' (BuildMenus): with loops playing it asks first.
    bind("Win", [flowRef] { if (flowRef) flowRef->End(true); });

    // The developer's switch for clean captures (shown with --for-testing; the S key does the same):
    // it hides the stage's controls and leaves the performers and the grid.
    for (const char* path : {"Stage/TopBar", "Stage/Reset", "Stage/Auto"}) {
        if (engine::Object* o = stage.Find(path)) ui.uiToToggles.push_back(o);
        else engine::Log::Error(std::string("stage layout: no ") + path + " for the UI switch");
    }
    engine::Ref<GameUIController> uiRef = &ui;
    bind("ToggleUI", [uiRef] { if (uiRef) uiRef->ToggleUI(); });
    ui.btnToggleUI = stage.Find("Stage/ToggleUI");
    BuildOverlays(e, canvas, ui);
    BuildMenus(e, canvas, items, ui, flow);
    BuildStorageNotice(e, canvas);
    // The menus go under the ad countdown and the cover, which stay on top of everything.
    for (const char* top : {"PopUpAds", "Cover"})
        if (engine::Object* o = canvas.Find(top)) o->SetSiblingIndex(int(canvas.Children().size()) - 1);
    canvas.AddComponent<LandscapeArrangement>();  // last: it moves what is built above
}

}  // namespace

std::shared_ptr<const BeatCatalogueData> CurrentCatalogue() {
    auto slot = currentSlot.lock();
    if (!slot) return std::make_shared<BeatCatalogueData>(ReadGameCatalogue());
    std::lock_guard lock(slot->mutex);
    if (!slot->catalogue) slot->catalogue = std::make_shared<BeatCatalogueData>(ReadGameCatalogue());
    return slot->catalogue;
}

void Register(engine::Engine& e, const LaunchOptions& options) {
    // The shop's items, the day records and the levels: read once, shared by both screen sets.
    auto items = std::make_shared<const ItemContent>(LoadItemContent());
    RegisterLevelTemplates(e, *items);
    e.RegisterScreenSet("Splash", [options, items](engine::Engine& en) { BuildSplash(en, options, *items); });
    auto slot = std::make_shared<CatalogueSlot>();
    currentSlot = slot;
    e.RegisterScreenSet("Game", [slot, items, options](engine::Engine& en) { BuildGame(en, slot, *items, options); },
                        [slot](const engine::ScreenSets::Report& report) {
                            auto catalogue = std::make_shared<const BeatCatalogueData>(
                                ReadGameCatalogue(report));
                            std::lock_guard lock(slot->mutex);
                            slot->catalogue = catalogue;
                        });
    e.RegisterScreenSet("Sandbox", BuildSandbox);
    e.RegisterTemplate(std::string(kConfettiTemplate), BuildConfetti);
}

}  // namespace game
