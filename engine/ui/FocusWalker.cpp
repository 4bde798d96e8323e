#include "engine/ui/FocusWalker.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Group.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRect.h"

namespace engine {
namespace {

constexpr float kFrameMargin = 12;  // canvas units the frame stands out round its item
constexpr float kFrameWidth = 8;
constexpr size_t kTrail = 8;        // panels over panels the focus finds its way back through

bool Clickable(const Object& o) {
    for (const auto& c : o.Components())
        if (c->IsAlive() && c->IsActiveAndEnabled() && dynamic_cast<const PointerClickHandler*>(c.get())) return true;
    return false;
}

// A group that takes no input or is not shown closes its whole subtree to the focus.
bool Closed(const Object& o) {
    for (const Group* g : o.GetComponents<Group>())
        if (g->IsActiveAndEnabled() && (!g->TakesInput() || !(g->Alpha > 0))) return true;
    return false;
}

// The scroll list an object is in, if any.
ScrollView* ListOf(const Object& o) {
    for (const Object* a = o.Parent(); a; a = a->Parent())
        for (ScrollView* s : a->GetComponents<ScrollView>())
            if (s->IsActiveAndEnabled() && s->Content && (s->Content.Get() == &o || o.IsChildOf(*s->Content))) return s;
    return nullptr;
}

// The screen or panel an object belongs to: the child of its canvas's root that holds it.
const Object& LayerOf(const Object& o) {
    const Object* layer = &o;
    while (layer->Parent() && layer->Parent()->Parent()) layer = layer->Parent();
    return *layer;
}

bool Within(const Object* o, const Object& root) { return o && (o == &root || o->IsChildOf(root)); }

// Where an object stands in draw order: its canvas's sorting order, then its place in the tree.
struct DrawPlace {
    int sorting = 0;
    std::vector<int> path;  // sibling indices from the root down
    auto operator<=>(const DrawPlace&) const = default;
};
DrawPlace PlaceOf(const Object& o) {
    DrawPlace p;
    const Object* top = &o;
    for (const Object* a = &o; a; a = a->Parent()) {
        p.path.push_back(a->SiblingIndex());
        top = a;
    }
    std::reverse(p.path.begin(), p.path.end());
    if (const Canvas* c = top->GetComponent<Canvas>()) p.sorting = c->SortingOrder;
    return p;
}

}  // namespace

Vec2 ScreenCentreOf(const Engine& e, const Object& o) {
    const auto r = e.ScreenRectOf(o);
    return r ? r->Center() : Vec2{};
}

int NearestThatWay(const std::vector<Vec2>& centres, int from, Vec2 direction) {
    if (from < 0 || size_t(from) >= centres.size()) return -1;
    const Vec2 at = centres[size_t(from)];
    // Within 45 degrees first, so Up from a performer does not slide to its neighbour standing a little higher.
    int best = -1;
    for (const bool cone : {true, false}) {
        float bestScore = 0;
        for (size_t i = 0; i < centres.size(); ++i) {
            if (int(i) == from) continue;
            const Vec2 d = centres[i] - at;
            const float along = d.x * direction.x + d.y * direction.y;
            const float across = std::fabs(d.x * direction.y - d.y * direction.x);
            if (along < 1 || (cone && across > along)) continue;
            const float score = along + 2 * across;
            if (best < 0 || score < bestScore) {
                best = int(i);
                bestScore = score;
            }
        }
        if (best >= 0) break;
    }
    return best;
}

void ShowFocusFrame(Engine& e, Ref<Object>& frame, Object* around, Color color, const char* name) {
    if (!around) {
        if (frame) frame->SetActive(false);
        return;
    }
    if (!frame) {
        Object& f = e.CreateObject(name, around);
        auto& r = f.AddComponent<UIRect>();
        r.AnchorMin = {0, 0};
        r.AnchorMax = {1, 1};
        r.SizeDelta = {2 * kFrameMargin, 2 * kFrameMargin};
        struct Bar {
            const char* name;
            Vec2 min, max, pivot, size;
        };
        for (const Bar& b : {Bar{"Top", {0, 1}, {1, 1}, {0.5f, 1}, {0, kFrameWidth}},
                             Bar{"Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, kFrameWidth}},
                             Bar{"Left", {0, 0}, {0, 1}, {0, 0.5f}, {kFrameWidth, 0}},
                             Bar{"Right", {1, 0}, {1, 1}, {1, 0.5f}, {kFrameWidth, 0}}}) {
            Object& bar = e.CreateObject(b.name, &f);
            auto& br = bar.AddComponent<UIRect>();
            br.AnchorMin = b.min;
            br.AnchorMax = b.max;
            br.Pivot = b.pivot;
            br.SizeDelta = b.size;
            auto& image = bar.AddComponent<Image>();
            image.RaycastTarget = false;  // a look only: the pointer goes through to the item
        }
        frame = &f;
    }
    if (frame->Parent() != around) frame->SetParent(around);
    if (around->Children().back() != frame.Get()) frame->SetAsLastSibling();
    for (Image* image : frame->GetComponentsInChildren<Image>(true)) image->Color = color;
    frame->SetActive(true);
}

bool FocusWalker::Live(const Object& c) const {
    if (!c.ActiveInHierarchy() || c.IsPendingDestroy() || !Clickable(c) || !Accepts(c)) return false;
    for (const Object* o = &c; o; o = o->Parent())
        if (Closed(*o)) return false;
    return true;
}

bool FocusWalker::Reaches(const Object& c) const {
    const EventSystem* events = EventSystem::Current();
    if (!events || !Live(c)) return false;
    const auto r = GetEngine().ScreenRectOf(c);
    if (!r) return false;
    if (const ScrollView* list = ListOf(c)) {
        // Out of the list's view: in reach while the list is (the focus scrolls it into view).
        const Object& view = list->ViewportObject();
        if (const auto v = GetEngine().ScreenRectOf(view); v && !v->Contains(r->Center()))
            return Within(events->Raycast(v->Center(), EventSystem::Cover::Sight).object, view);
    }
    // What a tap there presses, with nothing on its way in or out over it.
    return events->PressTargetAt(r->Center(), EventSystem::Cover::Sight) == &c;
}

std::vector<Object*> FocusWalker::Controls() const {
    std::vector<Object*> out;
    const std::function<void(Object&)> visit = [&](Object& o) {
        if (!o.ActiveInHierarchy() || o.IsPendingDestroy() || Closed(o)) return;
        if (Clickable(o) && Reaches(o)) out.push_back(&o);
        for (Object* child : o.Children()) visit(*child);
    };
    for (Canvas* canvas : CanvasesInDrawOrder(GetEngine())) visit(canvas->GetObject());
    return out;
}

Object* FocusWalker::Focused() const { return shown && focus && Reaches(*focus) ? focus.Get() : nullptr; }

void FocusWalker::FocusOn(Object& control) {
    focus = &control;
    // A card out of its list's view is scrolled in, so the frame is seen.
    if (ScrollView* list = ListOf(control)) list->Reveal(control);
    lastCentre = ScreenCentreOf(GetEngine(), control);
    hasLast = true;
}

// The focused control is out of reach: where the focus goes next (it waits while nothing is in reach).
void FocusWalker::Recover(const std::vector<Object*>& items) {
    Object* old = focus.Get();
    const bool covered = old && Live(*old);
    if (covered && (trail.empty() || trail.back() != old)) trail.emplace_back(old);
    std::erase_if(trail, [](const Ref<Object>& r) { return !r; });
    if (trail.size() > kTrail) trail.erase(trail.begin(), trail.end() - std::ptrdiff_t(kTrail));
    if (items.empty()) return;
    // Back to the control a panel came over, once it is in reach again.
    for (size_t i = trail.size(); i-- > 0;)
        if (std::find(items.begin(), items.end(), trail[i].Get()) != items.end()) {
            Object& back = *trail[i];
            trail.resize(i);
            return FocusOn(back);
        }
    if (covered) {
        // Into what came over it: the first control drawn above it.
        const DrawPlace at = PlaceOf(*old);
        for (Object* o : items)
            if (PlaceOf(*o) > at) return FocusOn(*o);
    } else if (old && hasLast) {
        // Gone, its panel still there (a card's price paid): the nearest control of that panel to where it was.
        const Object& layer = LayerOf(*old);
        Object* nearest = nullptr;
        float best = 0;
        for (Object* o : items) {
            if (&LayerOf(*o) != &layer) continue;
            const Vec2 d = ScreenCentreOf(GetEngine(), *o) - lastCentre;
            if (const float dist = d.x * d.x + d.y * d.y; !nearest || dist < best) {
                nearest = o;
                best = dist;
            }
        }
        if (nearest) return FocusOn(*nearest);
    }
    FocusOn(*items.front());
}

void FocusWalker::Move(const std::vector<Object*>& items, Vec2 direction) {
    std::vector<Vec2> centres;
    centres.reserve(items.size());
    for (const Object* o : items) centres.push_back(ScreenCentreOf(GetEngine(), *o));
    const auto current = std::find(items.begin(), items.end(), focus.Get());
    const int next = NearestThatWay(centres, int(current - items.begin()), direction);
    if (next >= 0) FocusOn(*items[size_t(next)]);
}

bool FocusWalker::Press(std::string_view key) {
    if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end() || Yields()) return false;
    const std::vector<Object*> items = Controls();
    if (items.empty()) return false;
    const auto current = std::find(items.begin(), items.end(), focus.Get());
    if (!shown || current == items.end()) {
        // The first key only shows where the focus is.
        shown = true;
        if (current == items.end()) Recover(items);
        return true;
    }
    const int n = int(items.size()), at = int(current - items.begin());
    if (key == "up") Move(items, {0, -1});
    else if (key == "down") Move(items, {0, 1});
    else if (key == "left") Move(items, {-1, 0});
    else if (key == "right") Move(items, {1, 0});
    else if (key == "tab") FocusOn(*items[size_t((at + 1) % n)]);
    else if (key == "shift+tab") FocusOn(*items[size_t((at + n - 1) % n)]);
    else EventSystem::Tap(*focus, ScreenCentreOf(GetEngine(), *focus));  // return, keypad enter
    return true;
}

void FocusWalker::OnLateFrame() {
    if (!shown) return;  // no key yet: nothing to show, nothing to look up each frame
    Object* on = nullptr;
    if (Yields()) {
        // Another focus has the keys: this one starts afresh when it has them back.
        focus.Reset();
        trail.clear();
    } else if (focus && Reaches(*focus)) {
        on = focus.Get();
        lastCentre = ScreenCentreOf(GetEngine(), *on);  // it may move with its panel
    } else {
        Recover(Controls());  // with nothing in reach the focus waits where it was, unseen
        if (focus && Reaches(*focus)) on = focus.Get();
    }
    ShowFocusFrame(GetEngine(), frame, on, FocusColor, "KeyFocus");
}

void FocusWalker::ListFields(FieldVisitor& f) {
    f.Value("FocusColor", FocusColor);
    f.Ref("focus", focus);
    f.Refs("trail", trail);
    f.Ref("frame", frame);
    f.Value("shown", shown);
}

}  // namespace engine
