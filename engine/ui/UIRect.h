// UIRect: the layout rectangle of a UI object (an object below a Canvas).
//
// The rule, from the parent's rectangle P (in the parent's own units):
//   size      = (AnchorMax - AnchorMin) * P.size + SizeDelta
//   anchor    = P.min + lerp(AnchorMin, AnchorMax, Pivot) * P.size
//   pivot at  = anchor + the object's local position (x, y)
// and the rectangle spans [-Pivot * size, (1 - Pivot) * size] around the pivot,
// turned by the local z angle and scaled by the local scale about the pivot.
// So the object's local position *is* its anchored position: tweens that move
// the local position move the UI element, and with centred anchors in a
// parent whose pivot is centred it is the offset from the parent's centre,
// in canvas units, y up. Units: canvas units at the top, and each object's
// own units below (a parent's scale scales its children).
// An object below a canvas without a UIRect is laid out as one with centred
// anchors and pivot and no size (a point). The canvas object's rectangle is the
// whole canvas, centred.
//
//   auto& r = panel.AddComponent<engine::UIRect>();
//   r.AnchorMin = {0, 1}; r.AnchorMax = {1, 1};   // stretched along the top
//   r.Pivot = {0.5f, 1}; r.SizeDelta = {0, 200};
//   engine::Rect onScreen = r.ScreenRect();
//   r.SetWorldPosition(pointerWorld);              // the drag copy follows the pointer
#pragma once
#include <array>

#include "engine/core/Component.h"

namespace engine {

class Canvas;

class UIRect : public Component {
    QUIV_COMPONENT(UIRect)
public:
    Vec2 AnchorMin{0.5f, 0.5f};
    Vec2 AnchorMax{0.5f, 0.5f};
    Vec2 Pivot{0.5f, 0.5f};
    Vec2 SizeDelta{100, 100};

    Vec2 AnchoredPosition() const { return GetObject().LocalPosition().xy(); }
    void SetAnchoredPosition(Vec2 p);
    // The size the rule gives now; SetSize changes SizeDelta so the size becomes `size`.
    Vec2 Size() const;
    void SetSize(Vec2 size);
    // The rectangle in the object's own units, pivot at the origin.
    Rect LocalRect() const;
    // Axis-aligned bounds in canvas space and on screen (pixels, origin top-left).
    Rect CanvasRect() const;
    Rect ScreenRect() const;
    // Corners on screen: top-left, top-right, bottom-right, bottom-left of the rectangle.
    std::array<Vec2, 4> ScreenCorners() const;
    bool ContainsScreenPoint(Vec2 screen) const;
    // A screen point in the object's own units (pivot at the origin, y up).
    Vec2 ScreenToLocal(Vec2 screen) const;

    // The pivot in world space, on the canvas plane; SetWorldPosition moves the
    // local position so the pivot shows at the world point (z of the local position kept).
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 world);
    Vec2 CanvasPosition() const;           // the pivot in canvas space
    void SetCanvasPosition(Vec2 canvas);

    Canvas* GetCanvas() const;             // the root canvas above, none outside a canvas

    void ListFields(FieldVisitor& f) override;
};

// The UIRect of an object, added when missing.
UIRect& EnsureRect(Object& object);

}  // namespace engine
