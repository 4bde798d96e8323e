// Window: the desktop window the game is shown in (portrait 540x960 by
// default, resizable, optionally fullscreen on the desktop). It only opens
// and closes the window and reports its size; the host runs the event loop
// and makes a Renderer on Handle(). Destroy the renderer before the window.
// A window never opens larger than the usable area of its screen (the desktop
// less its panels): a larger size is scaled down to fit, keeping its shape,
// and the window is centred in that area.
//
//   auto window = engine::gfx::Window::Create("Quiv");
//   engine::gfx::Renderer renderer(window->Handle());
#pragma once
#include <memory>
#include <string>

#include "engine/gfx/Image.h"

struct SDL_Window;

namespace engine::gfx {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The largest size of the shape of `wanted` that fits in `room` (wanted itself when it fits);
// never below 1 x 1.
PixelSize FitInside(PixelSize wanted, PixelSize room);

class Window {
public:
    static constexpr int kDefaultWidth = 540, kDefaultHeight = 960;

    // Starts SDL's video subsystem if needed; null (and logged) when no window can be opened.
    static std::unique_ptr<Window> Create(const std::string& title, int width = kDefaultWidth, int height = kDefaultHeight,
                                          bool fullscreen = false);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool IsFullscreen() const;
    void SetFullscreen(bool on);  // on the desktop's own mode; off restores the window's size and place
    PixelSize Size() const;          // in window units
    PixelRect Place() const;         // the window's place on the desktop, in window units
    PixelRect UsableArea() const;    // the usable area of the screen the window is on
    PixelSize DrawableSize() const;  // in pixels (larger on high-density screens)
    SDL_Window* Handle() const { return window; }

private:
    Window(SDL_Window* window, PixelSize windowed) : window(window), windowed(windowed) {}
    SDL_Window* window;
    PixelSize windowed;  // the size to come back to from fullscreen
};

}  // namespace engine::gfx
