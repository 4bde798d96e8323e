// EventSystem: turns the frame's pointer samples into pointer events on
// objects (see PointerEvents.h). It runs as an engine system at the start of
// each frame (BeforeFrame), reading engine.GetInput().PointerThisFrame().
//
// What the pointer hits, topmost first:
//  1. UI: the canvases from the highest SortingOrder down; in a canvas, the
//     piece drawn last (depth-first, later siblings over earlier ones, children
//     over their parent). A piece is hit when it is active and enabled, takes
//     input (RaycastTarget) and the point lies in its rectangle; nothing below a
//     group that does not block raycasts is hit, and nothing outside a scroll
//     view's viewport.
//  2. World colliders through the main camera: the highest SortingOrder of
//     the object's SpriteRenderer (0 without one), then the nearest to the
//     camera (smaller z), then the later in tree order.
// Gestures: a drag begins once the pointer has moved DragThreshold screen pixels
// (10 by default, straight-line distance) from where it went down, and only
// when some object above the hit takes drags. When the drag goes to a
// different object than the press, the press object gets its up at once and
// the touch can no longer click (a list scrolled from a button does not press it).
// A disabled component, or one below a group that is not interactable, gets no events.
//
//   engine::EventSystem events(engine);        // must not outlive the engine
//   engine::PointerHit hit = events.Raycast({540, 960});
#pragma once
#include <vector>

#include "engine/core/Input.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Engine;

struct PointerHit {
    Object* object = nullptr;
    bool ui = false;
};

class EventSystem {
public:
    static constexpr float kDefaultDragThreshold = 10;
    float DragThreshold = kDefaultDragThreshold;

    explicit EventSystem(Engine& engine);
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The last one made that still lives (kept by engine/core/Services.h).
    static EventSystem* Current();

    // What covers a point: what the pointer hits there, or what is in sight there, where a group
    // that lets the pointer through still covers while it shows (a panel fading in or out).
    enum class Cover { Pointer, Sight };
    PointerHit Raycast(Vec2 screen, Cover cover = Cover::Pointer) const;
    // The object a tap at this point would press (down, up and click go to it); none: nothing takes it.
    Object* PressTargetAt(Vec2 screen, Cover cover = Cover::Pointer) const;
    // Sends down, up and click to the handlers of `target` itself, as a tap on it would
    // (with the pointer at `at`); the pointer's own state is left alone.
    static void Tap(Object& target, Vec2 at);
    void Process(const std::vector<PointerSample>& samples);
    void Process(const PointerSample& sample);

    const PointerEventData& Pointer() const { return data; }
    Object* Selected() const { return selected.Get(); }
    bool IsPointerOverUI() const { return overUi; }

private:
    void Press();
    void Move();
    void Release();
    void Hover(Object* hit);
    void Select(Object* target);

    Engine& engine;
    int systemId = 0;
    EventSystem* previous = nullptr;
    PointerEventData data;
    bool started = false;                 // a sample has been seen (Delta needs one)
    bool overUi = false;
    std::vector<Ref<Object>> hovered;     // the objects the pointer is in, innermost first
    Ref<Object> selected;
};

}  // namespace engine
