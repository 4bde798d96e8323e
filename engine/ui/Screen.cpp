#include "engine/ui/Screen.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine::Screen {

Vec2 Size() { return Engine::Current().ScreenSize(); }
float Width() { return Size().x; }
float Height() { return Size().y; }

void SetSize(Vec2 pixels) {
    static bool reported = false;
    const bool good = std::isfinite(pixels.x) && std::isfinite(pixels.y) && pixels.x >= 1 && pixels.y >= 1;
    if (!good) {
        if (!reported)
            Log::Warning("screen size " + std::to_string(pixels.x) + "x" + std::to_string(pixels.y) +
                         " is not drawable; keeping the last size");
        reported = true;
        return;
    }
    reported = false;
    Engine::Current().SetScreenSize(pixels);
}

}  // namespace engine::Screen
