/*
 * Shows and hides the main screens' groups, panels and effects, mostly through tweens whose
 * completion callbacks carry the next step. A screen change runs in two halves that share the
 * cover: ShowLevelBreak blocks input and fades it in before running the change, and SwitchStageUI
 * later fades it out and gives input back. SwitchStageUI picks the groups from
 * GlobalController::CurrentStage, so the stage has to be set before it is called. Callbacks that
 * outlive their call hold engine::Ref copies and test them, since the target may be gone by then.
 */
#include "game/ui/GameUIController.h"

#include <cmath>

#include "engine/core/Catalogue.h"
#include "engine/core/PrefStore.h"
#include "game/services/AssetController.h"
#include "engine/core/ObjectPool.h"
#include "game/services/DataController.h"
#include "game/services/GlobalController.h"
#include "game/services/ParticleRecycler.h"
#include "game/services/SoundController.h"
#include "game/ui/LevelSelectorUI.h"
#include "game/ui/MenuFlow.h"
#include "game/ui/PopUp.h"
#include "game/ui/UIDailyBonus.h"
#include "game/ui/UIRateUs.h"

namespace game {
namespace {
void SetGroup(engine::Group* g, float alpha, bool input) {
    if (!g) return;
    g->Alpha = alpha;
    g->SetTakesInput(input);
}
}  // namespace

// Compares width over height, so with a 1080 x 1920 reference (0.5625) a 1080 x 2400 screen (0.45)
// gives true and a 1200 x 1920 one (0.625) gives false. An equal shape also gives false.
bool GameUIController::IsUIMatchWidth() {
    const engine::Vec2 s = engine::Engine::Current().ScreenSize();
    const engine::Vec2 f = GlobalController::FixedStageResolution;
    return double(s.x) / double(s.y) < double(f.x) / double(f.y);
}

void GameUIController::OnCreated() {
    // When Register refuses this instance nothing below may run, or it would take the place of the
    // current ScreenEvents listener.
    if (!Register()) return;
    SetCurrent(this);
    const auto* global = GlobalController::Instance();
    const bool forTesting = global && global->ForTesting;
    // In testing the flag starts false, so the first ToggleUI switches the listed objects on.
    // Their own state is not touched here.
    isUION = !forTesting;
    if (auto* b = btnToggleUI.Get()) b->SetActive(forTesting);
    MatchCanvases();
    if (auto* c = cover.Get()) c->GetObject().SetActive(true);
}

void GameUIController::OnDestroyed() {
    // The place is given up only if this instance still holds it; a later holder must not be
    // cleared by an older one's end.
    if (Current() == this) SetCurrent(nullptr);
    Singleton::OnDestroyed();
}

void GameUIController::ThemeFailed(const std::string& file) {
    if (auto* menu = MenuFlow::Instance(); menu && menu->popUp) {
        menu->popUp->SetContent(engine::Fill(engine::Tr("This theme cannot be played:\n%s cannot be decoded."), {file}));
        // The popup is shared with questions such as MenuFlow::AskBackHome, so the callback is
        // cleared; otherwise this message would keep the action of the last question.
        menu->popUp->SetCallback(nullptr);
        menu->popUp->Show();
    }
}

void GameUIController::ReplayStarting() {
    if (auto* menus = MenuFlow::Instance()) menus->CloseAll();
}

void GameUIController::MatchCanvases() {
    // The size is remembered here so that OnFrame matches the canvases again only after it
    // changes.
    const engine::Vec2 s = matchedScreen = GetEngine().ScreenSize();
    // For the 1080 x 1920 reference this is IsUIMatchWidth; a landscape arrangement has its own reference.
    for (auto& c : canvasScalers)
        if (c) {
            const engine::Vec2 r = c->ReferenceResolution;
            // 0 matches the width and 1 the height. For a 1920 x 1080 reference (about 1.78), a
            // 1600 x 1000 window (1.6) is narrower and gets 0, while a 2400 x 1000 one (2.4) gets
            // 1.
            c->MatchWidthOrHeight = double(s.x) / double(s.y) < double(r.x) / double(r.y) ? 0.0f : 1.0f;
        }
}

void GameUIController::OnFrame() {
    // A desktop window changes its shape (resized, fullscreen on and off): the canvases follow.
    if (GetEngine().ScreenSize() != matchedScreen) MatchCanvases();
}

void GameUIController::ToggleUI() {
    isUION = !isUION;
    for (auto& o : uiToToggles)
        if (o) o->SetActive(isUION);
}

void GameUIController::SwitchStageUI() {
    // The groups switch at once, without a fade, because the cover is expected to hide the jump.
    // The level list hides both groups, and None leaves them as they are.
    switch (GlobalController::CurrentStage) {
        case StageScreen::Home: SetGroup(inGameUI.Get(), 0, false); SetGroup(startUI.Get(), 1, true); break;
        case StageScreen::InGame: SetGroup(inGameUI.Get(), 1, true); SetGroup(startUI.Get(), 0, false); break;
        case StageScreen::LevelSelector: SetGroup(inGameUI.Get(), 0, false); SetGroup(startUI.Get(), 0, false); break;
        case StageScreen::None: break;
    }
    if (engine::Image* c = cover.Get()) {
        engine::Ref<engine::Image> ref = c;
        // The cover goes on catching presses until the 0.4 s fade ends, so nothing beneath reacts
        // while half hidden. MenuFlow::Back also reads RaycastTarget as "a screen change is
        // running", so leaving it on would block the back key.
        GetEngine().Tweens().Alpha(c->GetObject(), 0, 0.4).OnComplete([ref] { if (ref) ref->RaycastTarget = false; });
    }
    // Confetti from the last win must not run on into the next screen.
    if (auto* e = eVictory.Get()) e->Stop();
}

// Runs the callback once the cover is opaque. With duration 0.3, delay 1 and hideCover true, the
// callback comes at 0.3 s, the cover starts to clear at 1.3 s and input is free at 1.6 s. With
// hideCover false the cover stays up and keeps blocking until SwitchStageUI clears it.
void GameUIController::ShowLevelBreak(std::function<void()> callback, float duration, float delay, bool hideCover) {
    engine::Image* c = cover.Get();
    // The callback is the screen change itself, so it has to run even when there is no cover to
    // hide it.
    if (!c) {
        if (callback) callback();
        return;
    }
    // Input is blocked before the fade begins, so a second press cannot start another change
    // during it.
    c->RaycastTarget = true;
    engine::Ref<engine::Image> ref = c;
    engine::TweenSystem& tweens = GetEngine().Tweens();
    tweens.Alpha(c->GetObject(), 1, duration).OnComplete([ref, &tweens, callback, duration, delay, hideCover] {
        if (ref && hideCover)
            tweens.Alpha(ref->GetObject(), 0, duration).Delay(delay).OnComplete([ref] {
                if (ref) ref->RaycastTarget = false;
            });
        if (callback) callback();
    });
}

void GameUIController::ShowPopUpAds(std::function<void()> callback) { StartRoutine(CoShowPopUpAds(std::move(callback))); }

engine::Routine GameUIController::CoShowPopUpAds(std::function<void()> callback) {
    engine::Ref<engine::Image> overlay = PopUpAds;
    engine::Ref<engine::Label> text = PopUpAdsTxt;
    auto say = [text](int seconds) {
        if (text) text->Text = engine::Fill(engine::TrN("Ad in %d second", "Ad in %d seconds", seconds), {std::to_string(seconds)});
    };
    say(3);
    if (overlay) {
        overlay->GetObject().SetActive(true);
        // The tween writes the whole colour, so the overlay is black whatever colour it was given.
        // It lasts 0.5 s and is over well before the reset at the end.
        GetEngine().Tweens().Value(overlay->GetObject(), 0, 1, 0.5, [overlay](float a) {
            if (overlay) overlay->Color = {0, 0, 0, a};
        });
    }
    co_await engine::WaitSeconds(1.5);
    say(2);
    co_await engine::WaitSeconds(1.0);
    say(1);
    co_await engine::WaitSeconds(1.0);
    say(0);
    co_await engine::WaitSeconds(0.5);
    if (overlay) {
        overlay->Color = {0, 0, 0, 0};
        // MenuFlow::Back ignores the back key while this object is active, so it has to be
        // switched off before the callback goes on.
        overlay->GetObject().SetActive(false);
    }
    // Callers always pass one; an empty one must not throw out of the frame.
    if (callback) callback();
}

// Counts a label from previousValue to value and then runs the callback; a null label means
// txtCoin. The text starts from previousValue, not from what the label shows, so the caller must
// pass the old total.
void GameUIController::UpdateCoin(engine::Label* label, int previousValue, int value, float duration,
                                  std::function<void()> callback) {
    if (!label) label = txtCoin.Get();
    engine::TweenSystem& tweens = GetEngine().Tweens();
    if (!label) {
        // Nothing to show, but the caller's next step (the daily bonus's) still comes after the count.
        tweens.Value(GetObject(), float(previousValue), float(value), duration).OnComplete([callback] {
            if (callback) callback();
        });
        return;
    }
    engine::Object& o = label->GetObject();
    // Two counts on one label would overwrite each other's numbers, and two pulses would fight
    // over its scale, so the earlier tweens go first.
    tweens.Cancel(o);
    engine::Ref<engine::Object> ref = &o;
    // The label jumps to one and a half times its size in 0.05 s and settles back over 0.25 s,
    // alongside the count.
    tweens.Scale(o, engine::Vec3::One() * 1.5f, 0.05).OnComplete([ref, &tweens] {
        if (ref) tweens.Scale(*ref, engine::Vec3::One(), 0.25);
    });
    engine::Ref<engine::Label> text = label;
    // The count has to run on the label's own object: MenuFlow::OnLateFrame writes the saved coin
    // total to txtCoin whenever that object has no tween, and would otherwise overwrite the
    // running number. Values are rounded to the nearest whole, so 99.6 shows as 100.
    tweens.Value(o, float(previousValue), float(value), duration, [text](float v) {
        if (text) text->Text = std::to_string(std::lround(v));
    }).OnComplete([callback] { if (callback) callback(); });
}

void GameUIController::UpdateShopNoti() {
    engine::Object* badge = shopNoti.Get();
    if (!badge) return;
    auto* assets = AssetController::Instance();
    auto* data = DataController::Instance();
    bool show = false;
    if (assets && data) {
        // True as soon as one item is unlocked but missing from the owned IDs: with items 1, 2 and
        // 3 unlocked and 1 and 2 owned, item 3 lights the badge. Skins and weapons are checked
        // against their own lists, so equal IDs in both do not clash.
        auto unowned = [](const std::vector<ShopItemRecord>& items, const std::vector<int>& owned) {
            for (const auto& item : items)
                if (item->IsUnlocked() && std::find(owned.begin(), owned.end(), item->ID) == owned.end()) return true;
            return false;
        };
        show = unowned(assets->ListSkinItemData, data->Data.SkinIDs) ||
               unowned(assets->ListWeaponItemData, data->Data.WeaponIDs);
    }
    // The badge is also switched off when the shop items or the player's data are not there to
    // compare.
    badge->SetActive(show);
}

void GameUIController::ShowConfetti() {
    // Each win throws a fresh effect from the pool; its recycler removes it once it has run, so
    // wins in a row neither cut the last confetti short nor pile effects up.
    if (!victoryPrefab.empty())
        if (auto* pool = engine::ObjectPool::Find(GetEngine()))
            if (engine::Object* thrown = pool->Spawn(victoryPrefab, victoryParent.Get()))
                if (auto* recycler = thrown->GetComponent<ParticleRecycler>()) {
                    // eVictory follows the newest effect, which is the one SwitchStageUI stops.
                    eVictory = recycler->e;
                    recycler->Play();
                    return;
                }
    // Without a template or a spawned effect, the effect already set in eVictory plays instead.
    if (auto* e = eVictory.Get()) e->Play();
}

void GameUIController::ShowGameEnd(bool win) {
    engine::TweenSystem& tweens = GetEngine().Tweens();
    if (auto* rc = resultCover.Get()) tweens.Scale(rc->GetObject(), engine::Vec3::One(), 0.4);
    if (auto* g = inGameUI.Get()) {
        // The stage stops taking input at once, ahead of its fade, so late presses do not reach it
        // after the level has ended.
        g->SetTakesInput(false);
        tweens.Alpha(g->GetObject(), 0, 0.1);
    }
    if (engine::Group* panel = (win ? resultWin : resultFail).Get()) {
        engine::Ref<engine::Group> ref = panel;
        // The panel takes input only when fully faded in, so a press meant for the stage cannot
        // hit one of its buttons. MenuFlow::Back relies on this too: it goes home from an ended
        // stage only once a result panel takes input.
        tweens.Alpha(panel->GetObject(), 1, 0.2).OnComplete([ref] { if (ref) ref->SetTakesInput(true); });
    }
}

void GameUIController::SetEndResultLabelActive(bool win, bool isActive) {
    if (engine::Group* panel = (win ? resultWin : resultFail).Get())
        GetEngine().Tweens().Alpha(panel->GetObject(), 1, isActive ? 0.2 : 0);
}

void GameUIController::ToggleSound(bool) {
    // Flips the shared flag instead of setting it, so two calls in a row restore the sound. The
    // choice is stored below even when no SoundController is there to apply it.
    GlobalController::IsSoundOn = !GlobalController::IsSoundOn;
    if (auto* sound = SoundController::Instance()) {
        if (GlobalController::IsSoundOn) sound->Unmute();
        else sound->Mute();
    }
    engine::Prefs().SetInt("IsSoundOn", GlobalController::IsSoundOn ? 1 : 0);
}

void GameUIController::ShowRateUs(std::function<void()> onClose, std::function<void()> onRatePositive) {
    if (auto* rate = rateUI.Get()) {
        // Both handlers are replaced before the dialog shows, so empty ones, as
        // MenuFlow::OnStarted passes, clear those of an earlier call.
        rate->OnClose = std::move(onClose);
        rate->OnRatePositive = std::move(onRatePositive);
        rate->Show();
    }
}

void GameUIController::ShowLevelSelector() {
    if (auto* panel = levelSelectorUI.Get()) panel->Show();
    if (auto* g = GlobalController::Instance()) g->ShowMREC(false);
}

void GameUIController::HideLevelSelector() {
    // Only the stage value changes here; this method does not call SwitchStageUI, so the groups
    // stay as they are. MenuFlow::CoPlay calls it before StartGame.
    GlobalController::CurrentStage = StageScreen::Home;
    if (auto* panel = levelSelectorUI.Get()) panel->Hide();
    // The medium rectangle came up with the list and goes with it (the facade brings the banner back).
    if (auto* g = GlobalController::Instance()) g->HideMREC();
}

// Shows just the frame, as the answer to MrecShown; the ad itself is already up. HideUIMREC takes
// down both.
void GameUIController::ShowUIMREC() {
    if (auto* m = UIMREC.Get()) m->GetObject().SetActive(true);
}

void GameUIController::HideUIMREC() {
    if (auto* m = UIMREC.Get()) m->GetObject().SetActive(false);
    if (auto* g = GlobalController::Instance()) g->HideMREC();
}

void GameUIController::ListFields(engine::FieldVisitor& f) {
    f.Ref("cover", cover);
    f.Ref("startUI", startUI);
    f.Ref("inGameUI", inGameUI);
    f.Ref("txtCoin", txtCoin);
    f.Ref("resultWin", resultWin);
    f.Ref("resultFail", resultFail);
    f.Ref("PopUpAds", PopUpAds);
    f.Ref("rateUI", rateUI);
    f.Ref("uiDailyBonus", uiDailyBonus);
    f.Ref("levelSelectorUI", levelSelectorUI);
    f.Value("isUION", isUION);
    // The computed entries read 0 or false when their reference is empty, so listing works on a
    // partly wired screen.
    f.Value("coverAlpha", cover ? cover->Color.a : 0.0f);
    f.Value("coverTakesInput", cover ? cover->RaycastTarget : false);
    f.Value("startUIAlpha", startUI ? startUI->Alpha : 0.0f);
    f.Value("inGameUIAlpha", inGameUI ? inGameUI->Alpha : 0.0f);
    f.Value("IsUIMatchWidth", IsUIMatchWidth());
    f.Refs("canvasScalers", canvasScalers);
    f.Ref("btnToggleUI", btnToggleUI);
    f.Refs("uiToToggles", uiToToggles);
    f.Ref("shopNoti", shopNoti);
    f.Refs("txtProgress", txtProgress);
    f.Ref("resultCover", resultCover);
    f.Ref("eVictory", eVictory);
    f.Value("victoryPrefab", victoryPrefab);
    f.Ref("victoryParent", victoryParent);
    f.Ref("settingUI", settingUI);
    f.Ref("PopUpAdsTxt", PopUpAdsTxt);
    f.Ref("UIMREC", UIMREC);
}

}  // namespace game
