// WindowEvents: turns the window system's events into engine input: mouse and
// touch as the pointer (in drawable pixels), key presses by lower-case name
// (except the window's own: F11 and Alt+Return toggle fullscreen),
// focus changes as application pause and resume, and the close request. The
// removal of an output audio device goes to onAudioDeviceRemoved, for the host
// to hand to its audio system. A game controller's buttons and left stick
// arrive as the key presses they stand for (engine/core/PadKeys.h).
//
//   engine::gfx::WindowEvents events(*window);
//   while (!events.Poll(engine)) { engine.Step(); ... }
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/PadKeys.h"
#include "engine/gfx/Window.h"

namespace engine::gfx {

class WindowEvents {
public:
    explicit WindowEvents(Window& window);
    ~WindowEvents();
    WindowEvents(const WindowEvents&) = delete;
    WindowEvents& operator=(const WindowEvents&) = delete;
    // Feeds this frame's events to the engine; true once the window was asked to close.
    bool Poll(Engine& engine);
    std::function<void(uint32_t device)> onAudioDeviceRemoved;  // the window system's id of the device

private:
    Vec2 ToPixels(float x, float y) const;
    void OpenPad(int deviceIndex);
    void ClosePad(int instanceId);
    Window* window;
    bool closing = false;
    bool paused = false;
    bool touchActive = false;
    // Game controllers: their buttons and left stick press the keys of engine/core/PadKeys.h.
    bool padSubsystem = false;
    std::vector<void*> pads;  // the open controllers (SDL_GameController*)
    StickKeys stick;
};

}  // namespace engine::gfx
