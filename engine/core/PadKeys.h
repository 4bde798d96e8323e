// PadKeys: a game controller's buttons as the keys they stand for. The window
// host turns a button press into the key press of this table, so a game reads
// one kind of input (Input's lower-case key names) whether it came from a
// keyboard or a controller, and never sees the controller itself.
//
//   if (auto key = engine::PadButtonKey(engine::PadButton::A)) input.PushKey(std::string(*key));  // "return"
//   engine::StickKeys stick;                  // the left stick as the arrow keys
//   if (auto key = stick.Move(engine::StickAxis::X, 30000)) input.PushKey(std::string(*key));     // "right"
#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace engine {

// The buttons of a standard controller layout (named by their place, as on an Xbox pad).
enum class PadButton {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight,
};

struct PadBinding {
    PadButton button;
    std::string_view name;  // as a player reads it: "A", "D-pad up", "LB"
    std::string_view key;   // the key it presses
};

// The whole table, for help texts; buttons not in it press nothing.
inline constexpr std::array kPadBindings{
    PadBinding{PadButton::DpadUp, "D-pad up", "up"},         PadBinding{PadButton::DpadDown, "D-pad down", "down"},
    PadBinding{PadButton::DpadLeft, "D-pad left", "left"},   PadBinding{PadButton::DpadRight, "D-pad right", "right"},
    PadBinding{PadButton::A, "A", "return"},                 PadBinding{PadButton::B, "B", "delete"},
    PadBinding{PadButton::X, "X", "m"},                      PadBinding{PadButton::Y, "Y", "h"},
    PadBinding{PadButton::LeftShoulder, "LB", "r"},          PadBinding{PadButton::RightShoulder, "RB", "a"},
    PadBinding{PadButton::Back, "Back", "f1"},               PadBinding{PadButton::Start, "Start", "escape"},
};

constexpr std::optional<std::string_view> PadButtonKey(PadButton b) {
    for (const PadBinding& p : kPadBindings)
        if (p.button == b) return p.key;
    return std::nullopt;
}

enum class StickAxis { X, Y };

// A stick as arrow keys: one press when it is pushed past the threshold, the
// next only after it came back inside the release zone (so a held stick does
// not repeat and a stick resting near the edge does not flicker).
class StickKeys {
public:
    static constexpr int kPress = 20000;    // of 32767
    static constexpr int kRelease = 12000;

    // The key a new axis value presses, if any (y grows downwards, as on screen).
    std::optional<std::string_view> Move(StickAxis axis, int value) {
        int& held = axis == StickAxis::X ? x : y;
        if (held != 0 && (value * held <= 0 || (value < 0 ? -value : value) < kRelease)) held = 0;
        if (held != 0) return std::nullopt;
        if (value >= kPress) held = 1;
        else if (value <= -kPress) held = -1;
        else return std::nullopt;
        if (axis == StickAxis::X) return held > 0 ? "right" : "left";
        return held > 0 ? "down" : "up";
    }

private:
    int x = 0, y = 0;  // -1, 0, 1: the direction held past the threshold
};

}  // namespace engine
