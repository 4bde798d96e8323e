/*
 * Builds the home screen's row of controls, the panels and dialogs they open, and the result
 * panels' buttons, then hands the parts to the controllers that drive them. Small helpers make the
 * common pieces, a Build function for each panel assembles them and returns its component, and
 * BuildMenus joins the results to GameUIController and MenuFlow. A press runs a UIButton listener,
 * which tests an engine::Ref before it calls through it. List cards are given as inactive
 * templates, not built one by one here. BuildMenus finds the home screen, the stage's controls and
 * the result panels by name, so these must already stand under the canvas.
 */
#include "game/layout/MenuLayout.h"

#include "engine/core/Catalogue.h"
#include "engine/core/Log.h"
#include "engine/ui/Group.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ParticleEffect.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/SkeletonPlayer.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIRect.h"
#include "game/layout/LayoutKit.h"
#include "game/layout/StageLayout.h"
#include "game/services/AssetController.h"
#include "game/services/GlobalController.h"
#include "game/stage/BeatController.h"
#include "game/stage/KeyboardPlay.h"
#include "game/stage/LevelController.h"
#include "game/stage/StageController.h"
#include "game/widgets/CardGrid.h"
#include "game/ui/GameUIController.h"
#include "game/ui/ComboBook.h"
#include "game/ui/LevelSelectorUI.h"
#include "game/ui/MenuFlow.h"
#include "game/ui/OutfitPreview.h"
#include "game/widgets/KeyController.h"
#include "game/ui/MenuFocus.h"
#include "game/ui/PopUp.h"
#include "game/ui/Shop.h"
#include "game/widgets/UIButton.h"
#include "game/ui/UIDailyBonus.h"
#include "game/widgets/UIToast.h"
#include "game/ui/UIRateUs.h"
#include "game/ui/UISettings.h"

