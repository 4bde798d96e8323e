// WindowEvents: turns the window system's events into engine input: mouse and
// touch as the pointer (in drawable pixels), key presses by lower-case name,
// focus changes as application pause and resume, and the close request.
//
//   engine::gfx::WindowEvents events(*window);
//   while (!events.Poll(engine)) { engine.Step(); ... }
#pragma once
#include "engine/core/Engine.h"
#include "engine/gfx/Window.h"

namespace engine::gfx {

class WindowEvents {
public:
    explicit WindowEvents(Window& window) : window(&window) {}
    // Feeds this frame's events to the engine; true once the window was asked to close.
    bool Poll(Engine& engine);

private:
    Vec2 ToPixels(float x, float y) const;
    Window* window;
    bool closing = false;
    bool paused = false;
    bool touchActive = false;
};

}  // namespace engine::gfx
