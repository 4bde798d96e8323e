/*
 * Shows a character's held item and sets its skeleton's skin. ChangeWeapon stores its id in
 * lastActiveWeaponID, which ChangeSkin reads later, so the earlier weapon choice decides what a
 * skin without its own item shows.
 */
#include "game/characters/CharacterLiveAssetController.h"

namespace game {

void CharacterLiveAssetController::ChangeWeapon(int id) {
    // An id outside the list, such as -1, is stored too: every weapon is hidden, and skins without
    // their own item then show none.
    lastActiveWeaponID = id;
    for (size_t i = 0; i < weapons.size(); ++i)
        if (engine::Object* w = weapons[i].Get()) w->SetActive(int(i) == id);
}

void CharacterLiveAssetController::ChangeSkin(int id) {
    if (!weapons.empty()) {
        for (auto& w : weapons)
            if (w) w->SetActive(false);
        // A skin without an entry carries no item of its own.
        const int carried = id >= 0 && size_t(id) < attachedWeapons.size() ? attachedWeapons[size_t(id)] : -1;
        // With weapon 1 last chosen, a skin carrying -1 shows weapon 1 and a skin carrying 0 shows
        // weapon 0. The stored choice stays 1 in both cases.
        const int show = carried <= -1 ? lastActiveWeaponID : carried;
        if (show >= 0 && size_t(show) < weapons.size())
            if (engine::Object* w = weapons[size_t(show)].Get()) w->SetActive(true);
    }
    if (engine::SkeletonPlayer* renderer = skinRenderer.Get(); renderer && id >= 0 && size_t(id) < skinMeshes.size())
        if (engine::Skeleton* skeleton = renderer->GetSkeleton()) skeleton->SetSkin(skinMeshes[size_t(id)]);
}

void CharacterLiveAssetController::OnValidate() {
    while (attachedWeapons.size() < skinMeshes.size()) attachedWeapons.push_back(-1);
}

void CharacterLiveAssetController::ListFields(engine::FieldVisitor& f) {
    f.Refs("weapons", weapons);
    f.Value("skinMeshes", skinMeshes);
    f.Ref("skinRenderer", skinRenderer);
    f.Value("attachedWeapons", attachedWeapons);
    f.Value("lastActiveWeaponID", lastActiveWeaponID);
}

}  // namespace game
