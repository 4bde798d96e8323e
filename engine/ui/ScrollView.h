// ScrollView: a viewport that shows part of a larger content object and moves
// the content (by its local position) when dragged. Movement is clamped: the
// content never leaves a gap at an edge; along an axis where the content is
// not larger than the viewport it does not move. After a drag the content may
// coast on (Inertia), slowing down to DecelerationRate of its speed per second.
// The viewport (this object unless set) clips what is drawn and hit below it.
//
// Normalised position: x 0 = left edge shown, 1 = right edge; y 0 = bottom, 1 = top.
// Other components may forward drags to OnBeginDrag / OnDrag / OnEndDrag (a
// button inside the list hands its drags on, so the list scrolls).
//
//   auto& list = panel.AddComponent<engine::ScrollView>();
//   list.Content = &grid;
//   list.Horizontal = false;
//   list.OnValueChanged.Add([](engine::Vec2 p) { ... });
//   list.SetNormalizedPosition({0, 1});         // to the top
//   list.Reveal(card);                          // scrolled just enough to show the card
#pragma once
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Signal.h"

namespace engine {

class ScrollView : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler {
    QUIV_COMPONENT(ScrollView)
public:
    Ref<Object> Content;
    Ref<Object> Viewport;          // none: this object
    bool Horizontal = true;
    bool Vertical = true;
    bool Inertia = true;
    float DecelerationRate = 0.135f;
    bool ClipContent = true;
    Signal<Vec2> OnValueChanged;   // the normalised position, when it changes

    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);  // clamped to 0..1; axes that cannot scroll are left alone
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, NormalizedPosition().y}); }
    void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({NormalizedPosition().x, y}); }
    Vec2 Velocity() const { return velocity; }  // canvas units per second
    void StopMovement() { velocity = {}; }
    // Moves the content the least that brings `child` (an object in it) inside the viewport,
    // within the content's edges; a child larger than the viewport shows its top-left part.
    void Reveal(const Object& child);
    bool IsDragging() const { return dragging; }
    Object& ViewportObject() const;

    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;

    // Whether an object is the clipping viewport of an enabled scroll view (on it or on its parent).
    static bool ClipsAt(const Object& object);

    void ListFields(FieldVisitor& f) override;

protected:
    void OnLateFrame() override;
    void OnDisabled() override;

private:
    struct Extent {
        Rect view, content;  // canvas space
        bool ok = false;
    };
    Extent Measure() const;
    void MoveContent(Vec2 canvasDelta);
    Vec2 Overshoot(const Extent& e) const;  // the canvas move that puts the content back inside
    void Clamp();
    void NotifyIfMoved();

    bool dragging = false;
    Vec2 pointerStart;      // canvas space
    Vec3 contentStart;      // local position at the start of the drag
    Vec2 velocity;
    Vec2 previous;
    bool havePrevious = false;
    Vec2 lastNotified{-1, -1};
};

}  // namespace engine
