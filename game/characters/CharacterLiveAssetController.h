// CharacterLiveAssetController: a character's outfit: which body skin it
// wears (a skin of its skeleton, one per skin id) and which held item (a
// weapon object, one per weapon id; shown to the player as a headset) goes
// with it. A skin may carry its own item (attachedWeapons[skin id]); one that
// carries none (-1) shows the item last chosen with ChangeWeapon.
//
//   auto& outfit = performer.AddComponent<game::CharacterLiveAssetController>();
//   outfit.skinRenderer = &graphic;                    // the performer's skeleton
//   outfit.skinMeshes = {"default", "outfit_denim"};
//   outfit.weapons = {&headsetA, &headsetB};
//   outfit.OnValidate();                               // an attached item per skin: none yet
//   outfit.ChangeWeapon(1);
//   outfit.ChangeSkin(1);
#pragma once
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/SkeletonPlayer.h"

namespace game {

class CharacterLiveAssetController : public engine::Component {
    QUIV_COMPONENT(CharacterLiveAssetController)
public:
    std::vector<engine::Ref<engine::Object>> weapons;
    std::vector<std::string> skinMeshes;  // skin names of skinRenderer's skeleton, by skin id
    engine::Ref<engine::SkeletonPlayer> skinRenderer;
    std::vector<int> attachedWeapons;     // by skin id: the weapon id it carries, or -1
    int lastActiveWeaponID = 0;

    void ChangeWeapon(int id);
    void ChangeSkin(int id);
    // The authoring step: an entry of attachedWeapons (-1) for every skin.
    void OnValidate();

    void ListFields(engine::FieldVisitor& f) override;
};

}  // namespace game
