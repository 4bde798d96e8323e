/*
 * Draws one random pair and applies its two colours together, so camera and skyline always match.
 */
#include "game/scenery/GradientBackground.h"

#include "engine/core/Random.h"

namespace game {

void GradientBackground::ChangeColor() {
    if (colorPairs.empty()) return;
    const ColorPair& pair = colorPairs[size_t(engine::Rand().Range(0, int(colorPairs.size())))];
    // Either target may be missing; the other still gets its colour.
    if (auto* camera = bgCamera.Get()) camera->BackgroundColor = pair.CameraColor;
    if (auto* sprite = skyline.Get()) sprite->Color = pair.SkylineColor;
}

void GradientBackground::ListFields(engine::FieldVisitor& f) {
    // The index in each name keeps entries apart, as in "colorPairs[0].CameraColor".
    for (size_t i = 0; i < colorPairs.size(); ++i) {
        f.Value("colorPairs[" + std::to_string(i) + "].CameraColor", colorPairs[i].CameraColor);
        f.Value("colorPairs[" + std::to_string(i) + "].SkylineColor", colorPairs[i].SkylineColor);
    }
    f.Ref("bgCamera", bgCamera);
    f.Ref("skyline", skyline);
}

}  // namespace game
