/*
 * Scrolls a content object under a viewport by drag, by coasting after a drag, or on request from
 * code. A move is worked out in canvas space from freshly measured rectangles, then written to the
 * content's local position in its parent's units. A drag runs from OnBeginDrag through OnDrag to
 * OnEndDrag; meanwhile OnLateFrame estimates the content's speed and, once the drag is over,
 * spends it as coasting. These paths share the velocity, the position seen by the last late frame
 * and the position last reported to listeners.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UILayout.h"

namespace engine {
namespace {
// The margin keeps rounding noise from making an equal-sized axis scroll. It also means a
// scrollable axis has content larger than the view, so NormalizedPosition never divides by zero.
bool Scrollable(float content, float view) { return content > view + 1e-3f; }
}  // namespace

Object& ScrollView::ViewportObject() const { return Viewport ? *Viewport : GetObject(); }

// Both rectangles are axis-aligned bounds in canvas space, so scale is included and turned content
// counts as its enclosing box. Without Content, or with either object outside a canvas, ok stays
// false and the rectangles carry no measurement.
ScrollView::Extent ScrollView::Measure() const {
    Extent e;
    if (!Content) return e;
    auto v = FrameOf(ViewportObject());
    auto c = FrameOf(*Content);
    if (!v || !c) return e;
    e.view = Bounds(Corners(v->toCanvas, v->rect));
    e.content = Bounds(Corners(c->toCanvas, c->rect));
    e.ok = true;
    return e;
}

void ScrollView::MoveContent(Vec2 canvasDelta) {
    if (!Content || (canvasDelta.x == 0 && canvasDelta.y == 0)) return;
    Object& content = *Content;
    // The local position lives in the parent's units.
    Vec2 local = canvasDelta;
    // Only the linear part of the inverse applies, because a delta has no origin: under a parent
    // scaled by 2, a canvas move of 10 becomes a local move of 5.
    if (content.Parent())
        if (auto p = FrameOf(*content.Parent())) local = Inverse(p->toCanvas).ApplyLinear(canvasDelta);
    Transform& t = content.GetTransform();
    t.localPosition = {t.localPosition.x + local.x, t.localPosition.y + local.y, t.localPosition.z};
}

// With a view of 0..100 and content 300 long, content starting at 20 gives -20, and content
// starting at -250 ends at 50 and gives 50. An axis that is switched off or cannot scroll gives 0.
Vec2 ScrollView::Overshoot(const Extent& e) const {
    auto axis = [](float cMin, float cSize, float vMin, float vSize) {
        if (!Scrollable(cSize, vSize)) return 0.0f;
        if (cMin > vMin) return vMin - cMin;
        if (cMin + cSize < vMin + vSize) return (vMin + vSize) - (cMin + cSize);
        return 0.0f;
    };
    return {Horizontal ? axis(e.content.x, e.content.w, e.view.x, e.view.w) : 0.0f,
            Vertical ? axis(e.content.y, e.content.h, e.view.y, e.view.h) : 0.0f};
}

void ScrollView::Clamp() {
    const Extent e = Measure();
    if (e.ok) MoveContent(Overshoot(e));
}

Vec2 ScrollView::NormalizedPosition() const {
    const Extent e = Measure();
    if (!e.ok) return {};
    auto axis = [](float cMin, float cSize, float vMin, float vSize) {
        if (!Scrollable(cSize, vSize)) return 0.0f;
        // Content 300 long starting at -50 under a view of 0..100 gives 50 / 200 = 0.25. The clamp
        // hides an overshoot from listeners.
        return std::clamp((vMin - cMin) / (cSize - vSize), 0.0f, 1.0f);
    };
    return {axis(e.content.x, e.content.w, e.view.x, e.view.w), axis(e.content.y, e.content.h, e.view.y, e.view.h)};
}

void ScrollView::SetNormalizedPosition(Vec2 p) {
    const Extent e = Measure();
    if (!e.ok) return;
    // Settles the position before the move, so that a first call records a starting point and the
    // move itself is then seen as a change. Horizontal and Vertical are not consulted here: code
    // can place an axis that drags leave alone.
    NotifyIfMoved();
    auto axis = [](float n, float cMin, float cSize, float vMin, float vSize) {
        // A NaN would pass through the clamp and spoil the local position for good, so such an
        // axis stays where it is.
        if (!Scrollable(cSize, vSize) || !std::isfinite(n)) return 0.0f;
        const float want = vMin - std::clamp(n, 0.0f, 1.0f) * (cSize - vSize);
        return want - cMin;
    };
    MoveContent({axis(p.x, e.content.x, e.content.w, e.view.x, e.view.w), axis(p.y, e.content.y, e.content.h, e.view.y, e.view.h)});
    NotifyIfMoved();
}

void ScrollView::Reveal(const Object& child) {
    const Extent e = Measure();
    const auto c = FrameOf(child);
    // The order matters: e.ok implies that Content is set, which makes the dereference valid.
    if (!e.ok || !c || !child.IsChildOf(*Content)) return;
    const Rect r = Bounds(Corners(c->toCanvas, c->rect));
    // Canvas y grows upwards: the top edge is y + h.
    auto axis = [](float rMin, float rSize, float vMin, float vSize, bool topFirst) {
        // For a view of 0..100 and a child at 120..150, low is -120 and high is -50. The negative
        // high means the child sticks out at the far end, so the content moves by -50, the smaller
        // shift.
        const float low = vMin - rMin, high = (vMin + vSize) - (rMin + rSize);  // moves that align each edge
        if (rSize > vSize) return topFirst ? high : low;
        if (low > 0) return low;
        if (high < 0) return high;
        return 0.0f;
    };
    NotifyIfMoved();
    // Leftover coasting would carry the child out of view again.
    velocity = {};
    MoveContent({Horizontal ? axis(r.x, r.w, e.view.x, e.view.w, false) : 0.0f,
                 Vertical ? axis(r.y, r.h, e.view.y, e.view.h, true) : 0.0f});
    // Aligning a child can pull the content's own edge inside the view; this takes the excess
    // back.
    Clamp();
    NotifyIfMoved();
}

void ScrollView::NotifyIfMoved() {
    const Vec2 now = NormalizedPosition();
    if (now == lastNotified) return;
    // Reported positions lie in 0..1, so the initial -1 marks that nothing was recorded yet; the
    // first call only stores a baseline and raises no event.
    const bool first = lastNotified.x < 0;
    // Stored before the event is raised, so a listener that moves the content again compares
    // against the new position.
    lastNotified = now;
    if (!first) OnValueChanged.Invoke(now);
}

void ScrollView::OnBeginDrag(const PointerEventData& e) {
    if (!IsActiveAndEnabled() || !Content) return;
    Canvas* canvas = RootCanvasOf(GetObject());
    if (!canvas) return;
    NotifyIfMoved();  // the position before the drag is the one changes are measured from
    dragging = true;
    // From where the finger went down, so the content does not lag by the drag threshold.
    pointerStart = canvas->ScreenToCanvas(e.PressPosition);
    contentStart = Content->LocalPosition();
    velocity = {};
    // The first late frame of the drag then only records a position, so the catch-up from the
    // press point does not count as speed.
    havePrevious = false;
}

void ScrollView::OnDrag(const PointerEventData& e) {
    if (!dragging || !IsActiveAndEnabled() || !Content) return;
    Canvas* canvas = RootCanvasOf(GetObject());
    const Extent ext = Measure();
    if (!canvas || !ext.ok) return;
    Vec2 delta = canvas->ScreenToCanvas(e.Position) - pointerStart;
    if (!Horizontal || !Scrollable(ext.content.w, ext.view.w)) delta.x = 0;
    if (!Vertical || !Scrollable(ext.content.h, ext.view.h)) delta.y = 0;
    // From the start of the drag, so the content stays under the finger.
    Content->SetLocalPosition(contentStart);
    // The whole delta is applied to the starting position and then clamped, so overshoot never
    // builds up. From the left edge, a finger 80 to the right leaves the content at the edge; back
    // at 30 it is still there, and at -10 the content has moved by -10.
    MoveContent(delta);
    Clamp();
    NotifyIfMoved();
}

void ScrollView::OnEndDrag(const PointerEventData&) {
    dragging = false;
    if (!Inertia) velocity = {};
}

void ScrollView::OnDisabled() {
    // Later OnDrag calls are ignored until a new OnBeginDrag, even if the component is enabled
    // again.
    dragging = false;
    velocity = {};
    havePrevious = false;
}

void ScrollView::OnLateFrame() {
    const Extent e = Measure();
    if (!e.ok) return;
    const float dt = float(GetEngine().GetClock().UnscaledDelta());
    // Also protects the division by dt below.
    if (dt <= 0) return;
    const Vec2 at{e.content.x, e.content.y};
    if (dragging) {
        if (havePrevious) {
            const Vec2 now = (at - previous) * (1 / dt);
            // Blends towards the latest speed, about a sixth of the way at 60 frames per second
            // and fully from 0.1 s upwards. A finger held still feeds in zeros, so a pause before
            // release weakens the coasting.
            const float k = std::min(1.0f, dt * 10);
            velocity = {Lerp(velocity.x, now.x, k), Lerp(velocity.y, now.y, k)};
        }
    } else if (Inertia && (velocity.x != 0 || velocity.y != 0)) {
        // The power makes slowing independent of frame rate: at 0.135, half a second keeps about
        // 0.37 of the speed and a full second 0.135. A rate of 0 stops at once; 1 never slows.
        const float keep = std::pow(std::clamp(DecelerationRate, 0.0f, 1.0f), dt);
        velocity = velocity * keep;
        // Exponential decay would not reach zero in reasonable time, so speeds under one canvas
        // unit per second are cut off.
        if (std::fabs(velocity.x) < 1) velocity.x = 0;
        if (std::fabs(velocity.y) < 1) velocity.y = 0;
        Vec2 step = velocity * dt;
        if (!Horizontal || !Scrollable(e.content.w, e.view.w)) step.x = velocity.x = 0;
        if (!Vertical || !Scrollable(e.content.h, e.view.h)) step.y = velocity.y = 0;
        MoveContent(step);
        const Extent after = Measure();
        const Vec2 over = Overshoot(after);
        if (over.x != 0) velocity.x = 0;  // stopped by the edge
        if (over.y != 0) velocity.y = 0;
        MoveContent(over);
        NotifyIfMoved();
    } else {
        velocity = {};
    }
    // Measured again after any coasting step, so the next frame compares with where the content
    // really ended.
    const Extent now = Measure();
    previous = {now.content.x, now.content.y};
    havePrevious = true;
}

// Only the object itself and its direct parent are searched, so a Viewport placed deeper below its
// scroll view is not recognised as clipping.
bool ScrollView::ClipsAt(const Object& o) {
    auto clips = [&](const ScrollView* s) { return s->IsActiveAndEnabled() && s->ClipContent && &s->ViewportObject() == &o; };
    for (const ScrollView* s : o.GetComponents<ScrollView>())
        if (clips(s)) return true;
    if (o.Parent())
        for (const ScrollView* s : o.Parent()->GetComponents<ScrollView>())
            if (clips(s)) return true;
    return false;
}

void ScrollView::ListFields(FieldVisitor& f) {
    f.Ref("Content", Content);
    f.Ref("Viewport", Viewport);
    f.Value("Horizontal", Horizontal);
    f.Value("Vertical", Vertical);
    f.Value("Inertia", Inertia);
    f.Value("DecelerationRate", DecelerationRate);
    f.Value("NormalizedPosition", NormalizedPosition());
}

}  // namespace engine
