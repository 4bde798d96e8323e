/*
 * Chooses one of two sprites from the performer's solo and writes it only on a change; without a
 * performer the grey one is used.
 */
#include "game/stage/SoloLook.h"

#include "game/stage/HumanItem.h"

namespace game {

bool SoloLook::Lit() const { return human && human->IsSoloed(); }

void SoloLook::Show() {
    if (!target) return;
    const std::string& sprite = Lit() ? LitSprite : GreySprite;
    // An empty path leaves the picture alone.
    if (!sprite.empty() && target->Sprite != sprite) target->Sprite = sprite;
}

void SoloLook::ListFields(engine::FieldVisitor& f) {
    f.Ref("human", human);
    f.Ref("target", target);
    f.Value("LitSprite", LitSprite);
    f.Value("GreySprite", GreySprite);
    f.Value("lit", Lit());
}

}  // namespace game
