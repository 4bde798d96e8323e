// AssetController: the catalogue of items the player can own (skins and
// headsets), indexed by ID, with each item's unlock progress kept in step with
// the saved progress lists.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/Types.h"
#include "game/services/Singleton.h"

namespace game {

// One item. Records are shared: lists, maps and shop cards hold the same object.
struct ShopItemData {
    int ID = 0;
    ItemType Type = ItemType::Skin;
    std::string AvatarSpriteLock;
    std::string AvatarSprite;
    std::string MainMaterial;
    std::string PartMaterial;
    UnlockConditions UnlockBy = UnlockConditions::Coin;
    int ValueInCoin = 0;
    int LevelLimit = 0;
    float AttackRange = 0;
    int UCTotal = 1;
    std::string UCDesc;

    // A Level item's progress is the saved level; the others keep their own.
    int UCCurrent() const;
    void SetUCCurrent(int value) { ucCurrent = value; }
    bool IsUnlocked() const;

private:
    int ucCurrent = 0;
};
// A shared record (ShopItem is the shop's card of one).
using ShopItemRecord = std::shared_ptr<ShopItemData>;

class AssetController : public Singleton<AssetController> {
    QUIV_COMPONENT(AssetController)
public:
    std::vector<std::string> ListSkinSprites;
    std::vector<std::string> ListHeadsetSprites;
    std::vector<std::string> ListDecoSprites;
    std::vector<ShopItemRecord> ListSkinItemData;
    std::vector<ShopItemRecord> ListWeaponItemData;
    std::vector<ShopItemRecord> ListItemsToUnlock;
    std::map<int, ShopItemRecord> WeaponItems;
    std::map<int, ShopItemRecord> SkinItems;

    void UpdateSkinItemUC(int id, int current, bool saveData = true);
    void UpdateWeaponItemUC(int id, int current, bool saveData = true);
    void ClaimSkinID(int id);
    void ClaimWeaponID(int id);
    void UnlockSkin(int id);
    void UnlockWeapon(int id);
    void UnlockItem(const ShopItemData& item);
    void AddSkin();
    void AddWeapon();
    void RemoveSkin(int index);
    void RemoveWeapon(int index);
    // The skeleton skins the equipped headset and outfit name (MainMaterial), headset first;
    // the performers and the shop's preview wear them over their own.
    std::vector<std::string> EquippedOutfit() const;
    // The catalogue's order of two records: negative when x comes first; never 0.
    static int Compare(const ShopItemData& x, const ShopItemData& y);

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override;
};

}  // namespace game
