// SpriteRenderer: a sprite in the world (performers, decor), outside any
// canvas: a content path (none: a flat colour) tinted by its colour, Size
// world units across, centred on its object and turned and scaled with it.
// Drawn through the main camera before the canvases, ordered by SortingOrder,
// then farther first (larger z), then tree order.
//
//   auto& s = decor.AddComponent<engine::SpriteRenderer>();
//   s.Sprite = "sprites/decor/lamp.svg";
//   s.Size = {1.5f, 3};
//   s.SortingOrder = -1;        // behind the performers
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Tween.h"
#include "engine/ui/Drawable.h"

namespace engine {

class SpriteRenderer : public Component, public AlphaTarget, public Drawable {
    QUIV_COMPONENT(SpriteRenderer)
public:
    std::string Sprite;
    engine::Color Color = engine::Color::White();
    Vec2 Size{1, 1};
    int SortingOrder = 0;

    Rect LocalRect() const { return {-Size.x / 2, -Size.y / 2, Size.x, Size.y}; }
    float GetAlpha() const override { return Color.a; }
    void SetAlpha(float alpha) override { Color.a = alpha; }
    int DrawOrder() const override { return SortingOrder; }
    void Draw(const DrawContext& context) const override { DrawSprite(context, Sprite, LocalRect(), Color); }
    void ListFields(FieldVisitor& f) override;
};

}  // namespace engine
