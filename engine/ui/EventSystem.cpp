/*
 * Turns pointer samples into events on scene objects and keeps the state of one gesture at a time.
 * A sample is first resolved to a hit, UI before world colliders; hover is then brought up to
 * date, and last the sample's action starts, continues or ends a press. Events go to the nearest
 * handler found by climbing from the hit, and the press and drag targets are fixed at the down, so
 * later samples reach them wherever the pointer is. Targets are kept as Refs because handlers may
 * destroy objects between steps.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <tuple>

#include "engine/core/Engine.h"
#include "engine/core/Services.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Collider2D.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Group.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/UILayout.h"

namespace engine {
namespace {


bool Inside(Vec2 p, Rect r) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

// The last piece in draw order under the point wins, so the walk keeps overwriting `hit`.
// In sight, a group that lets the pointer through still covers while it shows (`alpha`: the groups' product so far).
void HitWalk(Object& o, const UiFrame& frame, const Affine2& canvasToScreen, Vec2 screen, Object*& hit, bool sight,
             float alpha) {
    // Alpha is passed by value, so a group fades its own subtree and not its siblings. In sight,
    // groups of 0.5 and 0 multiply to 0 and a non-blocking one ends the walk here, children
    // included.
    for (const Group* g : o.GetComponents<Group>()) {
        if (!g->IsActiveAndEnabled()) continue;
        alpha *= g->Alpha;
        if (!g->BlocksRaycasts && !(sight && alpha > 0)) return;
    }
    const Vec2 local = Inverse(canvasToScreen * frame.toCanvas).Apply(screen);
    const bool inside = Inside(local, frame.rect);
    // Only a clipping object cuts off its children; elsewhere a child sticking out of its parent's
    // rectangle can still be hit.
    if (!inside && ScrollView::ClipsAt(o)) return;
    if (inside)
        for (const Graphic* g : o.GetComponents<Graphic>())
            if (g->IsActiveAndEnabled() && g->RaycastTarget) {
                hit = &o;
                break;
            }
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        Object& child = *o.Child(i);
        if (child.ActiveInHierarchy() && !child.IsPendingDestroy()) HitWalk(child, ChildFrame(frame, child), canvasToScreen, screen, hit, sight, alpha);
    }
}

bool Inert(const Object& o) {
    for (const Group* g : o.GetComponents<Group>())
        if (g->IsActiveAndEnabled() && !g->Interactable) return true;
    return false;
}

// Where bubbling may start: above the outermost non-interactable group on the way up.
Object* BubbleStart(Object* hit) {
    // The climb goes on past the first inert object, so the outermost one decides. With A > B
    // (inert) > C > D (inert) > E, a hit on E moves the start to C and then to A. An inert root
    // leaves null, and nothing gets the event.
    Object* start = hit;
    for (Object* o = hit; o; o = o->Parent())
        if (Inert(*o)) start = o->Parent();
    return start;
}

template <class H>
bool Handles(const Object& o) {
    for (auto& c : o.Components())
        if (c->IsAlive() && c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

// The first object with any one of the listed handlers wins, so a child that only takes the down
// keeps the press from a parent that takes clicks.
template <class... H>
Object* FindHandler(Object* hit) {
    for (Object* o = BubbleStart(hit); o; o = o->Parent())
        if ((Handles<H>(*o) || ...)) return o;
    return nullptr;
}

// Every active, enabled H on the object; handlers may destroy things, so the list is taken first.
template <class H, class Fn>
void Send(Object* target, Fn fn) {
    if (!target) return;
    std::vector<Ref<Component>> list;
    for (auto& c : target->Components())
        if (dynamic_cast<H*>(c.get())) list.emplace_back(c.get());
    // State is checked again just before each call: a component that an earlier handler destroyed
    // or disabled is skipped.
    for (auto& r : list)
        if (Component* c = r.Get(); c && c->IsActiveAndEnabled())
            if (H* h = dynamic_cast<H*>(c)) fn(*h);
}

}  // namespace

EventSystem::EventSystem(Engine& e) : engine(e), previous(Services::Get<EventSystem>()) {
    Services::Set(this);
    systemId = engine.AddSystem(Engine::Phase::BeforeFrame, [this] { Process(engine.GetInput().PointerThisFrame()); });
}

EventSystem::~EventSystem() {
    // The registered callback captures this object, so it has to go before the object does.
    engine.RemoveSystem(systemId);
    if (Services::Get<EventSystem>() == this) Services::Set(previous);
}

EventSystem* EventSystem::Current() { return Services::Get<EventSystem>(); }

PointerHit EventSystem::Raycast(Vec2 screen, Cover cover) const {
    Object* hit = nullptr;
    for (Canvas* canvas : CanvasesInDrawOrder(engine))
        HitWalk(canvas->GetObject(), CanvasFrame(*canvas), canvas->CanvasToScreenAffine(), screen, hit, cover == Cover::Sight, 1);
    // Any UI hit ends the search, so colliders behind it are never tested.
    if (hit) return {hit, true};

    const CameraView view = Camera::MainView(engine);
    // Keys compare field by field and the larger wins: at equal sorting, z 2 gives -2 and beats z
    // 5, which gives -5.
    std::tuple<int, float, int> best{0, 0, -1};
    int order = 0;
    VisitWorldObjects(engine, [&](Object& o) {
        ++order;
        for (const Collider2D* c : o.GetComponents<Collider2D>()) {
            if (!c->IsActiveAndEnabled()) continue;
            const float z = o.WorldPosition().z;
            if (!view.Orthographic && z - view.Position.z <= 0) continue;  // behind the camera
            // The screen point is projected onto the plane at the object's own depth, then taken
            // into its units, where the collider's shape is defined.
            const Vec3 p = view.ScreenToPlane(screen, z);
            if (!c->ContainsLocal(Inverse(WorldAffineOf(o)).Apply(p.xy()))) continue;
            const SpriteRenderer* s = o.GetComponent<SpriteRenderer>();
            const std::tuple<int, float, int> key{s ? s->SortingOrder : 0, -z, order};
            // The first candidate is taken without comparing, since a key with sorting -1 would
            // lose to the initial best.
            if (!hit || key > best) {
                hit = &o;
                best = key;
            }
            // The key belongs to the object, so one collider containing the point is enough.
            break;
        }
    });
    return {hit, false};
}

// Looks for the same handlers as Press, so the answer matches where a real down would go.
Object* EventSystem::PressTargetAt(Vec2 screen, Cover cover) const {
    return FindHandler<PointerDownHandler, PointerUpHandler, PointerClickHandler>(Raycast(screen, cover).object);
}

void EventSystem::Tap(Object& target, Vec2 at) {
    // Uses event data of its own, and leaves hover and selection untouched.
    PointerEventData d;
    d.Position = d.PressPosition = at;
    d.PointerPress = &target;
    d.EligibleForClick = true;
    Ref<Object> alive = &target;  // a handler may destroy it
    Send<PointerDownHandler>(alive.Get(), [&](PointerDownHandler& h) { h.OnPointerDown(d); });
    Send<PointerUpHandler>(alive.Get(), [&](PointerUpHandler& h) { h.OnPointerUp(d); });
    Send<PointerClickHandler>(alive.Get(), [&](PointerClickHandler& h) { h.OnPointerClick(d); });
}

void EventSystem::Process(const std::vector<PointerSample>& samples) {
    for (const PointerSample& s : samples) Process(s);
}

void EventSystem::Process(const PointerSample& sample) {
    const Vec2 before = data.Position;
    data.Delta = started ? sample.screen - before : Vec2{};
    data.Position = sample.screen;
    started = true;
    const PointerHit hit = Raycast(sample.screen);
    overUi = hit.ui;
    data.CurrentRaycast = hit.object;
    data.WorldPosition = Camera::MainView(engine).ScreenToPlane(sample.screen, 0);
    // Runs before the action, so on a touch the enter comes ahead of the down.
    Hover(hit.object);
    switch (sample.action) {
        case PointerAction::Down:
            if (data.Pressed) Release();  // the up was lost
            Press();
            break;
        case PointerAction::Move:
            if (data.Pressed) Move();
            break;
        case PointerAction::Up:
            if (!data.Pressed) break;
            // A down at (100, 100) followed directly by an up at (100, 130) still begins a drag
            // here, which Release then ends.
            if (data.Delta.x != 0 || data.Delta.y != 0) Move();  // the last stretch counts as a drag move
            Release();
            break;
    }
}

void EventSystem::Press() {
    // Read again from the Ref, as a hover handler may have destroyed the object.
    Object* hit = data.CurrentRaycast.Get();
    data.Pressed = true;
    data.Dragging = false;
    data.EligibleForClick = true;
    // The jump from the pointer's last place to this one is not movement within the gesture.
    data.Delta = {};
    data.PressPosition = data.Position;
    data.PressWorldPosition = data.WorldPosition;
    data.PressRaycast = hit;
    // Press and drag are looked up separately, so a button inside a list can take the press while
    // the list takes the drag.
    data.PointerPress = FindHandler<PointerDownHandler, PointerUpHandler, PointerClickHandler>(hit);
    data.PointerDrag = FindHandler<BeginDragHandler, DragHandler, EndDragHandler>(hit);
    Select(FindHandler<SelectHandler>(hit));
    Send<PointerDownHandler>(data.PointerPress.Get(), [&](PointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::Move() {
    // A move of (6, 8) is 10 long and just reaches the default threshold. Once begun, the drag
    // lasts until the release, even if the pointer comes back.
    if (!data.Dragging && data.PointerDrag && (data.Position - data.PressPosition).Length() >= DragThreshold) {
        data.Dragging = true;
        Send<BeginDragHandler>(data.PointerDrag.Get(), [&](BeginDragHandler& h) { h.OnBeginDrag(data); });
        if (data.PointerPress && data.PointerPress != data.PointerDrag) {
            Send<PointerUpHandler>(data.PointerPress.Get(), [&](PointerUpHandler& h) { h.OnPointerUp(data); });
            data.EligibleForClick = false;
            // Clearing the target keeps Release from sending a second up. When press and drag are
            // the same object this branch is skipped, and a click can still follow the drag.
            data.PointerPress.Reset();
        }
    }
    if (data.Dragging) Send<DragHandler>(data.PointerDrag.Get(), [&](DragHandler& h) { h.OnDrag(data); });
}

void EventSystem::Release() {
    // Found before any handler runs, so changes they make to the tree do not alter what the
    // pointer was released over.
    Object* over = FindHandler<PointerDownHandler, PointerUpHandler, PointerClickHandler>(data.CurrentRaycast.Get());
    if (data.Dragging) Send<EndDragHandler>(data.PointerDrag.Get(), [&](EndDragHandler& h) { h.OnEndDrag(data); });
    const Ref<Object> press = data.PointerPress;
    Send<PointerUpHandler>(press.Get(), [&](PointerUpHandler& h) { h.OnPointerUp(data); });
    if (press && data.EligibleForClick && over == press.Get())
        Send<PointerClickHandler>(press.Get(), [&](PointerClickHandler& h) { h.OnPointerClick(data); });
    // Cleared after the events, so the end-drag, up and click handlers still see the gesture's
    // state.
    data.Pressed = false;
    data.Dragging = false;
    data.EligibleForClick = false;
    data.PointerPress.Reset();
    data.PointerDrag.Reset();
}

void EventSystem::Hover(Object* hit) {
    std::vector<Ref<Object>> now;
    for (Object* o = hit ? BubbleStart(hit) : nullptr; o; o = o->Parent()) now.emplace_back(o);
    auto contains = [](const std::vector<Ref<Object>>& list, const Ref<Object>& o) { return std::find(list.begin(), list.end(), o) != list.end(); };
    const std::vector<Ref<Object>> was = std::move(hovered);
    // Stored before any handler is called. Moving from one child to its sibling sends events to
    // those two only, because their shared parent is in both lists. Leaves go innermost first,
    // enters outermost first.
    hovered = now;
    for (const Ref<Object>& o : was)
        if (o && !contains(now, o)) Send<PointerLeaveHandler>(o.Get(), [&](PointerLeaveHandler& h) { h.OnPointerLeave(data); });
    for (auto it = now.rbegin(); it != now.rend(); ++it)
        if (*it && !contains(was, *it)) Send<PointerEnterHandler>(it->Get(), [&](PointerEnterHandler& h) { h.OnPointerEnter(data); });
}

void EventSystem::Select(Object* target) {
    if (selected == target) return;
    Object* old = selected.Get();
    // Set before the events, so handlers that ask for the selection already see the new one. A
    // null target, from a press on nothing selectable, just deselects.
    selected = target;
    Send<DeselectHandler>(old, [&](DeselectHandler& h) { h.OnDeselect(data); });
    Send<SelectHandler>(target, [&](SelectHandler& h) { h.OnSelect(data); });
}

}  // namespace engine
