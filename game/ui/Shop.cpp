/*
 * Fills the shop panel and links its cards to the catalogue and the saved game. Becoming active
 * destroys the old cards, builds one per record and selects the equipped ones; after that the
 * cards call back into the panel to spend coins, redraw and play the confetti. The saved game
 * holds the coins and the equipped IDs, while the current-card references only tell which card to
 * deselect next.
 */
#include "game/ui/Shop.h"

#include "engine/core/Log.h"
#include "game/services/DataController.h"
#include "game/services/GlobalController.h"
#include "game/ui/GameUIController.h"

namespace game {

// Becoming active puts the panel back on tab 1, whichever tab was selected before.
void Shop::OnEnabled() {
    SetUp();
    OnTabSelect(1);
}

void Shop::Show() {
    GetObject().SetActive(true);
    if (canvasGroup) {
        GetEngine().Tweens().Alpha(canvasGroup->GetObject(), 1, 0.02);
        canvasGroup->SetTakesInput(true);
    }
    if (auto* global = GlobalController::Instance()) global->ShowInterstitial();
    Refresh();
}

void Shop::Hide() {
    GetObject().SetActive(false);
    if (canvasGroup) canvasGroup->SetTakesInput(false);
    // What the visit owned no longer calls for the badge.
    if (auto* ui = GameUIController::Instance()) ui->UpdateShopNoti();
}

void Shop::OnTabSelect(int index) {
    selectedTab = index;
    // An index outside the lists leaves the tabs at 0.5 and the contents hidden.
    for (size_t i = 0; i < tabCanvasGroups.size(); ++i)
        if (auto& g = tabCanvasGroups[i]) g->Alpha = int(i) == index ? 1.0f : 0.5f;
    for (size_t i = 0; i < tabContents.size(); ++i)
        if (auto& c = tabContents[i]) c->SetActive(int(i) == index);
    StartRoutine(CoReposition());
}

void Shop::SetUp() {
    for (size_t g = 0; g < 2 && g < grids.size(); ++g)
        if (auto& grid = grids[g])
            for (engine::Object* child : grid->Children()) GetEngine().Destroy(*child);
    listSkinItems.clear();
    listWeaponItems.clear();
    // Cleared before any card is selected, so that OnSelect finds no card of the previous build to
    // deselect.
    CurrentSkinItem = nullptr;
    CurrentWeaponItem = nullptr;
    auto* assets = AssetController::Instance();
    auto* saved = DataController::Instance();
    auto build = [&](const std::vector<std::shared_ptr<ShopItemData>>& records, size_t gridIndex, int equipped,
                     std::vector<engine::Ref<ShopItem>>& cards) {
        if (!shopItemPrefab || gridIndex >= grids.size() || !grids[gridIndex]) return;
        for (const auto& record : records) {
            engine::Object& copy = GetEngine().Copy(shopItemPrefab->GetObject(), grids[gridIndex].Get());
            copy.SetActive(true);
            copy.SetName("Card_" + std::to_string(record->ID));
            auto* card = copy.GetComponent<ShopItem>();
            card->SetUp(record, this);
            // SetUp has to come first: OnSelect returns at once without a record, and needs the
            // owner to become the current card. The ID already equals the saved one, so the
            // rebuild plays no confetti.
            if (record->ID == equipped) card->OnSelect();
            cards.emplace_back(card);
        }
    };
    if (assets) {
        build(assets->ListSkinItemData, 1, saved ? saved->Data.SkinID : -1, listSkinItems);
        build(assets->ListWeaponItemData, 0, saved ? saved->Data.WeaponID : -1, listWeaponItems);
    }
    if (txtCoin) txtCoin->Text = std::to_string(saved ? saved->Data.Coin : 0);
    StartRoutine(CoReposition());
}

// Glides the lists back to position 0, starting one frame after the call. The tweens outlive this
// coroutine, so each callback holds its own reference and tests it at every step.
engine::Routine Shop::CoReposition() {
    co_await engine::NextFrame();
    for (size_t i = 0; i < 2 && i < scrolls.size(); ++i) {
        engine::Ref<engine::ScrollView> list = scrolls[i];
        if (!list) continue;
        GetEngine().Tweens().Value(GetObject(), list->HorizontalNormalizedPosition(), 0, 0.4, [list](float x) {
            if (list) list->SetHorizontalNormalizedPosition(x);
        });
    }
}

void Shop::Refresh() {
    for (auto& card : listSkinItems)
        if (card) card->Refresh();
}

// A negative value spends: with 1000 coins and a value of -300 the label counts from 1000 to 700
// and the saved total becomes 700. Nothing here stops the total from going below 0; OnPurchase
// compares the price first.
void Shop::CollectCoin(int value) {
    auto* saved = DataController::Instance();
    const int from = saved ? saved->Data.Coin : 0;
    if (auto* ui = GameUIController::Instance()) ui->UpdateCoin(txtCoin.Get(), from, from + value, 1.0f);
    if (saved) {
        saved->Data.Coin += value;
        saved->SaveData();
    }
    Refresh();
    if (auto* ui = GameUIController::Instance()) ui->UpdateShopNoti();
}

void Shop::OnNotEnoughCoin() { engine::Log::Error("Not enough coin"); }

void Shop::OnNewAsset() {
    if (eConfetti) eConfetti->Play();
}

void Shop::ListFields(engine::FieldVisitor& f) {
    f.Ref("shopItemPrefab", shopItemPrefab);
    f.Ref("canvasGroup", canvasGroup);
    f.Refs("grids", grids);
    f.Refs("scrolls", scrolls);
    f.Refs("tabCanvasGroups", tabCanvasGroups);
    f.Refs("tabContents", tabContents);
    f.Ref("manequine", manequine);
    f.Ref("eConfetti", eConfetti);
    f.Ref("txtCoin", txtCoin);
    f.Ref("toast", toast);
    f.Refs("listSkinItems", listSkinItems);
    f.Refs("listWeaponItems", listWeaponItems);
    f.Ref("CurrentSkinItem", CurrentSkinItem);
    f.Ref("CurrentWeaponItem", CurrentWeaponItem);
    f.Value("selectedTab", selectedTab);
    // An unset reference reads as alpha 0 or an empty text.
    f.Value("alpha", canvasGroup ? canvasGroup->Alpha : 0.0f);
    f.Value("coinText", txtCoin ? txtCoin->Text : std::string());
}

}  // namespace game
