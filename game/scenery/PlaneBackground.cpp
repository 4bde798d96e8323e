/*
 * Picks one random pair and hands its colour to the plane and its sprite to the background, so the
 * two stay matched.
 */
#include "game/scenery/PlaneBackground.h"

#include "engine/core/Random.h"

namespace game {

void PlaneBackground::ChangeColor() {
    // An empty list leaves both looks unchanged and is never indexed.
    if (colorSpritePairs.empty()) return;
    const BackgroundColorSpritePair& pair = colorSpritePairs[size_t(engine::Rand().Range(0, int(colorSpritePairs.size())))];
    // The plane and background are checked separately, so one works without the other.
    if (auto* plane = planeMesh.Get()) plane->GetMaterial().SetColor("_Color", pair.PlaneColor);
    if (auto* sprite = background.Get()) sprite->Sprite = pair.Sprite;
}

void PlaneBackground::ListFields(engine::FieldVisitor& f) {
    for (size_t i = 0; i < colorSpritePairs.size(); ++i) {
        f.Value("colorSpritePairs[" + std::to_string(i) + "].Sprite", colorSpritePairs[i].Sprite);
        f.Value("colorSpritePairs[" + std::to_string(i) + "].PlaneColor", colorSpritePairs[i].PlaneColor);
    }
    f.Ref("planeMesh", planeMesh);
    f.Ref("background", background);
    f.Value("autoStart", autoStart);
}

}  // namespace game
