// RawImage: a UI piece showing a rectangle of a texture file (UvRect, in 0..1
// of the texture, origin top-left) stretched over its rectangle, tinted by its colour.
//
//   auto& strip = obj.AddComponent<engine::RawImage>();
//   strip.Texture = "sprites/decor/strip.png";
//   strip.UvRect = {0.5f, 0, 0.5f, 1};       // the right half
#pragma once
#include <string>

#include "engine/gfx/Geometry.h"
#include "engine/ui/Graphic.h"

namespace engine {

class RawImage : public Graphic {
    QUIV_COMPONENT(RawImage)
public:
    std::string Texture;
    Rect UvRect = gfx::kFullUv;

    void Draw(const DrawContext& context) const override { DrawSprite(context, Texture, context.rect, Color, UvRect); }
    void ListFields(FieldVisitor& f) override;
};

}  // namespace engine
