// RawImage: a UI piece showing a rectangle of a texture file (UvRect, in 0..1
// of the texture, origin top-left) stretched over its rectangle, tinted by its colour.
// With Repeat the texture repeats past its edges, so a UvRect beyond 0..1 (a
// scrolling background's) shows it again, seamlessly; without, the edge texels stretch.
//
//   auto& strip = obj.AddComponent<engine::RawImage>();
//   strip.Texture = "sprites/decor/strip.png";
//   strip.UvRect = {0.5f, 0, 0.5f, 1};       // the right half
//   strip.Repeat = true;
//   strip.UvRect.x += 0.01f;                 // scrolls, wrapping round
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
    bool Repeat = false;

    void Draw(const DrawContext& context) const override { DrawSprite(context, Texture, context.rect, Color, UvRect, Repeat); }
    void ListFields(FieldVisitor& f) override;
};

}  // namespace engine
