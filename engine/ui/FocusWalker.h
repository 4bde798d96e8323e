// FocusWalker: a keyboard focus over the controls in front. A control is an
// object with a click handler (a button, a switch) that a tap at its centre
// would press now, with nothing shown over it: what a panel, a dialog, a
// panel on its way in or out or a screen change covers is out of reach, so
// the focus walks the topmost screen or panel that takes input and never
// stands on a control hidden under one. The keys (Input's names):
//   up, down, left, right   the nearest control that way on screen
//   tab, shift+tab          the next, the previous control in draw order (round)
//   return, keypad enter    presses the focused control as a tap does (a switch flips)
// The first key only shows the focus, on the first control. When the focused
// control is covered (a panel came over it), the focus goes to the first control
// drawn above it; when it goes (its panel closed, it was hidden), back to the
// control it came from once that is in reach again, else to the nearest control
// of its screen or panel (the canvas root's child that holds it), else to the first. A control in a scroll list counts while the
// list is in reach; the list scrolls to show it when the focus comes to it.
//
// A game narrows which controls count (Accepts) and steps aside while another
// focus of its own takes the keys (Yields): its frame hides and the keys are not taken.
//
// The pieces any keyboard focus uses are here too: the nearest item that way,
// the frame drawn round the focused item, and a centre on screen.
//
//   auto& keys = canvas.AddComponent<engine::FocusWalker>();
//   if (keys.Press("tab")) ...;  // taken
//   engine::Object* on = keys.Focused();
#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Engine;
class Object;
class ScrollView;

// The centre of an object on screen (pixels; the origin when it has no place there).
Vec2 ScreenCentreOf(const Engine& e, const Object& o);

// The item nearest `from` in `direction` (a unit step on screen, y down), straying sideways
// counting double: first among those within 45 degrees of the way, else among all on that
// side. -1 when none lies that way.
int NearestThatWay(const std::vector<Vec2>& centres, int from, Vec2 direction);

// Draws the focus as a frame of four bars standing `margin` canvas units out round `around`,
// as its last child, so it goes wherever the item goes; `frame` keeps it between calls.
// None: the frame hides.
void ShowFocusFrame(Engine& e, Ref<Object>& frame, Object* around, Color color, const char* name);

class FocusWalker : public Component {
    QUIV_COMPONENT(FocusWalker)
public:
    static constexpr std::array<std::string_view, 8> kKeys{"up",  "down",      "left",   "right",
                                                           "tab", "shift+tab", "return", "keypad enter"};

    Color FocusColor{1.0f, 0.86f, 0.2f, 1};

    FocusWalker() = default;
    FocusWalker(const FocusWalker& o) : Component(o), FocusColor(o.FocusColor) {}  // a copy starts unfocused
    ~FocusWalker() override = default;

    // Runs a key's action; true when it is one of the walker's and a control was in reach.
    bool Press(std::string_view key);

    // The focused control, once a key showed the focus and while it is in reach.
    Object* Focused() const;
    // The controls in reach now, in draw order.
    std::vector<Object*> Controls() const;
    // A control that counts (Accepts), active and in reach.
    bool Reaches(const Object& control) const;

    void ListFields(FieldVisitor& f) override;

protected:
    // Which controls count; all by default.
    virtual bool Accepts(const Object& control) const {
        (void)control;
        return true;
    }
    // True while another focus takes the keys: this one hides and takes none.
    virtual bool Yields() const { return false; }

    void OnLateFrame() override;

private:
    bool Live(const Object& control) const;  // counts, is active and takes input, in reach or not
    void FocusOn(Object& control);
    void Recover(const std::vector<Object*>& items);
    void Move(const std::vector<Object*>& items, Vec2 direction);

    Ref<Object> focus;
    std::vector<Ref<Object>> trail;  // the controls the focus left for a panel over them, the latest last
    Ref<Object> frame;
    Vec2 lastCentre;                 // where the focus was last seen (a vanished control's place)
    bool hasLast = false;
    bool shown = false;              // a key has shown the focus
};

}  // namespace engine
