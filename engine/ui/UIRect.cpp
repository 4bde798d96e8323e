/*
 * Answers questions about a UI object's geometry by computing its frame afresh, then mapping it to
 * canvas or screen space. The setters work backwards from the wanted result to the stored
 * SizeDelta or local position, so they depend on the parent's layout at the time of the call.
 * Outside a canvas the readings fall back to the object's own values or to defaults.
 */
#include "engine/ui/UIRect.h"

#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/UILayout.h"

namespace engine {
namespace {
// The frame of the parent, for placing this object (the canvas frame at the top).
std::optional<UiFrame> ParentFrame(const Object& o) {
    // Outside any canvas both sides are null, so this also returns none there. A nested canvas
    // differs from the root and is placed like any child.
    if (!o.Parent() || o.GetComponent<Canvas>() == RootCanvasOf(o)) return std::nullopt;
    return FrameOf(*o.Parent());
}
}  // namespace

void UIRect::SetAnchoredPosition(Vec2 p) {
    Transform& t = GetTransform();
    t.localPosition = {p.x, p.y, t.localPosition.z};
}

Vec2 UIRect::Size() const {
    const Rect r = LocalRect();
    return {r.w, r.h};
}

void UIRect::SetSize(Vec2 size) {
    const Vec2 now = Size();
    // The anchors' share stays the same, so only the difference is added. At a width of 960 with
    // SizeDelta -40, asking for 500 adds -460 and gives -500.
    SizeDelta = SizeDelta + (size - now);
}

Rect UIRect::LocalRect() const {
    if (auto f = FrameOf(GetObject())) return f->rect;
    return {-Pivot.x * SizeDelta.x, -Pivot.y * SizeDelta.y, SizeDelta.x, SizeDelta.y};  // outside a canvas: no parent to stretch in
}

Rect UIRect::CanvasRect() const {
    if (auto f = FrameOf(GetObject())) return Bounds(Corners(f->toCanvas, f->rect));
    return LocalRect();
}

std::array<Vec2, 4> UIRect::ScreenCorners() const {
    if (auto f = FrameOf(GetObject())) return Corners(f->canvas->CanvasToScreenAffine() * f->toCanvas, f->rect);
    // The corners are all equal here, so ScreenRect has no size.
    return {};
}

Rect UIRect::ScreenRect() const { return Bounds(ScreenCorners()); }

Vec2 UIRect::ScreenToLocal(Vec2 screen) const {
    if (auto f = FrameOf(GetObject())) return Inverse(f->canvas->CanvasToScreenAffine() * f->toCanvas).Apply(screen);
    return {};
}

bool UIRect::ContainsScreenPoint(Vec2 screen) const {
    const auto f = FrameOf(GetObject());
    if (!f) return false;
    // Testing in the object's own units keeps the answer right for a turned rectangle, where
    // screen bounds would be too large. Points on the edges count as inside.
    const Vec2 p = Inverse(f->canvas->CanvasToScreenAffine() * f->toCanvas).Apply(screen);
    const Rect& r = f->rect;
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

Vec2 UIRect::CanvasPosition() const {
    if (auto f = FrameOf(GetObject())) return f->toCanvas.Apply({0, 0});
    return AnchoredPosition();
}

void UIRect::SetCanvasPosition(Vec2 canvas) {
    auto parent = ParentFrame(GetObject());
    if (!parent) return;  // the canvas itself, or outside one: nothing to place against
    // Where the pivot would be with a zero local position, then the offset that moves it to `canvas`.
    const Vec2 here = CanvasPosition();
    const Affine2 toParent = Inverse(parent->toCanvas);
    // Subtracting two mapped points cancels the parent's offset and leaves its turn and scale:
    // under a parent scaled by 2, a canvas move of 10 becomes 5.
    const Vec2 delta = toParent.Apply(canvas) - toParent.Apply(here);
    SetAnchoredPosition(AnchoredPosition() + delta);
}

Vec3 UIRect::WorldPosition() const {
    Canvas* c = GetCanvas();
    if (!c) return GetObject().WorldPosition();
    return c->CanvasToWorld(CanvasPosition());
}

void UIRect::SetWorldPosition(Vec3 world) {
    if (Canvas* c = GetCanvas()) SetCanvasPosition(c->WorldToCanvas(world));
}

Canvas* UIRect::GetCanvas() const { return RootCanvasOf(GetObject()); }

void UIRect::ListFields(FieldVisitor& f) {
    f.Value("AnchorMin", AnchorMin);
    f.Value("AnchorMax", AnchorMax);
    f.Value("Pivot", Pivot);
    f.Value("SizeDelta", SizeDelta);
    f.Value("ScreenRect", ScreenRect());
}

UIRect& EnsureRect(Object& object) {
    if (auto* r = object.GetComponent<UIRect>()) return *r;
    return object.AddComponent<UIRect>();
}

}  // namespace engine
