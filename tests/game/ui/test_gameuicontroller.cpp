// The screens controller: screen groups, the level-break cover, the ad countdown, the coin counter, the badge.
#include <gtest/gtest.h>

#include "engine/core/Catalogue.h"
#include "engine/core/PrefStore.h"
#include "engine/ui/Group.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/services/GlobalController.h"
#include "engine/core/ObjectPool.h"
#include "game/services/ObjectPoolManager.h"
#include "game/services/ParticleRecycler.h"
#include "game/ui/GameUIController.h"
#include "tests/game/services/ServicesFixture.h"

namespace {
using game::GameUIController;
using game::GlobalController;
using game::StageScreen;

// Exercises one screens controller on a handful of bare objects instead of the built menu layout.
// The setup hangs the groups, the cover and the labels on the controller and steps one frame; each
// test then calls a controller method and advances the engine's clock to points inside and just
// past its fades. The timed checks therefore depend on durations inside the controller, and
// changing a fade there can fail them. The current screen and the sound switch are static state of
// GlobalController, so tests set them or compare with the value they found.
class GameUIControllerTest : public gametest::ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        Start();
        engine::Engine& e = *services;
        engine::Object& root = e.CreateObject("UI");
        ui = &root.AddComponent<GameUIController>();
        ui->startUI = &e.CreateObject("Home", &root).AddComponent<engine::Group>();
        ui->inGameUI = &e.CreateObject("Stage", &root).AddComponent<engine::Group>();
        ui->cover = &e.CreateObject("Cover", &root).AddComponent<engine::Image>();
        ui->txtCoin = &e.CreateObject("Coin", &root).AddComponent<engine::Label>();
        engine::Object& popup = e.CreateObject("PopUp", &root);
        ui->PopUpAds = &popup.AddComponent<engine::Image>();
        ui->PopUpAdsTxt = &e.CreateObject("Text", &root).AddComponent<engine::Label>();
        // The ad pop-up starts hidden, so that seeing it active during a countdown proves the
        // countdown itself opened it.
        popup.SetActive(false);
        // The references are assigned before this first frame, so the controller does not run a
        // frame half filled.
        e.Step();
    }
    GameUIController* ui = nullptr;
};

TEST_F(GameUIControllerTest, SwitchStageUIShowsTheGroupOfTheCurrentScreenAndFadesTheCoverOut) {
    // The rows share one controller and their order matters: None leaves the groups as they are,
    // so its expected values repeat the row above it. Moved behind Home, it would have to expect
    // 1, 0, true, false.
    struct Case { StageScreen stage; float home, stage_; bool homeInput, stageInput; } cases[] = {
        {StageScreen::Home, 1, 0, true, false},
        {StageScreen::InGame, 0, 1, false, true},
        {StageScreen::LevelSelector, 0, 0, false, false},
        {StageScreen::None, 0, 0, false, false},  // unchanged from the case before
    };
    for (const auto& c : cases) {
        // The row before ended with the cover clear and letting input through. Without making it
        // opaque and blocking again, the checks after the fade would hold even if no fade ran.
        ui->cover->Color.a = 1;
        ui->cover->RaycastTarget = true;
        GlobalController::CurrentStage = c.stage;
        ui->SwitchStageUI();
        // Read before any time passes: the groups switch at once beneath the cover, and only the
        // cover takes time.
        EXPECT_EQ(ui->startUI->Alpha, c.home) << game::Name(c.stage);
        EXPECT_EQ(ui->inGameUI->Alpha, c.stage_);
        EXPECT_EQ(ui->startUI->TakesInput(), c.homeInput);
        EXPECT_EQ(ui->inGameUI->TakesInput(), c.stageInput);
        services->AdvanceSeconds(0.45);
        EXPECT_EQ(ui->cover->Color.a, 0);
        EXPECT_FALSE(ui->cover->RaycastTarget);
    }
}