namespace game {
namespace {
constexpr engine::Color kInk{0.13f, 0.10f, 0.22f, 1};
constexpr engine::Color kMuted{0.42f, 0.36f, 0.52f, 1};

using Action = std::function<void()>;

// A control: a picture (or a plain button with a label) that calls `action` when tapped.
engine::Object& Control(engine::Engine& e, const std::string& name, engine::Object* parent, engine::Vec2 at,
                        engine::Vec2 size, const std::string& sprite, const kit::Words& label = {}, Action action = {},
                        float fontSize = 48) {
    // The picture and the button share one object, while the label is a child stretched over it.
    // The label is taken out of raycasts so that a press on the words lands on the control itself.
    engine::Object& o = kit::Panel(e, name, parent, at, size);
    kit::Picture(o, sprite);
    if (!label.Empty()) kit::Text(kit::Fill(e, "Label", &o), label, fontSize).RaycastTarget = false;
    // The button is added even when no action is given, so callers may rely on
    // GetComponent<UIButton>() on the returned object and add listeners later. An empty action is
    // left out, because calling an empty std::function throws.
    auto& button = o.AddComponent<UIButton>();
    if (action) button.onPress.AddListener(std::move(action));
    return o;
}

// Text that only informs: it ignores the pointer, so a caption laid over a button or a list does
// not swallow the press. The label is returned so that the caller can keep it and change the words
// later.
engine::Label& Caption(engine::Engine& e, const std::string& name, engine::Object* parent, engine::Vec2 at,
                       engine::Vec2 size, const kit::Words& text, float fontSize, engine::Color color = kInk) {
    auto& label = kit::Text(kit::Panel(e, name, parent, at, size), text, fontSize, color);
    label.RaycastTarget = false;
    return label;
}

engine::Image& Mark(engine::Engine& e, const std::string& name, engine::Object* parent, engine::Vec2 at,
                    engine::Vec2 size, const std::string& sprite) {
    // The picture lets the pointer through, as these marks sit on cards and buttons that must take
    // the press themselves. An empty sprite name is passed where the picture differs from card to
    // card.
    auto& image = kit::Picture(kit::Panel(e, name, parent, at, size), sprite);
    image.RaycastTarget = false;
    return image;
}

// A dialog: a full-screen dimmed backdrop (blocks what lies beneath) and a panel box; returns the box.
engine::Object& Dialog(engine::Engine& e, engine::Object& root, engine::Vec2 size, const kit::Words& title,
                       float titleY) {
    // The backdrop is created before the box and keeps its raycast target, while the box's own
    // picture gives its up. A tap on a bare part of the box therefore reaches the backdrop, not
    // the screen underneath.
    kit::Picture(kit::Fill(e, "Backdrop", &root), "", {0, 0, 0, 0.55f});
    engine::Object& box = kit::Panel(e, "Box", &root, {0, 0}, size);
    kit::Picture(box, "sprites/ui/panel.svg").RaycastTarget = false;
    // The title keeps 60 units clear at each side: a box 1000 wide gets a title 880 wide. An empty
    // title makes no Title object at all.
    if (!title.Empty()) Caption(e, "Title", &box, {0, titleY}, {size.x - 120, 110}, title, 72);
    return box;
}

// A scroll list inside `parent`: the area at `at`, a viewport filling it (so the
// viewport sits at the area's origin, as the snap helper expects) and content
// anchored at the viewport's top (vertical) or left (horizontal).
struct List {
    // Plain pointers to what MakeList has just created under the parent. The struct owns nothing
    // and serves only to pass the three parts on to the panel's component.
    engine::ScrollView* scroll;
    engine::Object* content;
    CardGrid* grid;
};
// The list scrolls along one axis only, and the grid must run along the same one, so both are set
// from the one flag. The cell is the pitch between cards: the daily bonus uses 820 by 200 for
// cards of 800 by 180, which leaves 20 units between neighbours.
List MakeList(engine::Engine& e, engine::Object& parent, engine::Vec2 at, engine::Vec2 size, bool horizontal,
              engine::Vec2 cell) {
    engine::Object& area = kit::Panel(e, "List", &parent, at, size);
    engine::Object& view = kit::Fill(e, "Viewport", &area);
    kit::Picture(view, "", {1, 1, 1, 0.01f});  // takes the drags between the cards
    auto& scroll = view.AddComponent<engine::ScrollView>();
    scroll.Horizontal = horizontal;
    scroll.Vertical = !horizontal;
    engine::Object& content = e.CreateObject("Content", &view);
    auto& rect = content.AddComponent<engine::UIRect>();
    if (horizontal) {
        // Anchored along the whole left edge, so the height follows the viewport and the content
        // grows to the right from its left-centre pivot. The width starts at zero, as there are no
        // cards yet.
        rect.AnchorMin = {0, 0};
        rect.AnchorMax = {0, 1};
        rect.Pivot = {0, 0.5f};
        rect.SizeDelta = {0, 0};
    } else {
        // The same idea turned by a quarter: the width follows the viewport, and the content hangs
        // from its top edge with a height that starts at zero.
        rect.AnchorMin = {0, 1};
        rect.AnchorMax = {1, 1};
        rect.Pivot = {0.5f, 1};
        rect.SizeDelta = {0, 0};
    }
    scroll.Content = &content;
    auto& grid = content.AddComponent<CardGrid>();
    grid.Horizontal = horizontal;
    grid.CellSize = cell;
    return {&scroll, &content, &grid};
}

// Makes a group invisible and deaf to input. Both are needed, because alpha alone says nothing
// about who takes the pointer. Several panels keep their root active from the start and depend on
// this state alone to stay out of the way.
void Hidden(engine::Group& g) {
    g.Alpha = 0;
    g.SetTakesInput(false);
}

engine::ParticleEffect& Confetti(engine::Engine& e, engine::Object& parent, engine::Vec2 at) {
    auto& effect = kit::Panel(e, "Confetti", &parent, at, {800, 60}).AddComponent<engine::ParticleEffect>();
    effect.EmitArea = {700, 0};
    return effect;
}

// ---------------------------------------------------------------- shop

ShopItem& BuildShopCardTemplate(engine::Engine& e, engine::Object& parent) {
    // One card serves as the pattern for the items of both tabs. It carries the parts for every
    // state an item can be in, some of them on the same spot, so whoever fills a copy must switch
    // on only those that fit its state.
    engine::Object& card = kit::Panel(e, "CardTemplate", &parent, {0, 0}, {300, 420});
    kit::Picture(card, "sprites/ui/card.svg");
    auto& item = card.AddComponent<ShopItem>();
    card.AddComponent<UIButton>();
    item.avatar = &Mark(e, "Avatar", &card, {0, 70}, {240, 240}, "");
    item.select = &Mark(e, "Selected", &card, {105, 165}, {70, 70}, "sprites/ui/check.svg").GetObject();
    auto& note = Caption(e, "UnlockAtLevel", &card, {0, -120}, {280, 160}, {}, 40, kMuted);
    note.GetObject().SetActive(false);  // shown by a card whose item waits for a level
    item.txtUnlockAtLevel = &note;
    // The purchase button has a Group of its own, so its alpha and input can be changed without
    // touching the rest of the card. The coin and the cost are its children and follow it.
    engine::Object& buy = Control(e, "Purchase", &card, {0, -140}, {240, 84}, "sprites/ui/button.svg");
    item.btnPurchase = &buy;
    item.btnPurchaseCanvasGroup = &buy.AddComponent<engine::Group>();
    Mark(e, "Coin", &buy, {-70, 4}, {56, 56}, "sprites/ui/coin.svg");
    item.txtCost = &Caption(e, "Cost", &buy, {30, 4}, {140, 70}, kit::Literal("0"), 44, engine::Color::White());
    engine::Object& video = Control(e, "WatchAds", &card, {0, -60}, {240, 72}, "sprites/ui/button.svg");
    Mark(e, "Icon", &video, {-70, 0}, {60, 60}, "sprites/ui/video.svg");
    item.btnWatchAds = &video;
    item.txtUC = &Caption(e, "Videos", &video, {30, 0}, {140, 64}, kit::Literal("1"), 40, engine::Color::White());
    // Use stands exactly where Purchase stands, at 0, -140 with the same size. The two must not be
    // shown together on one card.
    item.btnUse = &Control(e, "Use", &card, {0, -140}, {240, 84}, "sprites/ui/button.svg", kit::Bold("USE"));
    // The template stays inactive so that it is never seen itself; a copy has to be activated
    // before it shows.
    card.SetActive(false);
    return item;
}

// Builds the whole shop but no item cards. The tabs, pages, lists and the card template are stored
// in the Shop component, and the root is switched off at the very end, once everything the
// component refers to is in place.
Shop& BuildShop(engine::Engine& e, engine::Object& canvas, GameUIController& ui) {
    engine::Object& root = kit::Fill(e, "Shop", &canvas);
    auto& shop = root.AddComponent<Shop>();
    auto& group = root.AddComponent<engine::Group>();
    Hidden(group);
    shop.canvasGroup = &group;
    engine::Object& box = Dialog(e, root, {1000, 1700}, kit::Bold("Shop"), 760);
    engine::Ref<Shop> shopRef = &shop;
    Control(e, "Close", &box, {420, 760}, {110, 110}, "sprites/ui/close.svg", {}, [shopRef] { if (shopRef) shopRef->Hide(); });
    engine::Object& coins = kit::Panel(e, "Coins", &box, {-300, 640}, {300, 90});
    Mark(e, "Icon", &coins, {-90, 0}, {80, 80}, "sprites/ui/coin.svg");
    shop.txtCoin = &Caption(e, "Value", &coins, {40, 0}, {200, 90}, kit::Literal("0"), 52);

    // The preview wears what is equipped.
    engine::Object& preview = kit::Panel(e, "Manequine", &box, {0, 260}, {300, 480});
    auto& graphic = preview.AddComponent<engine::SkeletonGraphic>();
    // Scale and starting animation are set before SetDataAsset, so they are already in place when
    // the skeleton is handed over.
    graphic.Scale = 1.3f;
    graphic.StartingAnimation = "Idle";
    graphic.SetDataAsset(engine::LoadSkeleton("skeletons/voice.json"));
    preview.AddComponent<OutfitPreview>().graphic = &graphic;
    shop.manequine = &preview;

    const char* tabNames[] = {engine::TrNoop("HEADSETS"), engine::TrNoop("OUTFITS")};
    // The grids, scrolls, tab groups and tab pages are parallel lists that share the tab index: 0
    // is headsets, 1 is outfits. The first two are sized here and written by index, the others
    // grow by one in each pass, so the loop must run in order.
    shop.grids.resize(2);
    shop.scrolls.resize(2);
    for (int t = 0; t < 2; ++t) {
        // Tab 0 stands on the right at x 220 and tab 1 on the left at x -220, so the order on
        // screen is the reverse of the index. OnTabSelect receives the index, not the position.
        engine::Object& tab = Control(e, "Tab_" + std::to_string(t), &box, {t == 0 ? 220.0f : -220.0f, -40}, {400, 120},
                                      "sprites/ui/tab.svg", kit::Bold(tabNames[t]),
                                      [shopRef, t] { if (shopRef) shopRef->OnTabSelect(t); });
        shop.tabCanvasGroups.emplace_back(&tab.AddComponent<engine::Group>());
        engine::Object& page = kit::Panel(e, "Page_" + std::to_string(t), &box, {0, -430}, {920, 600});
        // The row is 920 wide and a cell 310, so just under three cards fit at once. Both pages
        // lie on the same place, which is why only one should be active at a time.
        List list = MakeList(e, page, {0, 0}, {920, 460}, true, {310, 440});
        shop.grids[size_t(t)] = list.content;
        shop.scrolls[size_t(t)] = list.scroll;
        shop.tabContents.emplace_back(&page);
    }
    // Why a video button did nothing: just above the cards, over them and the tabs; it never takes the pointer.
    engine::Object& toastObject = kit::Panel(e, "Toast", &box, {0, -150}, {760, 90});
    toastObject.AddComponent<engine::Group>();  // before the toast, which hides it when created
    kit::Picture(kit::Fill(e, "Back", &toastObject), "sprites/ui/bar_back.svg").RaycastTarget = false;
    auto& toastLabel = kit::Text(kit::Fill(e, "Label", &toastObject), {}, 38);
    toastLabel.RaycastTarget = false;
    shop.toast = &toastObject.AddComponent<UIToast>();
    shop.toast->label = &toastLabel;
    // A holder of no size for the card template, directly under the shop's root and outside the
    // lists, so the template is not counted among a grid's cards.
    engine::Object& templates = kit::Panel(e, "Templates", &root, {0, 0}, {0, 0});
    auto& card = BuildShopCardTemplate(e, templates);
    if (auto* button = card.GetObject().GetComponent<UIButton>()) button->draggableRoot = shop.scrolls[1];
    shop.shopItemPrefab = &card;
    shop.eConfetti = &Confetti(e, box, {0, 500});
    root.SetActive(false);  // closed: Show activates it, which builds the cards
    (void)ui;
    return shop;
}

// ---------------------------------------------------------------- daily bonus

UIDailyBonus& BuildDailyBonus(engine::Engine& e, engine::Object& canvas, const ItemContent& items) {
    // The root stays active here, unlike the shop's, and only the Group hides the panel. The day
    // cards are not built either: the component receives the data list, the grid and a template.
    engine::Object& root = kit::Fill(e, "DailyBonus", &canvas);
    auto& bonus = root.AddComponent<UIDailyBonus>();
    auto& group = root.AddComponent<engine::Group>();
    Hidden(group);
    bonus.canvas = &group;
    bonus.listDailyBonusItemData = items.DailyBonus;
    engine::Object& box = Dialog(e, root, {960, 1500}, kit::Bold("Daily bonus"), 650);
    bonus.content = &box;
    engine::Object& coins = kit::Panel(e, "Coins", &box, {0, 540}, {300, 90});
    Mark(e, "Icon", &coins, {-90, 0}, {80, 80}, "sprites/ui/coin.svg");
    bonus.txtCoin = &Caption(e, "Value", &coins, {40, 0}, {200, 90}, kit::Literal("0"), 52);
    // The list reaches from -390 to 470 in the box. That leaves it just below the coin counter,
    // whose lower edge is at 495, and above the claim buttons, whose upper edge is at -430.
    List list = MakeList(e, box, {0, 40}, {860, 860}, false, {820, 200});
    bonus.scroll = list.scroll;
    bonus.grid = list.content;

    // The coin icon and the avatar share one spot, as do the check and the current mark. Each pair
    // holds alternatives, so a filled card should show at most one of the two.
    engine::Object& day = kit::Panel(e, "DayTemplate", &root, {0, 0}, {800, 180});
    kit::Picture(day, "sprites/ui/card.svg").RaycastTarget = false;
    auto& card = day.AddComponent<UIDailyBonusItem>();
    card.txtDay = &Caption(e, "Day", &day, {-250, 0}, {260, 100}, {}, 52);
    card.coinIcon = &Mark(e, "CoinIcon", &day, {40, 0}, {110, 110}, "sprites/ui/coin.svg").GetObject();
    card.avatar = &Mark(e, "Avatar", &day, {40, 0}, {160, 160}, "");
    card.txtValue = &Caption(e, "Value", &day, {200, 0}, {200, 100}, kit::Literal("0"), 56);
    card.checkMark = &Mark(e, "Check", &day, {330, 0}, {90, 90}, "sprites/ui/check.svg").GetObject();
    card.currentMark = &Mark(e, "Current", &day, {330, 0}, {90, 90}, "sprites/ui/current.svg").GetObject();
    card.effectGet = &Confetti(e, day, {0, 60});
    day.SetActive(false);
    bonus.dailyBonusItemPrefab = &card;

    engine::Ref<UIDailyBonus> ref = &bonus;
    // Claim and ClaimNext lie on the same place in the box. ClaimNext starts inactive, so Claim is
    // the one that can be pressed at first, and the two have to be exchanged rather than shown
    // together.
    bonus.btnClaim = &Control(e, "Claim", &box, {0, -500}, {480, 140}, "sprites/ui/button.svg", kit::Bold("CLAIM"),
                              [ref] { if (ref) ref->Claim(); }, 60);
    engine::Object& next = Control(e, "ClaimNext", &box, {0, -500}, {560, 140}, "sprites/ui/button.svg",
                                   kit::Bold("TOMORROW'S NOW"), [ref] { if (ref) ref->WatchAdsClaimNext(); }, 48);
    Mark(e, "Video", &next, {-300, 60}, {90, 90}, "sprites/ui/video.svg");
    next.SetActive(false);
    bonus.btnClaimNext = &next;
    // The group comes first on its object: the fade-in tweens the first alpha there. The way out stands
    // on the panel's light face, in ink, clear of its dark rim.
    engine::Object& skip = kit::Panel(e, "Skip", &box, {0, -625}, {360, 80});
    auto& skipGroup = skip.AddComponent<engine::Group>();
    Hidden(skipGroup);
    // A fully transparent picture gives the skip control a surface for the pointer, since its
    // label takes no raycasts. Without it the words would be visible but could not be pressed.
    kit::Picture(skip, "", {0, 0, 0, 0});
    kit::Text(kit::Fill(e, "Label", &skip), kit::Bold("No, thanks"), 44, kInk).RaycastTarget = false;
    skip.AddComponent<UIButton>().onPress.AddListener([ref] { if (ref) ref->Hide(); });
    skip.SetActive(false);
    bonus.btnSkip = &skipGroup;
    return bonus;
}

// ---------------------------------------------------------------- level list

LevelSelectorUI& BuildLevelSelector(engine::Engine& e, engine::Object& canvas, const ItemContent& items,
                                    GameUIController& ui) {
    // As in the shop, the root is switched off once the panel is complete. Closing goes through
    // GameUIController rather than the selector itself, so the screens controller takes part in
    // it.
    engine::Object& root = kit::Fill(e, "LevelSelector", &canvas);
    auto& selector = root.AddComponent<LevelSelectorUI>();
    auto& group = root.AddComponent<engine::Group>();
    Hidden(group);
    selector.canvasGroup = &group;
    engine::Object& box = Dialog(e, root, {1000, 1760}, kit::Bold("Levels"), 780);
    selector.content = &box;
    engine::Ref<GameUIController> uiRef = &ui;
    Control(e, "Close", &box, {420, 790}, {110, 110}, "sprites/ui/close.svg", {}, [uiRef] {
        if (uiRef) uiRef->HideLevelSelector();
    });
    // The list ends above the medium-rectangle ad that comes up with the panel at the bottom, so no
    // card's control is ever under it (the panel's foot, below, holds the developers' picker only).
    List list = MakeList(e, box, {0, 165}, {900, 1070}, false, {860, 330});
    selector.scroll = list.scroll;
    selector.grid = list.content;
    // The pictures are stored in level order from index 0, while level numbers start at 1: level 3
    // has its picture at index 2.
    for (const LevelContent& level : items.Levels) selector.levelAvatars.push_back(level.Picture);

    engine::Object& card = kit::Panel(e, "LevelTemplate", &root, {0, 0}, {820, 310});
    kit::Picture(card, "sprites/ui/card.svg");
    auto& item = card.AddComponent<LevelItem>();
    item.buttonScript = &card.AddComponent<UIButton>();
    item.avatar = &Mark(e, "Avatar", &card, {-250, 0}, {270, 270}, "");
    item.txtLevel = &Caption(e, "Number", &card, {60, 0}, {300, 120}, {}, 72);
    item.currentMark = &Mark(e, "Current", &card, {300, 0}, {120, 120}, "sprites/ui/current.svg").GetObject();
    item.checkMark = &Mark(e, "Check", &card, {300, 0}, {110, 110}, "sprites/ui/check.svg").GetObject();
    // The padlock and the video button are children of one Lock object, so a single SetActive on
    // it shows or hides both. It stands at the same x as the current and check marks, so a card
    // should show only one of the three.
    engine::Object& lock = kit::Panel(e, "Lock", &card, {300, 0}, {160, 260});
    Mark(e, "Padlock", &lock, {0, 50}, {110, 110}, "sprites/ui/lock.svg");
    engine::Object& watch = Control(e, "WatchAds", &lock, {0, -70}, {150, 110}, "sprites/ui/video.svg");
    // This cannot be null, because Control gives every object it makes a UIButton.
    item.btnWatchAds = watch.GetComponent<UIButton>();
    item.lockMark = &lock;
    card.SetActive(false);
    selector.levelItemPrefab = &item;

    // The developers' level picker (it shows itself with --for-testing only).
    {
        engine::Object& widget = kit::Panel(e, "LevelWidget", &box, {0, -800}, {900, 100});
        auto& picker = widget.AddComponent<LevelSelectorWidget>();
        engine::Object& field = kit::Panel(e, "Input", &widget, {0, 0}, {220, 90});
        kit::Picture(field, "", {1, 1, 1, 0.9f});
        auto& input = field.AddComponent<engine::InputField>();
        input.ContentType = engine::InputContent::Integer;
        input.TextLabel = &Caption(e, "Text", &field, {0, 0}, {200, 90}, {}, 48);
        picker.inpLevel = &input;
        engine::Ref<LevelSelectorWidget> p = &picker;
        // The field and the three buttons all go to the same picker: typing reports the text,
        // minus and plus report a step of -1 or 1, and GO loads the level selected by then.
        input.OnValueChanged.Add([p](const std::string& t) { if (p) p->OnLevelInput(t); });
        Control(e, "Minus", &widget, {-220, 0}, {120, 90}, "sprites/ui/button.svg", kit::Literal("<b>-1</b>"), [p] { if (p) p->OnLevelAlter(-1); });
        Control(e, "Plus", &widget, {220, 0}, {120, 90}, "sprites/ui/button.svg", kit::Literal("<b>+1</b>"), [p] { if (p) p->OnLevelAlter(1); });
        Control(e, "Load", &widget, {390, 0}, {160, 90}, "sprites/ui/button.svg", kit::Bold("GO"), [p] { if (p) p->LoadSelectedLevel(); });
    }
    root.SetActive(false);
    return selector;
}

// ---------------------------------------------------------------- dialogs

UISettings& BuildSettings(engine::Engine& e, engine::Object& canvas) {
    // The root stays active and the Group hides it. The switches are built first and handed over
    // afterwards by position, so the order of the names array decides which toggle becomes music,
    // sound or vibration.
    engine::Object& root = kit::Fill(e, "Settings", &canvas);
    auto& group = root.AddComponent<engine::Group>();
    Hidden(group);
    engine::Object& box = Dialog(e, root, {900, 1000}, kit::Bold("Settings"), 380);
    // Above the medium-rectangle ad that comes up with it at the bottom, so the ad covers no control.
    box.SetLocalPosition({0, 150, box.LocalPosition().z});
    const char* names[] = {"Music", "Sound", "Vibration"};  // the objects' names
    const char* labels[] = {engine::TrNoop("Music"), engine::TrNoop("Sound"), engine::TrNoop("Vibration")};
    engine::Toggle* toggles[3] = {};
    for (int i = 0; i < 3; ++i) {
        // The rows stand 160 units apart, at 230, 70 and -90, which leaves room for the language
        // row at -250 and the OK button at -400.
        const float y = 230.0f - 160.0f * float(i);
        Caption(e, std::string(names[i]) + "Label", &box, {-170, y}, {400, 110}, kit::Bold(labels[i]), 60)
            .Alignment = engine::TextAlignment::MiddleLeft;
        // The object takes the fixed name and not the label, so its path stays the same in
        // whatever language the label is shown.
        engine::Object& o = kit::Panel(e, names[i], &box, {230, y}, {200, 100});
        auto& look = kit::Picture(o, "sprites/ui/switch_on.svg");
        auto& toggle = o.AddComponent<engine::Toggle>();
        toggle.Target = &look;
        toggle.OnSprite = "sprites/ui/switch_on.svg";
        toggle.OffSprite = "sprites/ui/switch_off.svg";
        toggles[i] = &toggle;
    }
    auto& settings = root.AddComponent<UISettings>();
    settings.tgBgm = toggles[0];
    settings.tgSound = toggles[1];
    settings.tgHaptic = toggles[2];
    settings.canvas = &group;
    engine::Ref<UISettings> ref = &settings;
    // The language: its label, and a control naming the language shown that steps to the next.
    Caption(e, "LanguageLabel", &box, {-250, -250}, {240, 110}, kit::Bold("Language"), 48).Alignment =
        engine::TextAlignment::MiddleLeft;
    engine::Object& language = Control(e, "Language", &box, {140, -250}, {500, 110}, "sprites/ui/button.svg",
                                       {}, [ref] { if (ref) ref->OnNextLanguage(); });
    // The label is made by hand instead of through Control, which does not return its label. The
    // settings component needs the pointer to write the language's name, and the text is empty
    // until it does.
    auto& languageText = kit::Text(kit::Fill(e, "Label", &language), {}, 40);
    languageText.RaycastTarget = false;
    settings.txtLanguage = &languageText;
    Control(e, "Close", &box, {0, -400}, {400, 120}, "sprites/ui/button.svg", kit::Bold("OK"), [ref] { if (ref) ref->Hide(); }, 60);
    return settings;
}

UIRateUs& BuildRateUs(engine::Engine& e, engine::Object& canvas) {
    // The stars and the close button report to UIRateUs, which receives the list of lit stars to
    // switch. Nothing is decided here about what a rating leads to.
    engine::Object& root = kit::Fill(e, "RateUs", &canvas);
    auto& rate = root.AddComponent<UIRateUs>();
    auto& group = root.AddComponent<engine::Group>();
    Hidden(group);
    rate.canvas = &group;
    engine::Object& box = Dialog(e, root, {940, 800}, kit::Bold("Rate Quiv"), 280);
    rate.content = &box;
    rate.txtSay = &Caption(e, "Say", &box, {0, 120}, {800, 160}, kit::Plain("Enjoying the mix?\nTell us with the stars."), 48);
    engine::Ref<UIRateUs> ref = &rate;
    for (int k = 1; k <= 5; ++k) {
        // The stars stand at -320, -160, 0, 160 and 320. OnStarChosen gets a number from 1 to 5,
        // while the stars list counts from 0, so star k has its lit picture at index k - 1.
        engine::Object& star = Control(e, "Star_" + std::to_string(k), &box, {-320.0f + 160.0f * float(k - 1), -100},
                                       {140, 140}, "sprites/ui/star_empty.svg", {}, [ref, k] { if (ref) ref->OnStarChosen(k); });
        // The lit star lies over the empty one and starts inactive. A rating is shown by switching
        // these on, and the control's own picture never has to change.
        engine::Object& lit = kit::Fill(e, "Lit", &star);
        kit::Picture(lit, "sprites/ui/star.svg").RaycastTarget = false;
        lit.SetActive(false);
        rate.stars.emplace_back(&lit);
    }
    Control(e, "Close", &box, {0, -290}, {360, 110}, "", kit::Bold("Not now"), [ref] { if (ref) ref->Close(false); }, 44)
        .GetComponent<engine::Image>()->Color = {0, 0, 0, 0};
    return rate;
}

ComboBook& BuildComboBook(engine::Engine& e, engine::Object& canvas, BeatController* conductor) {
    // The conductor may be null when the canvas holds no BeatController; it is stored as it comes.
    // The text starts empty and is aligned to the upper left, so lines written later run down from
    // the top.
    engine::Object& root = kit::Fill(e, "ComboBook", &canvas);
    auto& group = root.AddComponent<engine::Group>();
    Hidden(group);
    engine::Object& box = Dialog(e, root, {1000, 1500}, kit::Bold("Combos"), 640);
    auto& book = root.AddComponent<ComboBook>();
    book.canvas = &group;
    book.conductor = conductor;
    book.text = &Caption(e, "Text", &box, {0, 40}, {880, 1060}, kit::Literal(""), 38);
    book.text->Alignment = engine::TextAlignment::UpperLeft;
    engine::Ref<ComboBook> ref = &book;
    Control(e, "Close", &box, {0, -610}, {400, 130}, "sprites/ui/button.svg", kit::Bold("OK"), [ref] { if (ref) ref->Hide(); }, 60);
    return book;
}

// Here the Group sits on the box and not on the root, so the backdrop is outside it and has to be
// switched separately. The backdrop starts both transparent and inactive, so it blocks nothing
// while the pop-up is closed.
PopUp& BuildPopUp(engine::Engine& e, engine::Object& canvas) {
    engine::Object& root = kit::Fill(e, "PopUp", &canvas);
    auto& popup = root.AddComponent<PopUp>();
    engine::Object& back = kit::Fill(e, "Backdrop", &root);
    popup.bg = &kit::Picture(back, "", {0, 0, 0, 0});
    back.SetActive(false);
    engine::Object& box = kit::Panel(e, "Box", &root, {0, 0}, {860, 620});
    auto& content = box.AddComponent<engine::Group>();  // first: the alpha tweens reach the group
    Hidden(content);
    kit::Picture(box, "sprites/ui/panel.svg");
    popup.content = &content;
    popup.txtContent = &Caption(e, "Text", &box, {0, 80}, {740, 300}, {}, 48);
    engine::Ref<PopUp> ref = &popup;
    engine::Object& yes = Control(e, "Yes", &box, {-190, -190}, {320, 120}, "sprites/ui/button.svg", kit::Bold("YES"), [ref] {
        if (!ref) return;
        // The callback runs first and the pop-up is hidden after it. No only hides, so from these
        // two buttons the callback runs on a yes alone.
        ref->OnCallback();
        ref->Hide();
    }, 56);
    popup.yesButton = yes.GetComponent<UIButton>();
    Control(e, "No", &box, {190, -190}, {320, 120}, "sprites/ui/button.svg", kit::Bold("NO"), [ref] { if (ref) ref->Hide(); }, 56);
    return popup;
}

}  // namespace

// Registers one factory for each level and creates nothing yet. The key is the text StageLevel/,
// the LevelController's prefix and the number, so the entry at index 0 is reached under number 1.
// Whoever loads a level must use the same prefix and count from 1.
void RegisterLevelTemplates(engine::Engine& e, const ItemContent& items) {
    for (size_t i = 0; i < items.Levels.size(); ++i) {
        const int number = int(i + 1);
        // A copy, which the factory below then captures by value. It can run long after this
        // function has returned, so it must not refer to the loop variable or to the items
        // argument.
        const LevelContent level = items.Levels[i];
        e.RegisterTemplate(std::string("StageLevel/") + LevelController::levelPrefix + std::to_string(number),
                           [number, level](engine::Engine& en, engine::Object* parent) -> engine::Object& {
                               engine::Object& o = en.CreateObject("Level_" + std::to_string(number), parent);
                               auto& stage = o.AddComponent<StageLevel>();
                               stage.Number = number;
                               stage.Theme = level.Theme;
                               stage.Picture = level.Picture;
                               stage.Goal = level.Goal;
                               return o;
                           });
    }
}

// The sprite lists run parallel to the item lists: index i in one belongs to index i in the other.
// Clearing them first means that a second call replaces the entries instead of doubling them. Each
// entry is dereferenced, so the content must hold no null items.
void FillCatalogue(AssetController& assets, const ItemContent& items) {
    assets.ListSkinItemData = items.Skins;
    assets.ListWeaponItemData = items.Headsets;
    assets.ListSkinSprites.clear();
    assets.ListHeadsetSprites.clear();
    for (const auto& s : items.Skins) assets.ListSkinSprites.push_back(s->AvatarSprite);
    for (const auto& h : items.Headsets) assets.ListHeadsetSprites.push_back(h->AvatarSprite);
}

void BuildMenus(engine::Engine& e, engine::Object& canvas, const ItemContent& items, GameUIController& ui,
                StageController& flow) {
    // With no levels in the content the flow keeps the limit it already had, instead of getting a
    // limit of zero.
    if (!items.Levels.empty()) flow.LevelLimit = int(items.Levels.size());
    engine::Object& levelsRoot = e.CreateObject("Levels");
    levelsRoot.AddComponent<LevelController>();

    auto& menu = canvas.AddComponent<MenuFlow>();
    engine::Ref<MenuFlow> menuRef = &menu;
    engine::Object* home = canvas.Find("Home");
    // Without a home screen the function logs an error and stops. By then the level limit, the
    // Levels object and the MenuFlow exist, but no panel has been built, and the panel pointers in
    // the menu and the screens controller are left untouched.
    if (!home) {
        engine::Log::Error("game layout: no Home screen for the menu controls");
        return;
    }
    // The panels are built before any control that opens them, because the listeners further down
    // take references to the finished components.
    auto& shop = BuildShop(e, canvas, ui);
    auto& bonus = BuildDailyBonus(e, canvas, items);
    auto& levels = BuildLevelSelector(e, canvas, items, ui);
    auto& settings = BuildSettings(e, canvas);
    auto& rate = BuildRateUs(e, canvas);
    const auto conductors = canvas.GetComponentsInChildren<BeatController>(true);
    auto& book = BuildComboBook(e, canvas, conductors.empty() ? nullptr : conductors.front());
    auto& popup = BuildPopUp(e, canvas);
    ui.uiDailyBonus = &bonus;
    ui.levelSelectorUI = &levels;
    ui.rateUI = &rate;
    // The screens controller gets only the Group of the settings panel, while the menu flow gets
    // the component itself a few lines below.
    ui.settingUI = settings.canvas;
    menu.dailyBonus = &bonus;
    menu.popUp = &popup;
    menu.levelSelector = &levels;
    menu.shop = &shop;
    menu.settings = &settings;
    menu.rateUs = &rate;
    // The keys: the focus of the home screen and the panels, unless the stage's own keys are in front.
    auto& keyTable = canvas.AddComponent<KeyController>();
    auto& focus = canvas.AddComponent<MenuFocus>();
    focus.stageKeys = canvas.GetComponentInChildren<KeyboardPlay>(true);
    keyTable.focus = &focus;
    // Looked up when pressed: a copied panel must not point at this screen set's flow.
    levels.OnPlayLevel = [](int level) { if (auto* m = MenuFlow::Instance()) m->PlayLevel(level); };

    // The home screen's row of controls, under the theme buttons.
    engine::Ref<Shop> shopRef = &shop;
    engine::Ref<GameUIController> uiRef = &ui;
    engine::Ref<UISettings> settingsRef = &settings;
    // The order of this table matters twice: the index sets the place from left to right, and the
    // loop below also picks the sprite by it. An entry added or moved here needs the same change
    // there.
    const struct { const char* name; const char* label; Action action; } controls[] = {
        {"Shop", engine::TrNoop("SHOP"), [shopRef] { if (shopRef) shopRef->Show(); }},
        {"Levels", engine::TrNoop("LEVELS"), [uiRef] {
             // The current stage is set before the selector is shown, so code that runs during the
             // showing already sees LevelSelector.
             GlobalController::CurrentStage = StageScreen::LevelSelector;
             if (uiRef) uiRef->ShowLevelSelector();
         }},
        {"Settings", engine::TrNoop("SETTINGS"), [settingsRef] { if (settingsRef) settingsRef->Show(); }},
    };
    // The labels stand 20 units above the banner's band, the controls just above them.
    const float labelY = -960 + kit::kBannerBand + 20 + 28;
    for (int i = 0; i < 3; ++i) {
        // The three controls stand at x -300, 0 and 300. Each is 190 high with its centre 130
        // above the label's, so its lower edge is 35 above that centre and clears the 60 high
        // label by 5 units.
        const float x = -300.0f + 300.0f * float(i);
        Control(e, controls[i].name, home, {x, labelY + 130}, {190, 190}, std::string("sprites/ui/") + (i == 0 ? "shop" : i == 1 ? "levels" : "settings") + ".svg",
                {}, controls[i].action);
        Caption(e, std::string(controls[i].name) + "Label", home, {x, labelY}, {280, 60}, kit::Bold(controls[i].label), 40,
                engine::Color::White());
    }
    // The combo book, top left across from the coins, and from the stage's own control.
    engine::Ref<ComboBook> bookRef = &book;
    Control(e, "ComboBook", home, {-380, 880}, {260, 90}, "sprites/ui/button.svg", kit::Bold("COMBOS"),
            [bookRef] { if (bookRef) bookRef->Show(); }, 40);
    // The stage's control is optional: with no conductor, or nothing at that path, the home button
    // alone opens the book. If the object is there it must carry a UIButton, as the listener is
    // added to it directly.
    if (engine::Object* stageBook = conductors.empty() ? nullptr : conductors.front()->GetObject().Find(kStageComboBookPath))
        stageBook->GetComponent<UIButton>()->onPress.AddListener([bookRef] { if (bookRef) bookRef->Show(); });

    // The shop badge: something unlocked is not owned yet.
    engine::Object* shopButton = home->Find("Shop");
    engine::Object& badge = kit::Panel(e, "Badge", shopButton, {70, 70}, {56, 56});
    kit::Picture(badge, "", {0.9f, 0.2f, 0.3f, 1}).RaycastTarget = false;
    Caption(e, "Mark", &badge, {0, 0}, {56, 56}, kit::Literal("<b>!</b>"), 36, engine::Color::White());
    badge.SetActive(false);
    ui.shopNoti = &badge;

    // The stage's back control asks first while loops play.
    const auto stages = canvas.GetComponentsInChildren<BeatController>(true);
    engine::Object* back = stages.empty() ? nullptr : stages.front()->GetObject().Find(kStageBackPath);
    // No stage, no object at the path and an object without a UIButton all end in the same logged
    // error. The remaining setup still runs, so the result panels get their controls either way.
    if (auto* button = back ? back->GetComponent<UIButton>() : nullptr)
        button->onPress.AddListener([menuRef] { if (menuRef) menuRef->AskBackHome(); });
    else
        engine::Log::Error(std::string("game layout: no stage control ") + kStageBackPath);

    // The result panels lead on.
    if (engine::Object* win = canvas.Find("ResultWin")) {
        // Under the native ad, which stands between them and the title (Game.cpp's win panel).
        Control(e, "Next", win, {0, -190}, {480, 140}, "sprites/ui/button.svg", kit::Bold("NEXT LEVEL"),
                [menuRef] { if (menuRef) menuRef->Next(); }, 56);
        Control(e, "Home", win, {0, -360}, {360, 120}, "sprites/ui/button.svg", kit::Bold("HOME"),
                [menuRef] { if (menuRef) menuRef->Home(); }, 52);
    }
    if (engine::Object* fail = canvas.Find("ResultFail"))
        Control(e, "Home", fail, {0, -150}, {360, 120}, "sprites/ui/button.svg", kit::Bold("HOME"),
                [menuRef] { if (menuRef) menuRef->Home(); }, 52);
}

}  // namespace game
