// Graphic: the base of the UI pieces that show something in their rectangle
// (Image, RawImage, Label): a colour whose alpha is the piece's alpha (so
// alpha tweens reach it) and whether the piece takes pointer input.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Tween.h"
#include "engine/ui/Drawable.h"

namespace engine {

class Graphic : public Component, public AlphaTarget, public Drawable {
public:
    engine::Color Color = engine::Color::White();
    bool RaycastTarget = true;  // takes input: the pointer hits it (and stops there)

    float GetAlpha() const override { return Color.a; }
    void SetAlpha(float alpha) override { Color.a = alpha; }

protected:
    // The fields every graphic has, listed by each kind where its own list places them.
    void ListGraphicFields(FieldVisitor& f);
};

}  // namespace engine
