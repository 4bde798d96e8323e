// ShopItem: one card of the shop: the item's picture and, by how it unlocks
// and how far the player has come, a coin price with a buy button (dimmed to
// 0.25 and deaf while the coins fall short), a watch-video button with the
// videos still needed, a note naming the level that unlocks it, a use button
// or the selected mark. Its state is never stored: SetUp recomputes it from
// the record and the saved game every time.
//
// Price: (UCTotal - UCCurrent) x ValueInCoin when ValueInCoin >= 1, else UCTotal.
#pragma once
#include "engine/core/Engine.h"
#include "engine/ui/Group.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/services/AssetController.h"

namespace game {

class Shop;

class ShopItem : public engine::Component {
    QUIV_COMPONENT(ShopItem)
public:
    engine::Ref<engine::Image> avatar;
    engine::Ref<engine::Object> btnWatchAds;
    engine::Ref<engine::Object> btnUse;
    engine::Ref<engine::Object> select;
    engine::Ref<engine::Label> txtUC;
    engine::Ref<engine::Object> btnPurchase;
    engine::Ref<engine::Group> btnPurchaseCanvasGroup;
    engine::Ref<engine::Label> txtCost;
    engine::Ref<engine::Label> txtUnlockAtLevel;
    ItemType type = ItemType::Skin;

    Shop* shop() const { return shopRef.Get(); }
    const std::shared_ptr<ShopItemData>& Data() const { return data; }

    static int PriceOf(const ShopItemData& item);

    void SetUp(std::shared_ptr<ShopItemData> item, Shop* owner);
    void Refresh();
    void OnSelect();
    void OnDeselect();
    void OnUse() { OnSelect(); }
    void OnPurchase();
    void WatchAds();
    void OnWatchAds();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    // The card's controls call it: a tap on the card OnSelect, and the buttons theirs.
    // (A copy of a button has no listeners, so every card binds its own.)
    void OnCreated() override;

private:
    void RaiseProgress();
    void Claim();

    engine::Ref<Shop> shopRef;
    std::shared_ptr<ShopItemData> data;
};

}  // namespace game
