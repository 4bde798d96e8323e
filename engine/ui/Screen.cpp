/*
 * Passes the screen size to and from the current engine, refusing sizes that cannot be drawn.
 */
#include "engine/ui/Screen.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine::Screen {
namespace {
std::string Text(float v) {
    // Whole values print as 1080 rather than 1080.000000; the bound keeps the cast within range,
    // and NaN or infinity falls through.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e9f) return std::to_string((long long)v);
    return std::to_string(v);
}
}  // namespace

Vec2 Size() { return Engine::Current().ScreenSize(); }
float Width() { return Size().x; }
float Height() { return Size().y; }

void SetSize(Vec2 pixels) {
    static bool reported = false;
    const bool good = std::isfinite(pixels.x) && std::isfinite(pixels.y) && pixels.x >= 1 && pixels.y >= 1;
    if (!good) {
        if (!reported)
            Log::Warning("screen size " + Text(pixels.x) + "x" + Text(pixels.y) + " is not drawable; keeping the last size");
        reported = true;
        return;
    }
    // A good size rearms the warning, so each run of bad sizes is reported once.
    reported = false;
    Engine::Current().SetScreenSize(pixels);
}

}  // namespace engine::Screen
