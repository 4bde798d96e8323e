/*
 * Looks up shop records by ID and moves their unlock progress. OnCreated builds the maps and the
 * list of items to unlock from the two item lists, and the Update, Claim and Unlock calls then
 * work through those maps. Progress is held both in the record and in a saved list of
 * DataController, with the ID as index; UpdateProgress keeps the two in step.
 * DataController::LoadData feeds the saved values back in, so the maps must be filled before it
 * runs.
 */
#include "game/services/AssetController.h"

#include "game/services/DataController.h"
#include "game/services/GlobalController.h"

namespace game {

int ShopItemData::UCCurrent() const {
    // Read live from the saved data, so a Level item's own counter matters only while there is no
    // DataController.
    if (UnlockBy == UnlockConditions::Level)
        if (auto* data = DataController::Instance()) return data->Data.LevelIndex;
    return ucCurrent;
}

bool ShopItemData::IsUnlocked() const {
    // The testing switch opens every item, whatever its progress.
    if (auto* global = GlobalController::Instance(); global && global->ForTesting) return true;
    return UCCurrent() >= UCTotal;
}

void AssetController::OnCreated() {
    // An instance that fails to register leaves its maps empty.
    if (!Register()) return;
    for (auto& item : ListSkinItemData) {
        if (item->LevelLimit != 0) ListItemsToUnlock.push_back(item);
        // The map shares the record with the lists, so progress set through one shows in the
        // others. Of two items with the same ID, the later one stays in the map.
        SkinItems[item->ID] = item;
    }
    for (auto& item : ListWeaponItemData) {
        if (item->LevelLimit != 0) ListItemsToUnlock.push_back(item);
        WeaponItems[item->ID] = item;
    }
}

namespace {
// Progress never goes down; with saveData the saved list follows and is saved.
void UpdateProgress(std::map<int, ShopItemRecord>& items, std::vector<int> GameData::*list, int id, int current, bool saveData) {
    auto it = items.find(id);
    if (it == items.end()) return;
    auto* data = DataController::Instance();
    if (!data) return;
    std::vector<int>& saved = data->Data.*list;
    if (id < 0 || size_t(id) >= saved.size()) return;  // a list shorter than the catalogue: nothing to compare with
    // Equal values pass on purpose: LoadData sends each saved value back with saveData false, and
    // the record, whose counter starts at 0, must still take it. With 3 saved, 2 is ignored, 3
    // refreshes the record, and 5 raises it.
    if (current < saved[size_t(id)]) return;
    it->second->SetUCCurrent(current);
    if (saveData) {
        saved[size_t(id)] = current;
        data->SaveData();
    }
}
}  // namespace

void AssetController::UpdateSkinItemUC(int id, int current, bool saveData) {
    UpdateProgress(SkinItems, &GameData::SkinUnlockProgress, id, current, saveData);
}

void AssetController::UpdateWeaponItemUC(int id, int current, bool saveData) {
    UpdateProgress(WeaponItems, &GameData::WeaponUnlockProgress, id, current, saveData);
}

void AssetController::ClaimSkinID(int id) {
    auto it = SkinItems.find(id);
    auto* data = DataController::Instance();
    // The ID is added in memory only and reaches the store with the next SaveData; claiming twice
    // lists it twice.
    if (it != SkinItems.end() && data && it->second->IsUnlocked()) data->Data.SkinIDs.push_back(id);
}

void AssetController::ClaimWeaponID(int id) {
    auto it = WeaponItems.find(id);
    auto* data = DataController::Instance();
    if (it != WeaponItems.end() && data && it->second->IsUnlocked()) data->Data.WeaponIDs.push_back(id);
}

void AssetController::UnlockSkin(int id) {
    auto it = SkinItems.find(id);
    if (it == SkinItems.end()) return;
    // Fills the progress up to UCTotal, the mark IsUnlocked compares with, before the skin is
    // equipped. Saved progress already above UCTotal stays as it is.
    UpdateSkinItemUC(id, it->second->UCTotal, true);
    if (auto* data = DataController::Instance()) data->Data.SkinID = id;
}

void AssetController::UnlockWeapon(int id) {
    auto it = WeaponItems.find(id);
    if (it == WeaponItems.end()) return;
    UpdateWeaponItemUC(id, it->second->UCTotal, true);
    if (auto* data = DataController::Instance()) data->Data.WeaponID = id;
}

void AssetController::UnlockItem(const ShopItemData& item) {
    if (item.Type == ItemType::Weapon) UnlockWeapon(item.ID);
    else if (item.Type == ItemType::Skin) UnlockSkin(item.ID);
}

namespace {
// Works on the two lists alone; maps already built by OnCreated do not gain the new item.
void AddItem(std::vector<ShopItemRecord>& records, std::vector<std::string>& pictures, ItemType type) {
    auto item = std::make_shared<ShopItemData>();
    item->ID = int(records.size());
    // Borrows the last picture as a starting value, and pushes it below as well so that both lists
    // grow together.
    item->AvatarSprite = pictures.empty() ? std::string() : pictures.back();
    item->UCTotal = 1;
    item->Type = type;
    records.push_back(item);
    pictures.push_back(item->AvatarSprite);
}
void RemoveItem(std::vector<ShopItemRecord>& records, std::vector<std::string>& pictures, int index) {
    // Each list is checked against its own size, since the two may differ in length. The records
    // that remain keep their IDs.
    if (index >= 0 && size_t(index) < records.size()) records.erase(records.begin() + index);
    if (index >= 0 && size_t(index) < pictures.size()) pictures.erase(pictures.begin() + index);
}
}  // namespace

void AssetController::AddSkin() { AddItem(ListSkinItemData, ListSkinSprites, ItemType::Skin); }
void AssetController::AddWeapon() { AddItem(ListWeaponItemData, ListHeadsetSprites, ItemType::Weapon); }
void AssetController::RemoveSkin(int index) { RemoveItem(ListSkinItemData, ListSkinSprites, index); }
void AssetController::RemoveWeapon(int index) { RemoveItem(ListWeaponItemData, ListHeadsetSprites, index); }

std::vector<std::string> AssetController::EquippedOutfit() const {
    std::vector<std::string> out;
    const auto* data = DataController::Instance();
    if (!data) return out;
    auto add = [&out](const std::map<int, ShopItemRecord>& items, int id) {
        auto it = items.find(id);
        // Unknown IDs and items without a material are skipped, so the result holds at most two
        // names.
        if (it != items.end() && !it->second->MainMaterial.empty()) out.push_back(it->second->MainMaterial);
    };
    add(WeaponItems, data->Data.WeaponID);
    add(SkinItems, data->Data.SkinID);
    return out;
}

int AssetController::Compare(const ShopItemData& x, const ShopItemData& y) {
    // The lock state is looked at before the limits, so an unlocked x comes first even when y is
    // unlocked too.
    if (x.IsUnlocked()) return -1;
    if (y.IsUnlocked()) return 1;
    if (x.LevelLimit < y.LevelLimit) return -1;
    if (x.UCTotal < y.UCTotal) return -1;
    return 1;
}

void AssetController::ListFields(engine::FieldVisitor& f) {
    f.Value("ListSkinSprites", ListSkinSprites);
    f.Value("ListHeadsetSprites", ListHeadsetSprites);
    f.Value("SkinItems", SkinItems.size());
    f.Value("WeaponItems", WeaponItems.size());
}

}  // namespace game
