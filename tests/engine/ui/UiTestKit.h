// Shared bits of the UI tests: an engine with a canvas at the reference
// resolution, UI objects placed by their screen rectangles, and a recorder
// component that notes every pointer event it gets.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"

namespace uitest {

using engine::Object;
using engine::Vec2;

// Screen 1080x1920 = canvas 1080x1920 units, so a screen rectangle is easy to place.
struct Stage {
    engine::Engine engine;
    Object& root = engine.CreateObject("Canvas");
    engine::Canvas& canvas = root.AddComponent<engine::Canvas>();

    // A child whose rectangle covers (x, y, w, h) of the 1080x1920 canvas (origin
    // top-left, y down, like the screen at that size), when its parents are unscaled.
    Object& Box(const std::string& name, engine::Rect screen, Object* parent = nullptr, bool image = true) {
        Object& o = engine.CreateObject(name, parent ? parent : &root);
        auto& r = o.AddComponent<engine::UIRect>();
        r.SizeDelta = {screen.w, screen.h};
        if (image) o.AddComponent<engine::Image>();
        // Centred anchors: the local position is the offset of the centre from the parent's centre
        // (canvas space: origin at the centre of a 1080x1920 canvas, y up).
        const Vec2 centre{screen.Center().x - 540, 960 - screen.Center().y};
        Vec2 parentCentre{0, 0};
        if (parent) parentCentre = parent->GetComponent<engine::UIRect>()->CanvasRect().Center();
        o.SetLocalPosition({centre.x - parentCentre.x, centre.y - parentCentre.y, 0});
        return o;
    }
};

inline std::vector<std::string>* journal = nullptr;

// Notes "<label>:<event>" for every pointer event it receives.
class Recorder : public engine::Component,
                 public engine::PointerDownHandler,
                 public engine::PointerUpHandler,
                 public engine::PointerClickHandler,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::EndDragHandler,
                 public engine::PointerEnterHandler,
                 public engine::PointerLeaveHandler {
    QUIV_COMPONENT(Recorder)
public:
    std::string label;
    explicit Recorder(std::string l = "") : label(std::move(l)) {}
    engine::PointerEventData last;

    void OnPointerDown(const engine::PointerEventData& e) override { Note("down", e); }
    void OnPointerUp(const engine::PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(const engine::PointerEventData& e) override { Note("click", e); }
    void OnBeginDrag(const engine::PointerEventData& e) override { Note("begin", e); }
    void OnDrag(const engine::PointerEventData& e) override { Note("drag", e); }
    void OnEndDrag(const engine::PointerEventData& e) override { Note("end", e); }
    void OnPointerEnter(const engine::PointerEventData& e) override { Note("enter", e); }
    void OnPointerLeave(const engine::PointerEventData& e) override { Note("leave", e); }

private:
    void Note(const char* what, const engine::PointerEventData& e) {
        last = e;
        if (journal) journal->push_back(label + ":" + what);
    }
};

// Only presses: down, up, click.
class Presser : public engine::Component,
                public engine::PointerDownHandler,
                public engine::PointerUpHandler,
                public engine::PointerClickHandler {
    QUIV_COMPONENT(Presser)
public:
    std::string label;
    explicit Presser(std::string l = "") : label(std::move(l)) {}
    void OnPointerDown(const engine::PointerEventData&) override { Note("down"); }
    void OnPointerUp(const engine::PointerEventData&) override { Note("up"); }
    void OnPointerClick(const engine::PointerEventData&) override { Note("click"); }

private:
    void Note(const char* what) { if (journal) journal->push_back(label + ":" + what); }
};

inline engine::PointerSample Down(float x, float y) { return {engine::PointerAction::Down, {x, y}}; }
inline engine::PointerSample Move(float x, float y) { return {engine::PointerAction::Move, {x, y}}; }
inline engine::PointerSample Up(float x, float y) { return {engine::PointerAction::Up, {x, y}}; }

}  // namespace uitest
