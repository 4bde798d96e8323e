// GradientBackground: gives a scene one of several colour pairs when it
// starts, picked at random: one colour for a camera's background, the other
// for a skyline sprite drawn over it. Instance is the one created last, so
// other code can ask it for a new scheme.
#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/SpriteRenderer.h"

namespace game {

struct ColorPair {
    engine::Color CameraColor;
    engine::Color SkylineColor;
};

class GradientBackground : public engine::Component {
    QUIV_COMPONENT(GradientBackground)
public:
    static GradientBackground* Instance() { return latest.Get(); }

    std::vector<ColorPair> colorPairs;
    engine::Ref<engine::Camera> bgCamera;
    engine::Ref<engine::SpriteRenderer> skyline;

    // A new random pair; none set: the camera and the skyline keep their look.
    void ChangeColor();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override { latest = this; }
    void OnStarted() override { ChangeColor(); }

private:
    static inline engine::Ref<GradientBackground> latest;  // the last one created, not the first: no Singleton
};

}  // namespace game
