// Image: a UI piece showing a sprite (a content path; none: a flat colour)
// tinted by its colour over its rectangle, optionally only partly: filled
// horizontally (from the left, or the right when reversed), vertically (from
// the bottom, or the top when reversed) or radially, a hand sweeping 360°
// from 12 o'clock clockwise or counter-clockwise. The sprite is cut by the
// fill, not squeezed.
//
//   auto& ring = obj.AddComponent<engine::Image>();
//   ring.Sprite = "sprites/ui/ring.svg";
//   ring.Fill = engine::FillMethod::Radial360;
//   ring.FillAmount = 0.25f;                 // the top-right quarter
//   ring.SetNativeSize();                    // the UIRect takes the sprite's own size
#pragma once
#include <string>

#include "engine/gfx/Geometry.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
const char* FillMethodName(FillMethod m);

class Image : public Graphic {
    QUIV_COMPONENT(Image)
public:
    std::string Sprite;
    FillMethod Fill = FillMethod::None;
    float FillAmount = 1;        // 0..1 (values outside are clamped)
    bool FillClockwise = true;   // radial
    bool FillReversed = false;   // horizontal: from the right; vertical: from the top

    // The rectangle takes the sprite's natural size in canvas units; without a
    // sprite, a renderer or a readable file it stays as it is (logged).
    void SetNativeSize();

    // The screen-space triangles of the filled part (tinted by `color`); empty for an unfilled image.
    gfx::Mesh FillMesh(const Affine2& toScreen, Rect rect, engine::Color color) const;

    void Draw(const DrawContext& context) const override;
    void ListFields(FieldVisitor& f) override;
};

}  // namespace engine
