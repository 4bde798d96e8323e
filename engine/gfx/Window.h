// Window: the desktop window the game is shown in (portrait 540x960 by
// default, resizable, optionally fullscreen on the desktop). It only opens
// and closes the window and reports its size; the host runs the event loop
// and makes a Renderer on Handle(). Destroy the renderer before the window.
//
//   auto window = engine::gfx::Window::Create("Quiv");
//   engine::gfx::Renderer renderer(window->Handle());
#pragma once
#include <memory>
#include <string>

#include "engine/gfx/Image.h"

struct SDL_Window;

namespace engine::gfx {

class Window {
public:
    static constexpr int kDefaultWidth = 540, kDefaultHeight = 960;

    // Starts SDL's video subsystem if needed; null (and logged) when no window can be opened.
    static std::unique_ptr<Window> Create(const std::string& title, int width = kDefaultWidth, int height = kDefaultHeight,
                                          bool fullscreen = false);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    PixelSize Size() const;          // in window units
    PixelSize DrawableSize() const;  // in pixels (larger on high-density screens)
    SDL_Window* Handle() const { return window; }

private:
    explicit Window(SDL_Window* window) : window(window) {}
    SDL_Window* window;
};

}  // namespace engine::gfx