TEST_F(GameUIControllerTest, LevelBreakCallsBackUnderAnOpaqueCoverAndKeepsItUnlessAskedToHide) {
    // No alpha is ever -1, so a callback that did not run fails the comparison with 1 below.
    float alphaAtCallback = -1;
    ui->cover->Color.a = 0;
    // The numbers are the fade-in time and the delay before the fade-out; the last argument says
    // whether the cover fades out by itself.
    ui->ShowLevelBreak([&] { alphaAtCallback = ui->cover->Color.a; }, 0.3f, 0, false);
    EXPECT_TRUE(ui->cover->RaycastTarget) << "blocks input from the start";
    services->AdvanceSeconds(0.35);
    EXPECT_EQ(alphaAtCallback, 1);
    services->AdvanceSeconds(2);
    EXPECT_EQ(ui->cover->Color.a, 1) << "left for the next screen switch";
    EXPECT_TRUE(ui->cover->RaycastTarget);

    // Both values are reset because the first half left them at 1, which would satisfy the next
    // checks without a second fade-in.
    alphaAtCallback = -1;
    ui->cover->Color.a = 0;
    ui->ShowLevelBreak([&] { alphaAtCallback = ui->cover->Color.a; }, 0.3f, 1, true);
    services->AdvanceSeconds(0.35);
    EXPECT_EQ(alphaAtCallback, 1);
    // Now 1.25 s after the call. The fade-in takes 0.3 s and the delay 1 s, so the fade-out may
    // start at 1.3 s and the cover must still be opaque; at 1.75 s it has to be gone.
    services->AdvanceSeconds(0.9);
    EXPECT_EQ(ui->cover->Color.a, 1) << "the fade waits for its delay";
    services->AdvanceSeconds(0.5);
    EXPECT_EQ(ui->cover->Color.a, 0);
    EXPECT_FALSE(ui->cover->RaycastTarget);
}

// In Chinese the countdown reads exactly as the texts were first written; in Russian each count
// takes its own plural form.
TEST_F(GameUIControllerTest, AdCountdownCountsDownAndCallsBackAfterFourSeconds) {
    // The texts stand in the order of the count, 3 down to 0. Russian uses one form for 3 and 2,
    // another for 1 and a third for 0, while English returns to the plural at 0.
    struct Language { const char* code; const char* texts[4]; } languages[] = {
        {"zh_CN", {"3秒后显示广告", "2秒后显示广告", "1秒后显示广告", "0秒后显示广告"}},
        {"en", {"Ad in 3 seconds", "Ad in 2 seconds", "Ad in 1 second", "Ad in 0 seconds"}},
        {"ru", {"Реклама через 3 секунды", "Реклама через 2 секунды", "Реклама через 1 секунду", "Реклама через 0 секунд"}}};
    for (const auto& language : languages) {
        ASSERT_EQ(engine::Texts().UseFirst({language.code}), language.code);
        bool called = false;
        ui->ShowPopUpAds([&] { called = true; });
        // Seconds since the call, not steps: the loop advances by the differences 0.1, 1.5, 1 and
        // 1. Each moment lies away from a change of the text, so a frame more or less does not
        // alter the result.
        const double at[] = {0.1, 1.6, 2.6, 3.6};
        double now = 0;
        for (int i = 0; i < 4; ++i) {
            services->AdvanceSeconds(at[i] - now);
            now = at[i];
            EXPECT_EQ(ui->PopUpAdsTxt->Text, language.texts[i]) << language.code << " at " << at[i];
            EXPECT_FALSE(called);
            EXPECT_TRUE(ui->PopUpAds->GetObject().ActiveSelf());
        }
        // This brings the total to 4.05 s, just past the end of the countdown, while at 3.6 s the
        // callback must still be outstanding.
        services->AdvanceSeconds(0.45);
        EXPECT_TRUE(called);
    }
    engine::Texts().UseFirst({});
    EXPECT_FALSE(ui->PopUpAds->GetObject().ActiveSelf());

    ui->ShowPopUpAds({});  // a caller that forgot its action: the countdown still ends cleanly
    services->AdvanceSeconds(4.1);
    EXPECT_FALSE(ui->PopUpAds->GetObject().ActiveSelf());
}

TEST_F(GameUIControllerTest, CoinCounterEndsOnTheValueAndRestartsFromANewCall) {
    // With a null label the count is written to txtCoin.
    ui->UpdateCoin(nullptr, 100, 350, 1);
    services->AdvanceSeconds(0.5);
    const int midway = std::stoi(ui->txtCoin->Text);
    // Only the bounds are checked, so the curve of the count may change without failing this.
    EXPECT_GT(midway, 100);
    EXPECT_LT(midway, 350);
    // The first count still has 0.5 s to run. When the text is read 0.4 s later it would be
    // writing values above 100 over the 20, had the new call not cancelled it.
    ui->UpdateCoin(nullptr, 10, 20, 0.3f);
    services->AdvanceSeconds(0.4);
    EXPECT_EQ(ui->txtCoin->Text, "20") << "the first count was cancelled";
    // A cancelled count must not leave the label enlarged or shrunk.
    EXPECT_EQ(ui->txtCoin->GetObject().LocalScale(), engine::Vec3::One());

    ui->txtCoin = nullptr;  // no label anywhere: nothing to show, but the caller's next step still comes
    bool done = false;
    ui->UpdateCoin(nullptr, 20, 50, 0.3f, [&] { done = true; });
    // The callback keeps the full 0.3 s even with nothing to draw: it is still due at 0.2 s and
    // has come by 0.4 s.
    services->AdvanceSeconds(0.2);
    EXPECT_FALSE(done);
    services->AdvanceSeconds(0.2);
    EXPECT_TRUE(done);
}

