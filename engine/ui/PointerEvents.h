// Pointer events: what the event system tells components about the pointer.
// A component takes an event by implementing its handler interface; the event
// goes to the topmost object under the pointer that takes input, and from it
// up to the nearest object (itself or an ancestor) that has an active,
// enabled component with that handler. Every such component of that object
// gets it. For one touch the order is:
//   down, [begin drag, drag..., end drag], up, click
// Click only when the pointer is released over the same object that got the
// down (the same handler object after bubbling). Enter and leave follow the
// objects under the pointer as it moves, with or without a press.
//
//   class Tile : public engine::Component, public engine::BeginDragHandler,
//                public engine::DragHandler, public engine::PointerUpHandler {
//       void OnBeginDrag(const engine::PointerEventData& e) override { start = e.WorldPosition; }
//       void OnDrag(const engine::PointerEventData& e) override { ... }
//       void OnPointerUp(const engine::PointerEventData& e) override { Drop(e.CurrentRaycast.Get()); }
//   };
#pragma once
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Object;

struct PointerEventData {
    Vec2 Position;              // screen pixels now (origin top-left)
    Vec2 PressPosition;         // where the pointer went down
    Vec2 Delta;                 // since the previous pointer sample
    Vec3 WorldPosition;         // the pointer on the plane z = 0, through the main camera
    Vec3 PressWorldPosition;
    Ref<Object> CurrentRaycast; // the object under the pointer now (before bubbling); none over nothing
    Ref<Object> PressRaycast;   // the object under the pointer when it went down
    Ref<Object> PointerPress;   // the object that took the down (after bubbling)
    Ref<Object> PointerDrag;    // the object that takes the drag
    bool Pressed = false;       // the pointer is down
    bool Dragging = false;      // moved past the drag threshold while down
    bool EligibleForClick = false;
};

struct PointerDownHandler { virtual ~PointerDownHandler() = default; virtual void OnPointerDown(const PointerEventData&) = 0; };
struct PointerUpHandler { virtual ~PointerUpHandler() = default; virtual void OnPointerUp(const PointerEventData&) = 0; };
struct PointerClickHandler { virtual ~PointerClickHandler() = default; virtual void OnPointerClick(const PointerEventData&) = 0; };
struct BeginDragHandler { virtual ~BeginDragHandler() = default; virtual void OnBeginDrag(const PointerEventData&) = 0; };
struct DragHandler { virtual ~DragHandler() = default; virtual void OnDrag(const PointerEventData&) = 0; };
struct EndDragHandler { virtual ~EndDragHandler() = default; virtual void OnEndDrag(const PointerEventData&) = 0; };
struct PointerEnterHandler { virtual ~PointerEnterHandler() = default; virtual void OnPointerEnter(const PointerEventData&) = 0; };
struct PointerLeaveHandler { virtual ~PointerLeaveHandler() = default; virtual void OnPointerLeave(const PointerEventData&) = 0; };
// The selected object is the nearest select handler above the last press (none: nothing selected).
struct SelectHandler { virtual ~SelectHandler() = default; virtual void OnSelect(const PointerEventData&) = 0; };
struct DeselectHandler { virtual ~DeselectHandler() = default; virtual void OnDeselect(const PointerEventData&) = 0; };

}  // namespace engine
