// PlaneBackground: gives a scene one of several sprite-and-colour pairs,
// picked at random: the colour for a ground plane's own material ("_Color";
// other renderers of the same material keep theirs), the sprite for a
// background sprite. At start only with autoStart; ChangeColor any time.
// Instance is the one created last.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/MeshRenderer.h"
#include "engine/ui/SpriteRenderer.h"
#include "game/services/Singleton.h"

namespace game {

struct BackgroundColorSpritePair {
    std::string Sprite;
    engine::Color PlaneColor;
};

class PlaneBackground : public Latest<PlaneBackground> {
    QUIV_COMPONENT(PlaneBackground)
public:
    std::vector<BackgroundColorSpritePair> colorSpritePairs;
    engine::Ref<engine::MeshRenderer> planeMesh;
    engine::Ref<engine::SpriteRenderer> background;
    bool autoStart = false;

    void ChangeColor();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override { if (autoStart) ChangeColor(); }
};

}  // namespace game
