/*
 * Works out where objects stand from the tree as it is at the moment of the call. A UI object's
 * frame is built by starting at its root canvas and applying the child rule once per level down to
 * it; a world object goes through the main camera instead. Both ways end in four mapped corners
 * and their bounds. The two tree visits stop at the first canvas on each branch, which keeps UI
 * content and world content apart.
 */
#include "engine/ui/UILayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Collider2D.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/UIRect.h"

namespace engine {

Affine2 Inverse(const Affine2& a) {
    const float det = a.A * a.D - a.B * a.C;
    // A flattened frame, such as one scaled to zero, has no inverse. The result sends every point
    // to one finite place instead of dividing by zero.
    if (std::fabs(det) < 1e-20f) return {0, 0, 0, 0, -a.X, -a.Y};
    const float ia = a.D / det, ib = -a.B / det, ic = -a.C / det, id = a.A / det;
    // The offset has to be undone in the inverted units. For scale 2 and offset 10 the inverse is
    // scale 0.5 and offset -5, so 14 goes back to 2.
    return {ia, ib, ic, id, -(ia * a.X + ib * a.Y), -(ic * a.X + id * a.Y)};
}

std::array<Vec2, 4> Corners(const Affine2& a, Rect r) {
    return {a.Apply({r.x, r.y + r.h}), a.Apply({r.x + r.w, r.y + r.h}), a.Apply({r.x + r.w, r.y}), a.Apply({r.x, r.y})};
}

Rect Bounds(const std::array<Vec2, 4>& p) {
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Affine2 WorldAffineOf(const Object& o) {
    // Maps the origin and the two unit axes; the differences from the origin are the matrix
    // columns, so turns and scales of all parents are included.
    const Vec3 origin = o.LocalToWorld({0, 0, 0});
    const Vec3 ex = o.LocalToWorld({1, 0, 0}) - origin, ey = o.LocalToWorld({0, 1, 0}) - origin;
    return {ex.x, ey.x, ex.y, ey.y, origin.x, origin.y};
}

Canvas* RootCanvasOf(const Object& object) {
    Canvas* root = nullptr;
    // Runs to the top without stopping early, so the outermost canvas wins and a nested one counts
    // as ordinary content.
    for (const Object* o = &object; o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

UiFrame CanvasFrame(Canvas& canvas) {
    const Vec2 size = canvas.Size();
    return {Affine2{}, {-size.x / 2, -size.y / 2, size.x, size.y}, &canvas};
}

UiFrame ChildFrame(const UiFrame& parent, const Object& child) {
    const Transform& t = child.GetTransform();
    const Rect& p = parent.rect;
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f}, sizeDelta{0, 0};
    if (const UIRect* r = child.GetComponent<UIRect>()) {
        anchorMin = r->AnchorMin;
        anchorMax = r->AnchorMax;
        pivot = r->Pivot;
        sizeDelta = r->SizeDelta;
    }
    // Anchors 0 to 1 in a parent 1000 wide with a SizeDelta of -40 give a width of 960. With equal
    // anchors the parent's size drops out and SizeDelta is the size.
    const Vec2 size{(anchorMax.x - anchorMin.x) * p.w + sizeDelta.x, (anchorMax.y - anchorMin.y) * p.h + sizeDelta.y};
    const Vec2 anchor{p.x + Lerp(anchorMin.x, anchorMax.x, pivot.x) * p.w, p.y + Lerp(anchorMin.y, anchorMax.y, pivot.y) * p.h};
    const Vec2 at = anchor + t.localPosition.xy();
    UiFrame f;
    f.toCanvas = parent.toCanvas * Affine2::FromParts(at, t.localEuler.z, t.localScale.xy());
    // Measured from the pivot: a 960 by 200 size with pivot (0.5, 1) spans x from -480 to 480 and
    // y from -200 to 0.
    f.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    f.canvas = parent.canvas;
    return f;
}

std::optional<UiFrame> FrameOf(const Object& object) {
    std::vector<const Object*> chain;
    const Object* root = nullptr;
    Canvas* canvas = nullptr;
    for (const Object* o = &object; o; o = o->Parent()) {
        chain.push_back(o);
        if (auto* c = o->GetComponent<Canvas>()) {
            root = o;
            canvas = c;
        }
    }
    if (!canvas) return std::nullopt;
    // chain: object ... root ... top; walk from the root canvas back down.
    size_t i = size_t(std::find(chain.begin(), chain.end(), root) - chain.begin());
    // The loop takes the entries below the root, ending at index 0, the object itself. For the
    // root canvas it does not run, and this frame is the answer.
    UiFrame f = CanvasFrame(*canvas);
    while (i-- > 0) f = ChildFrame(f, *chain[i]);
    return f;
}

std::vector<Canvas*> CanvasesInDrawOrder(const Engine& engine) {
    std::vector<Canvas*> out;
    engine.VisitAll([&](Object& o) {
        if (!o.ActiveInHierarchy() || o.IsPendingDestroy()) return false;
        if (Canvas* c = o.GetComponent<Canvas>()) {
            // A canvas, enabled or not, owns its subtree: it is never world content.
            if (c->Enabled()) out.push_back(c);
            return false;
        }
        return true;
    });
    // Stable, because canvases with equal SortingOrder must keep the tree order they were
    // collected in.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->SortingOrder < b->SortingOrder; });
    return out;
}

void VisitWorldObjects(const Engine& engine, const std::function<void(Object&)>& fn) {
    engine.VisitAll([&](Object& o) {
        // A disabled canvas also ends the visit here, so its subtree appears neither as world
        // content nor among the canvases to draw.
        if (!o.ActiveInHierarchy() || o.IsPendingDestroy() || o.GetComponent<Canvas>()) return false;
        fn(o);
        return true;
    });
}

std::optional<Rect> ScreenRectOf(const Object& object) {
    if (auto f = FrameOf(object)) return Bounds(Corners(f->canvas->CanvasToScreenAffine() * f->toCanvas, f->rect));
    Rect local;
    if (const Collider2D* c = object.GetComponent<Collider2D>()) local = c->LocalBounds();
    else if (const SpriteRenderer* s = object.GetComponent<SpriteRenderer>()) local = s->LocalRect();
    else return std::nullopt;
    const CameraView view = Camera::MainView(object.GetEngine());
    // The view's map is taken at this object's depth, so it holds for the plane at that z.
    const Affine2 toScreen = view.WorldToScreenAt(object.WorldPosition().z) * WorldAffineOf(object);
    return Bounds(Corners(toScreen, local));
}

}  // namespace engine