TEST_F(GameUIControllerTest, ShopBadgeShowsOnlyForAnUnlockedItemNotYetOwned) {
    auto& assets = *game::AssetController::Instance();
    auto item = [](int id, game::ItemType type) {
        auto i = std::make_shared<game::ShopItemData>();
        i->ID = id;
        i->Type = type;
        return i;
    };
    // IDs are unique only within one list: skin 0 and headset 0 both exist. In the fourth row skin
    // 0 is owned and headset 0 is not, so looking the headset up among the skins would wrongly
    // hide the badge.
    assets.ListSkinItemData = {item(0, game::ItemType::Skin), item(1, game::ItemType::Skin)};
    assets.ListWeaponItemData = {item(0, game::ItemType::Weapon)};
    ui->shopNoti = &services->CreateObject("Badge");
    struct Case { bool skinUnlocked, skinOwned, headsetUnlocked, headsetOwned, shown; } cases[] = {
        {false, false, false, false, false},  // locked, not owned
        {true, true, true, true, false},      // every unlocked item owned
        {true, false, false, false, true},
        {false, false, true, false, true},
        {true, true, true, false, true},
    };
    auto& data = Data().Data;
    for (const auto& c : cases) {
        // These records keep their default total, and a progress of 1 is enough to unlock them.
        assets.ListSkinItemData[1]->SetUCCurrent(c.skinUnlocked ? 1 : 0);
        assets.ListWeaponItemData[0]->SetUCCurrent(c.headsetUnlocked ? 1 : 0);
        data.SkinIDs = c.skinOwned ? std::vector<int>{0, 1} : std::vector<int>{0};
        data.WeaponIDs = c.headsetOwned ? std::vector<int>{0} : std::vector<int>{};
        assets.ListSkinItemData[0]->SetUCCurrent(1);  // the starting skin: unlocked and owned
        ui->UpdateShopNoti();
        EXPECT_EQ(ui->shopNoti->ActiveSelf(), c.shown)
            << c.skinUnlocked << c.skinOwned << c.headsetUnlocked << c.headsetOwned;
    }
}

TEST_F(GameUIControllerTest, ASecondControllerRemovesItselfAndLeavesTheFirstOnesMrecFrame) {
    services->CreateObject("UI2").AddComponent<GameUIController>();
    // The surplus controller takes its whole object with it, and the step gives the removal time
    // to happen.
    services->Step();
    EXPECT_EQ(services->FindByPath("UI2"), nullptr);
    EXPECT_EQ(GameUIController::Instance(), ui);
    engine::Object& frame = services->CreateObject("MREC");
    ui->UIMREC = &frame.AddComponent<engine::Image>();
    frame.SetActive(false);
    GlobalController::Instance()->ShowMREC(true);
    EXPECT_TRUE(frame.ActiveSelf()) << "the facade still reaches the first controller's frame";
}

TEST_F(GameUIControllerTest, GameEndFadesTheStageOutAndBringsInOnlyItsPanel) {
    // Each pass builds new panels and a new backdrop, since the pass before leaves its own panel
    // visible and its backdrop at full size.
    for (bool win : {true, false}) {
        engine::Engine& e = *services;
        ui->resultWin = &e.CreateObject("Win").AddComponent<engine::Group>();
        ui->resultFail = &e.CreateObject("Fail").AddComponent<engine::Group>();
        for (engine::Group* g : {ui->resultWin.Get(), ui->resultFail.Get()}) {
            g->Alpha = 0;
            g->SetTakesInput(false);
        }
        engine::Object& backdrop = e.CreateObject("ResultCover");
        ui->resultCover = &backdrop.AddComponent<engine::Image>();
        // Starting from zero size makes the growth to full size at the end observable.
        backdrop.SetLocalScale({0, 0, 1});
        ui->inGameUI->Alpha = 1;
        ui->inGameUI->SetTakesInput(true);
        ui->ShowGameEnd(win);
        EXPECT_FALSE(ui->inGameUI->TakesInput()) << "at once";
        engine::Group* panel = win ? ui->resultWin.Get() : ui->resultFail.Get();
        engine::Group* other = win ? ui->resultFail.Get() : ui->resultWin.Get();
        // Checked at 0.15, 0.25 and 0.45 s after the call: first the stage is gone, then the panel
        // is full and takes input, and last the backdrop has its full size.
        services->AdvanceSeconds(0.15);
        EXPECT_EQ(ui->inGameUI->Alpha, 0);
        EXPECT_FALSE(panel->TakesInput()) << "only once its fade has ended";
        services->AdvanceSeconds(0.1);
        EXPECT_EQ(panel->Alpha, 1);
        EXPECT_TRUE(panel->TakesInput());
        EXPECT_EQ(other->Alpha, 0);
        EXPECT_FALSE(other->TakesInput());
        services->AdvanceSeconds(0.2);
        EXPECT_EQ(backdrop.LocalScale(), engine::Vec3::One()) << "win " << win;
    }
}

