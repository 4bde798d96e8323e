/*
 * Dresses the skeleton in the equipped outfit and compares the two each frame, so a change made
 * elsewhere is picked up without a notification.
 */
#include "game/ui/OutfitPreview.h"

#include "game/services/AssetController.h"

namespace game {

void OutfitPreview::Apply() {
    auto* assets = AssetController::Instance();
    engine::Skeleton* skeleton = graphic ? graphic->GetSkeleton() : nullptr;
    if (!assets || !skeleton) return;
    wearing = assets->EquippedOutfit();
    if (!Skin.empty()) skeleton->SetSkin(Skin);
    skeleton->SetSkinLayers(wearing);
    applied = true;
}

void OutfitPreview::OnFrame() {
    auto* assets = AssetController::Instance();
    // An empty outfit equals the initial wearing, so applied is what makes the first Apply happen.
    if (assets && (!applied || assets->EquippedOutfit() != wearing)) Apply();
}

void OutfitPreview::ListFields(engine::FieldVisitor& f) {
    f.Ref("graphic", graphic);
    f.Value("Skin", Skin);
    f.Value("Wearing", wearing);
}

}  // namespace game
