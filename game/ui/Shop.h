// Shop: the skin shop panel. Two tabs of item cards in horizontal lists: the
// outfits (tab 1, grids[1]) and the headsets (tab 0, grids[0]). The cards are
// rebuilt every time the panel becomes active; buying spends coins (counted
// down on the panel's label over 1 s), videos unlock step by step, tapping an
// unlocked card equips it. The records, their progress and the owned lists
// belong to the catalogue and the saved game; the panel only shows them and
// calls their operations.
//
//   shop.Show();          // the home screen's "Shop" control
//   shop.OnTabSelect(0);  // the headsets
#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Group.h"
#include "engine/ui/Label.h"
#include "engine/ui/ParticleEffect.h"
#include "engine/ui/ScrollView.h"
#include "game/ui/ShopItem.h"
#include "game/widgets/UIToast.h"

namespace game {

class Shop : public engine::Component {
    QUIV_COMPONENT(Shop)
public:
    engine::Ref<ShopItem> shopItemPrefab;
    engine::Ref<engine::Group> canvasGroup;
    std::vector<engine::Ref<engine::Object>> grids;        // [0] headsets, [1] outfits
    std::vector<engine::Ref<engine::ScrollView>> scrolls;
    std::vector<engine::Ref<engine::Group>> tabCanvasGroups;
    std::vector<engine::Ref<engine::Object>> tabContents;
    engine::Ref<engine::Object> manequine;                 // the outfit preview; not driven here
    engine::Ref<engine::ParticleEffect> eConfetti;
    engine::Ref<engine::Label> txtCoin;
    engine::Ref<UIToast> toast;                            // says when no video is ready; may be none
    std::vector<engine::Ref<ShopItem>> listSkinItems;
    std::vector<engine::Ref<ShopItem>> listWeaponItems;
    engine::Ref<ShopItem> CurrentSkinItem, CurrentWeaponItem;

    void Show();
    void Hide();
    void OnTabSelect(int index);
    void SetUp();
    void Refresh();
    void CollectCoin(int value);
    void OnNotEnoughCoin();
    void OnNewAsset();
    void UpdateManequine() {}

    int SelectedTab() const { return selectedTab; }
    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnEnabled() override;

private:
    engine::Routine CoReposition();
    int selectedTab = 1;
};

}  // namespace game
