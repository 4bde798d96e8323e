#include "engine/sdk/Haptics.h"

#include <SDL.h>  // game controller rumble

namespace engine::sdk {
namespace {
struct Pattern {
    Uint16 low, high;
    Uint32 ms;
};

Pattern PatternOf(Haptic h) {
    switch (h) {
        case Haptic::Warning: return {0x6000, 0xa000, 120};
        case Haptic::Failure: return {0xa000, 0xc000, 200};
        case Haptic::Success: return {0x4000, 0x8000, 90};
        case Haptic::Light: return {0x2000, 0x3000, 40};
        case Haptic::Medium: return {0x5000, 0x6000, 60};
        case Haptic::Heavy: return {0xc000, 0xc000, 90};
        case Haptic::Vibrate: return {0xffff, 0xffff, 400};
        case Haptic::Selection: return {0x1000, 0x2000, 20};
        default: return {0x8000, 0x8000, 80};
    }
}

bool Rumble(Haptic h) {
    // Only a run with SDL up (the window) looks for controllers; headless runs and tests have none.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    static SDL_GameController* pad = nullptr;  // kept open: closing it would stop the rumble at once
    if (pad && !SDL_GameControllerGetAttached(pad)) {
        SDL_GameControllerClose(pad);
        pad = nullptr;
    }
    for (int i = 0; !pad && i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) pad = SDL_GameControllerOpen(i);
    if (!pad) return false;
    const Pattern p = PatternOf(h);
    return SDL_GameControllerRumble(pad, p.low, p.high, p.ms) == 0;
}
}  // namespace

Haptics& Haptics::Get() {
    static Haptics haptics;
    return haptics;
}

bool Haptics::Play(Haptic pattern) {
    ++played;
    if (device) {
        device(pattern);
        return true;
    }
    return Rumble(pattern);
}

}  // namespace engine::sdk
