// GradientBackground: gives a scene one of several colour pairs when it
// starts, picked at random: one colour for a camera's background, the other
// for a skyline sprite drawn over it. Instance is the one created last, so
// other code can ask it for a new scheme.
#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/SpriteRenderer.h"
#include "game/services/Singleton.h"

namespace game {

struct ColorPair {
    engine::Color CameraColor;
    engine::Color SkylineColor;
};

class GradientBackground : public Latest<GradientBackground> {
    QUIV_COMPONENT(GradientBackground)
public:
    std::vector<ColorPair> colorPairs;
    engine::Ref<engine::Camera> bgCamera;
    engine::Ref<engine::SpriteRenderer> skyline;

    // A new random pair; none set: the camera and the skyline keep their look.
    void ChangeColor();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override { ChangeColor(); }
};

}  // namespace game