TEST_F(GameUIControllerTest, ToggleSoundTwiceRestoresAndStoresTheState) {
    // The switch is static, so the starting value is read rather than assumed, and the second
    // toggle also puts it back for whatever runs next.
    const bool before = GlobalController::IsSoundOn;
    ui->ToggleSound(true);
    EXPECT_NE(GlobalController::IsSoundOn, before);
    ui->ToggleSound(true);
    EXPECT_EQ(GlobalController::IsSoundOn, before);
    EXPECT_EQ(engine::Prefs().GetInt("IsSoundOn"), before ? 1 : 0);
}

TEST_F(GameUIControllerTest, NarrowerThanNineBySixteenMatchesWidth) {
    // Nine by sixteen is 0.5625. The first screen is 0.45 and matches width; the second is exactly
    // 0.5625 and does not, so the comparison must stay strict; the third is 0.625.
    struct Case { float w, h; bool width; } cases[] = {{1080, 2400, true}, {1080, 1920, false}, {1200, 1920, false}};
    for (const auto& c : cases) {
        services->SetScreenSize({c.w, c.h});
        EXPECT_EQ(GameUIController::IsUIMatchWidth(), c.width) << c.w << "x" << c.h;
    }
}

}  // namespace

namespace {

// The win's confetti as the layout builds it: one fresh effect per win, from the pool, gone after its run.
size_t Thrown(const engine::Object& layer) {
    size_t n = 0;
    // An effect already marked for removal can still be among the children, so it is left out of
    // the count.
    for (const engine::Object* c : layer.Children()) n += c->Name() == "Confetti" && !c->IsPendingDestroy();
    return n;
}

TEST_F(GameUIControllerTest, EachWinThrowsFreshConfettiThatIsRemovedOnceItHasRun) {
    engine::Engine& e = *services;
    // This name ties three places together: the template, the pool's entry and victoryPrefab below
    // must agree.
    e.RegisterTemplate("fx/Confetti", [](engine::Engine& en, engine::Object* parent) -> engine::Object& {
        engine::Object& o = en.CreateObject("Confetti", parent);
        auto& fx = o.AddComponent<engine::ParticleEffect>();
        fx.Duration = 1;
        fx.Lifetime = {0.5f, 0.5f};
        auto& r = o.AddComponent<game::ParticleRecycler>();
        r.e = &fx;
        // One second of emission plus the half second a particle lives, so the last particles
        // finish before the object goes.
        r.duration = 1.5f;
        return o;
    });
    engine::Object& layer = e.CreateObject("ConfettiLayer");
    layer.SetActive(false);  // as in a screen set being built: the manager's creation waits for its list
    layer.AddComponent<game::ObjectPoolManager>().lstPool = std::vector<game::PoolAndInstantiate>{{0, "fx/Confetti", &layer}};
    layer.SetActive(true);
    ui->victoryPrefab = "fx/Confetti";
    ui->victoryParent = &layer;
    e.Step();

    ui->ShowConfetti();
    ASSERT_EQ(Thrown(layer), 1u);
    // Kept as a plain pointer because eVictory moves on to the next effect. It may be used only
    // until the first effect is removed at 1.5 s.
    engine::ParticleEffect* first = ui->eVictory.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsPlaying());
    e.AdvanceSeconds(0.5);
    ui->ShowConfetti();  // a second win: the first confetti flies on
    EXPECT_EQ(Thrown(layer), 2u);
    EXPECT_NE(ui->eVictory.Get(), first);
    EXPECT_TRUE(first->IsPlaying());
    // Now 1.6 s: the first effect ended at 1.5 s, while the second, started at 0.5 s, stays until
    // 2 s. The next advance reaches 2.2 s, past both.
    e.AdvanceSeconds(1.1);
    EXPECT_EQ(Thrown(layer), 1u) << "the first is removed 1.5 s after it started";
    e.AdvanceSeconds(0.6);
    EXPECT_EQ(Thrown(layer), 0u);

    // No time passes between these calls, so none of the effects can expire and the count shows
    // the limit alone.
    for (int i = 0; i < 100; ++i) ui->ShowConfetti();  // a burst of wins
    EXPECT_EQ(int(Thrown(layer)), engine::ObjectPool::kDefaultLimit) << "the pool's limit";
}

}  // namespace
