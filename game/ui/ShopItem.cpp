/*
 * Draws one shop card from its record and the saved game, and carries out what a tap on it asks
 * for. Buying and finishing the videos both raise the item's progress and then go through
 * OnSelect, which equips the item, sees that it is owned and takes the selection from the previous
 * card. Redraws go through SetUp, so an action must change the record or the saved game first and
 * redraw afterwards. The reference to the panel may be empty and is tested before use.
 */
#include "game/ui/ShopItem.h"

#include <algorithm>

#include "engine/core/Catalogue.h"
#include "game/services/DataController.h"
#include "game/services/GlobalController.h"
#include "game/stage/BeatItem.h"
#include "game/ui/Shop.h"
#include "game/widgets/UIButton.h"

namespace game {
namespace {
void SetShown(const engine::Ref<engine::Object>& o, bool shown) {
    if (o) o->SetActive(shown);
}
// Any type other than Weapon yields the skin's ID, so SetUp tests the type before asking. Without
// a saved game the answer is -1.
int EquippedId(ItemType type) {
    const auto* d = DataController::Instance();
    if (!d) return -1;
    return type == ItemType::Weapon ? d->Data.WeaponID : d->Data.SkinID;
}
}  // namespace

// Each listener holds a reference to the card and tests it before the call. A missing object, or
// one without a UIButton, is skipped.
void ShopItem::OnCreated() {
    engine::Ref<ShopItem> self = this;
    auto bind = [&](engine::Object* o, void (ShopItem::*action)()) {
        if (auto* button = o ? o->GetComponent<UIButton>() : nullptr)
            button->onPress.AddListener([self, action] { if (self) (self.Get()->*action)(); });
    };
    bind(&GetObject(), &ShopItem::OnSelect);
    bind(btnUse.Get(), &ShopItem::OnUse);
    bind(btnPurchase.Get(), &ShopItem::OnPurchase);
    bind(btnWatchAds.Get(), &ShopItem::WatchAds);
}

// Progress already made lowers the price: with UCTotal 5, UCCurrent 2 and ValueInCoin 100 it is (5
// - 2) x 100 = 300. With ValueInCoin 0 progress does not count, and a UCTotal of 500 means 500
// coins.
int ShopItem::PriceOf(const ShopItemData& item) {
    if (item.ValueInCoin >= 1) return (item.UCTotal - item.UCCurrent()) * item.ValueInCoin;
    return item.UCTotal;
}

void ShopItem::SetUp(std::shared_ptr<ShopItemData> item, Shop* owner) {
    data = std::move(item);
    shopRef = owner;
    if (!data) return;
    type = data->Type;
    if (avatar) avatar->Sprite = data->AvatarSprite;
    const auto* saved = DataController::Instance();
    const int levelIndex = saved ? saved->Data.LevelIndex : 0;
    const int coin = saved ? saved->Data.Coin : 0;
    const bool unlocked = data->IsUnlocked();
    const bool reached = levelIndex >= data->LevelLimit;
    const bool video = data->UnlockBy == UnlockConditions::VideoReward;
    // A video item with a coin value of at least 1 can show both buttons, so the player may pay
    // for the videos still due. Below the level limit neither shows.
    SetShown(btnPurchase,
             (data->UnlockBy == UnlockConditions::Coin || (video && data->ValueInCoin >= 1)) && !unlocked && reached);
    SetShown(btnWatchAds, video && !unlocked && reached);
    if (type == ItemType::Skin || type == ItemType::Weapon) {
        const int equipped = EquippedId(type);
        SetShown(btnUse, unlocked && equipped != data->ID);
        SetShown(select, equipped == data->ID);
    }
    if (txtUC) {
        txtUC->GetObject().SetActive(video && !unlocked);
        txtUC->Text = std::to_string(data->UCTotal - data->UCCurrent());
    }
    const int price = PriceOf(*data);
    if (txtCost) txtCost->Text = std::to_string(price);
    // The note is touched only while the item is locked and has a level limit; otherwise it keeps
    // the state it had. With a limit of 5 it shows at level index 4 and hides at 5.
    if (data->LevelLimit >= 1 && !unlocked && txtUnlockAtLevel) {
        txtUnlockAtLevel->GetObject().SetActive(levelIndex < data->LevelLimit);
        txtUnlockAtLevel->Text = engine::Tr("UNLOCK AT") + "\n<size=60>" +
                                 engine::Fill(engine::Tr("Lv.%d"), {std::to_string(data->LevelLimit)}) + "</size>";
    }
    // Having exactly the price is enough. OnPurchase makes the same comparison again before it
    // spends.
    if (btnPurchaseCanvasGroup) {
        btnPurchaseCanvasGroup->Alpha = coin < price ? 0.25f : 1.0f;
        btnPurchaseCanvasGroup->SetTakesInput(coin >= price);
    }
}

void ShopItem::Refresh() { SetUp(data, shopRef.Get()); }

void ShopItem::OnSelect() {
    if (!data) return;
    auto* saved = DataController::Instance();
    if (data->IsUnlocked() && saved) {
        int& equipped = type == ItemType::Weapon ? saved->Data.WeaponID : saved->Data.SkinID;
        if (type == ItemType::Weapon || type == ItemType::Skin) {
            if (equipped != data->ID)
                if (auto* s = shop()) s->OnNewAsset();
            // Written before the previous card is deselected below: OnDeselect redraws that card
            // from the saved game, and with the old ID still there its mark would come back.
            equipped = data->ID;
            // Wearing an item owns it: a free, level or bonus item has no other way into the
            // owned list, and the shop badge would call for it for ever.
            auto& owned = type == ItemType::Weapon ? saved->Data.WeaponIDs : saved->Data.SkinIDs;
            if (std::find(owned.begin(), owned.end(), data->ID) == owned.end()) Claim();
        }
        saved->SaveData();
    }
    if (type == ItemType::Skin || type == ItemType::Weapon)
        if (auto* s = shop()) {
            engine::Ref<ShopItem>& current = type == ItemType::Weapon ? s->CurrentWeaponItem : s->CurrentSkinItem;
            if (current) current->OnDeselect();
            current = this;
        }
    SetShown(select, true);
    // For skins and weapons this redraw decides the mark: a locked card becomes the current one
    // when tapped, but loses the mark again unless its ID is the equipped one.
    Refresh();
}

void ShopItem::OnDeselect() {
    SetShown(select, false);
    Refresh();
}

void ShopItem::Claim() {
    auto* assets = AssetController::Instance();
    auto* saved = DataController::Instance();
    if (!assets || !saved || !data) return;
    // Owned once: wearing the item may have owned it already.
    const auto& owned = type == ItemType::Weapon ? saved->Data.WeaponIDs : saved->Data.SkinIDs;
    if (std::find(owned.begin(), owned.end(), data->ID) != owned.end()) return;
    if (type == ItemType::Weapon) assets->ClaimWeaponID(data->ID);
    else if (type == ItemType::Skin) assets->ClaimSkinID(data->ID);
}

void ShopItem::OnPurchase() {
    if (!data) return;
    // Read before the progress moves, because at full progress a price counted per step would be
    // 0.
    const int price = PriceOf(*data);
    auto* saved = DataController::Instance();
    if (!saved || saved->Data.Coin < price) {
        if (auto* s = shop()) s->OnNotEnoughCoin();
        return;
    }
    if (auto* s = shop()) s->CollectCoin(-price);
    // The progress is filled before OnSelect runs, since OnSelect equips only an unlocked item.
    if (auto* assets = AssetController::Instance()) {
        if (type == ItemType::Weapon) {
            assets->UpdateWeaponItemUC(data->ID, data->UCTotal, true);
            assets->ClaimWeaponID(data->ID);
        } else if (type == ItemType::Skin) {
            assets->UpdateSkinItemUC(data->ID, data->UCTotal, true);
            assets->ClaimSkinID(data->ID);
        }
    }
    saved->SaveData();
    OnSelect();
    if (auto* s = shop()) {
        s->Refresh();
        s->OnNewAsset();
    }
}

// Progress is made in the callback, not here; the return value only tells whether a video was
// shown. The card may be gone by the time the callback runs, as the shop rebuilds its cards, hence
// the tested reference.
void ShopItem::WatchAds() {
    auto* global = GlobalController::Instance();
    if (!global) return;
    engine::Ref<ShopItem> self = this;
    const bool shown = global->ShowRewardedVideo([self] { if (self) self->OnWatchAds(); }, "PurchaseShopItem");
    // As on the stage: a tap with no video to show gets an answer, not silence.
    if (!shown)
        if (auto* owner = shop(); owner && owner->toast) owner->toast->Show(engine::Tr(BeatItem::kNoVideoMessage));
}

// The caller must have checked that data is set. The new count goes to the card's record first,
// then to the catalogue by item type.
void ShopItem::RaiseProgress() {
    const int next = data->UCCurrent() + 1;
    data->SetUCCurrent(next);
    if (auto* assets = AssetController::Instance()) {
        if (type == ItemType::Weapon) assets->UpdateWeaponItemUC(data->ID, next, true);
        else if (type == ItemType::Skin) assets->UpdateSkinItemUC(data->ID, next, true);
    }
}

void ShopItem::OnWatchAds() {
    if (!data) return;
    RaiseProgress();
    // With UCTotal 3 and UCCurrent 1 before the video, the count becomes 2 and the card is only
    // redrawn; the next video makes it 3 and goes on to select the item.
    if (data->UCCurrent() < data->UCTotal) {
        Refresh();
        return;
    }
    OnSelect();
    if (auto* s = shop()) {
        s->Refresh();
        s->OnNewAsset();
    }
    Claim();
    RaiseProgress();
    if (auto* saved = DataController::Instance()) saved->SaveData();
}

void ShopItem::ListFields(engine::FieldVisitor& f) {
    f.Ref("avatar", avatar);
    f.Ref("btnWatchAds", btnWatchAds);
    f.Ref("btnUse", btnUse);
    f.Ref("select", select);
    f.Ref("txtUC", txtUC);
    f.Ref("btnPurchase", btnPurchase);
    f.Ref("btnPurchaseCanvasGroup", btnPurchaseCanvasGroup);
    f.Ref("txtCost", txtCost);
    f.Ref("txtUnlockAtLevel", txtUnlockAtLevel);
    f.Ref("shop", shopRef);
    f.Enum("type", Name(type));
    // Without a record the card reports ID -1, Coin as its unlock condition, and zero counts.
    f.Value("ID", data ? data->ID : -1);
    f.Enum("UnlockBy", Name(data ? data->UnlockBy : UnlockConditions::Coin));
    f.Value("IsUnlocked", data && data->IsUnlocked());
    f.Value("UCCurrent", data ? data->UCCurrent() : 0);
    f.Value("UCTotal", data ? data->UCTotal : 0);
    f.Value("Price", data ? PriceOf(*data) : 0);
    f.Value("purchaseShown", btnPurchase && btnPurchase->ActiveSelf());
    f.Value("purchaseAlpha", btnPurchaseCanvasGroup ? btnPurchaseCanvasGroup->Alpha : 0.0f);
    f.Value("purchaseTakesInput", btnPurchaseCanvasGroup && btnPurchaseCanvasGroup->TakesInput());
    f.Value("watchAdsShown", btnWatchAds && btnWatchAds->ActiveSelf());
    f.Value("useShown", btnUse && btnUse->ActiveSelf());
    f.Value("selectShown", select && select->ActiveSelf());
    f.Value("txtUC", txtUC ? txtUC->Text : std::string());
    f.Value("txtUCShown", txtUC && txtUC->GetObject().ActiveSelf());
    f.Value("txtCost", txtCost ? txtCost->Text : std::string());
    f.Value("unlockAtLevelShown", txtUnlockAtLevel && txtUnlockAtLevel->GetObject().ActiveSelf());
    f.Value("txtUnlockAtLevel", txtUnlockAtLevel ? txtUnlockAtLevel->Text : std::string());
}

}  // namespace game
