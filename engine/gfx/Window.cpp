#include "engine/gfx/Window.h"

#include <SDL.h>  // windows

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine::gfx {

PixelSize FitInside(PixelSize wanted, PixelSize room) {
    if (wanted.width <= 0 || wanted.height <= 0 || room.width <= 0 || room.height <= 0) return wanted;
    if (wanted.width <= room.width && wanted.height <= room.height) return wanted;
    const double scale = std::min(double(room.width) / wanted.width, double(room.height) / wanted.height);
    return {std::max(1, int(std::floor(wanted.width * scale))), std::max(1, int(std::floor(wanted.height * scale)))};
}

namespace {

// The usable area of the screen a window on `display` opens on; empty when SDL cannot tell.
SDL_Rect UsableOf(int display) {
    SDL_Rect r{0, 0, 0, 0};
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0)
        if (SDL_GetDisplayBounds(std::max(display, 0), &r) != 0) r = {0, 0, 0, 0};
    return r;
}

}  // namespace

std::unique_ptr<Window> Window::Create(const std::string& title, int width, int height, bool fullscreen) {
    if (width <= 0 || height <= 0) {
        Log::Error("window: size " + std::to_string(width) + "x" + std::to_string(height) + " is not usable; opening " +
                   std::to_string(kDefaultWidth) + "x" + std::to_string(kDefaultHeight));
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("window: cannot start video: ") + SDL_GetError());
        return nullptr;
    }
    // Fitted to the screen before it opens, so it never shows larger first; the frame the
    // window manager adds is known only once it is open, and taken off then.
    const SDL_Rect room = UsableOf(0);
    const PixelSize wanted{width, height};
    PixelSize size = FitInside(wanted, {room.w, room.h});
    // Fullscreen opens at the screen's own size: a window that starts smaller and is then
    // stretched has been seen to keep drawing at its first size.
    SDL_DisplayMode desktop{};
    if (fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) size = {desktop.w, desktop.h};
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    auto centred = [](int side, int roomStart, int roomSide) {
        return roomSide > 0 ? roomStart + std::max(0, (roomSide - side) / 2) : int(SDL_WINDOWPOS_CENTERED);
    };
    SDL_Window* w = SDL_CreateWindow(title.c_str(), centred(size.width, room.x, room.w), centred(size.height, room.y, room.h),
                                     size.width, size.height, flags);
    if (!w) {
        Log::Error(std::string("window: cannot open: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Leaving fullscreen comes back to the fitted window, not to one the size of the screen.
    const PixelSize windowed = fullscreen ? FitInside(wanted, {room.w, room.h}) : size;
    if (fullscreen) {
        SDL_SetWindowSize(w, windowed.width, windowed.height);
    } else if (room.w > 0) {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) == 0 && top + bottom + left + right > 0) {
            const PixelSize framed = FitInside(wanted, {room.w - left - right, room.h - top - bottom});
            if (framed.width != size.width || framed.height != size.height) {
                size = framed;
                SDL_SetWindowSize(w, size.width, size.height);
            }
            SDL_SetWindowPosition(w, room.x + left + std::max(0, (room.w - left - right - size.width) / 2),
                                  room.y + top + std::max(0, (room.h - top - bottom - size.height) / 2));
        }
    }
    if (!fullscreen && (size.width != width || size.height != height))
        Log::Info("window: " + std::to_string(width) + "x" + std::to_string(height) + " does not fit the screen (" +
                  std::to_string(room.w) + "x" + std::to_string(room.h) + " usable); opening " + std::to_string(size.width) +
                  "x" + std::to_string(size.height));
    SDL_ShowWindow(w);
    return std::unique_ptr<Window>(new Window(w, fullscreen ? windowed : size));
}

Window::~Window() {
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);  // counted: other users of video keep it running
}

bool Window::IsFullscreen() const { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::SetFullscreen(bool on) {
    if (on == IsFullscreen()) return;
    if (on) SDL_GetWindowSize(window, &windowed.width, &windowed.height);
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("window: cannot ") + (on ? "go fullscreen: " : "leave fullscreen: ") + SDL_GetError());
        return;
    }
    // Without a window manager to restore it, the window would keep the screen's size.
    if (!on && windowed.width > 0 && windowed.height > 0) SDL_SetWindowSize(window, windowed.width, windowed.height);
}

PixelSize Window::Size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {w, h};
}

PixelRect Window::Place() const {
    PixelRect r;
    SDL_GetWindowPosition(window, &r.x, &r.y);
    SDL_GetWindowSize(window, &r.width, &r.height);
    return r;
}

PixelRect Window::UsableArea() const {
    const SDL_Rect r = UsableOf(SDL_GetWindowDisplayIndex(window));
    return {r.x, r.y, r.w, r.h};
}

PixelSize Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    return {w, h};
}

}  // namespace engine::gfx
