// Input: what the hosts feed in (pointer and keys) and what the game reads.
// A host pushes raw pointer moves and key presses at any time; at the start of
// each frame the engine makes them this frame's input. The UI layer turns this
// frame's pointer events into down/up/click/drag events on objects.
//
//   engine.GetInput().PushPointer(engine::PointerAction::Down, {540, 960});
//   if (engine.GetInput().GetKeyDown("escape")) GoBack();
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class PointerAction { Down, Move, Up };

struct PointerSample {
    PointerAction action;
    Vec2 screen;  // screen pixels, origin top-left
};

class Input {
public:
    void PushPointer(PointerAction action, Vec2 screen);
    void PushKey(std::string name);  // lower-case names: "escape", "space", "a", ...

    // This frame's input (valid from the start of a frame to the next).
    const std::vector<PointerSample>& PointerThisFrame() const { return pointerFrame; }
    bool GetKeyDown(std::string_view name) const;
    const std::vector<std::string>& KeysThisFrame() const { return keyFrame; }  // in the order pressed
    Vec2 PointerPosition() const { return position; }
    bool PointerHeld() const { return held; }

    void BeginFrame();  // called by the engine

private:
    std::vector<PointerSample> pointerQueue, pointerFrame;
    std::vector<std::string> keyQueue, keyFrame;
    Vec2 position;
    bool held = false;
};

}  // namespace engine
