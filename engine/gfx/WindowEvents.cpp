/*
 * Drains SDL's event queue once a frame and turns the events of interest into pointer and key
 * pushes on the engine's Input, pause notices or window actions. Poll is the entry point; the pad
 * helpers and ToPixels serve it. The members carry state from one call to the next: the touch in
 * progress, the pause state, the open controllers and a close request that stays set. The window
 * is held as a bare pointer, so it must outlive this object.
 */
#include "engine/gfx/WindowEvents.h"

#include <SDL.h>  // window, key and game controller events

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "engine/core/PadKeys.h"

namespace engine::gfx {
namespace {

// Buttons outside this list give no value, and Poll then pushes no key for them.
std::optional<PadButton> PadButtonOf(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
        default: return std::nullopt;
    }
}

}  // namespace

WindowEvents::WindowEvents(Window& window) : window(&window) {
    // Controllers are optional: without the subsystem their events simply never come.
    padSubsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

// Controllers are closed while their subsystem is still up, and the subsystem is given back only
// if the constructor's own start succeeded, which keeps SDL's count balanced.
WindowEvents::~WindowEvents() {
    for (void* pad : pads) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    if (padSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);  // counted, like video
}

// The index is a place in SDL's current device list, good only for opening; removal events carry
// an instance id instead, which is why ClosePad searches. A controller that fails to open is left
// out, so pads holds no nulls.
void WindowEvents::OpenPad(int deviceIndex) {
    // Controllers present at start are announced as added too.
    if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) pads.push_back(pad);
}

void WindowEvents::ClosePad(int instanceId) {
    for (auto it = pads.begin(); it != pads.end(); ++it) {
        auto* pad = static_cast<SDL_GameController*>(*it);
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == instanceId) {
            SDL_GameControllerClose(pad);
            pads.erase(it);
            return;
        }
    }
}

// Scales each axis by pixels per window unit: with 540 x 960 units drawn at 1080 x 1920 pixels,
// both factors are 2 and (100, 50) becomes (200, 100).
Vec2 WindowEvents::ToPixels(float x, float y) const {
    // Mouse positions come in window units; drawing and the game work in drawable pixels.
    const PixelSize units = window->Size(), pixels = window->DrawableSize();
    // A window reporting zero size would divide by zero, so the factor falls back to 1.
    const float sx = units.width > 0 ? float(pixels.width) / float(units.width) : 1;
    const float sy = units.height > 0 ? float(pixels.height) / float(units.height) : 1;
    return {x * sx, y * sy};
}

bool WindowEvents::Poll(Engine& engine) {
    Input& input = engine.GetInput();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: closing = true; break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL also makes mouse events out of touches; dropping those keeps one tap from
                // arriving twice, here and through the finger cases.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    input.PushPointer(PointerAction::Down, ToPixels(float(e.button.x), float(e.button.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    input.PushPointer(PointerAction::Up, ToPixels(float(e.button.x), float(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    input.PushPointer(PointerAction::Move, ToPixels(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Touch positions are normalised to the window; one finger is the pointer.
                const PixelSize px = window->DrawableSize();
                const Vec2 at{e.tfinger.x * float(px.width), e.tfinger.y * float(px.height)};
                // touchActive lets a Down through only when no touch is in progress, so Down and
                // Up alternate; a motion or lift with no Down before it is dropped.
                if (e.type == SDL_FINGERDOWN && !touchActive) {
                    touchActive = true;
                    input.PushPointer(PointerAction::Down, at);
                } else if (e.type == SDL_FINGERMOTION && touchActive) {
                    input.PushPointer(PointerAction::Move, at);
                } else if (e.type == SDL_FINGERUP && touchActive) {
                    touchActive = false;
                    input.PushPointer(PointerAction::Up, at);
                }
                break;
            }
            case SDL_KEYDOWN:
                // A held key counts as one press, and holding F11 does not flip the window back
                // and forth.
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_F11 ||
                    ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT))) {
                    window->SetFullscreen(!window->IsFullscreen());
                    break;
                }
                // SDL names the key Tab with or without shift, so the combination needs a name of
                // its own.
                if (e.key.keysym.sym == SDLK_TAB && (e.key.keysym.mod & KMOD_SHIFT)) {
                    input.PushKey("shift+tab");  // the focus steps back
                } else {
                    // Names are lowered byte by byte, "Escape" to "escape"; the lambda takes
                    // unsigned char because std::tolower is undefined for most negative values. A
                    // key SDL cannot name gives an empty string, which is not pushed.
                    std::string name = SDL_GetKeyName(e.key.keysym.sym);
                    std::transform(name.begin(), name.end(), name.begin(),
                                   [](unsigned char c) { return char(std::tolower(c)); });
                    if (!name.empty()) input.PushKey(name);
                }
                break;
            case SDL_AUDIODEVICEREMOVED:
                if (!e.adevice.iscapture && onAudioDeviceRemoved) onAudioDeviceRemoved(e.adevice.which);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    // Minimising can bring both events; the flag, set inside the call, makes sure
                    // the engine hears of one pause.
                    if (!paused) engine.NotifyPause(paused = true);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    if (paused) engine.NotifyPause(paused = false);
                }
                break;
            case SDL_CONTROLLERDEVICEADDED: OpenPad(e.cdevice.which); break;
            case SDL_CONTROLLERDEVICEREMOVED: ClosePad(e.cdevice.which); break;
            case SDL_CONTROLLERBUTTONDOWN:
                if (const auto button = PadButtonOf(e.cbutton.button))
                    if (const auto key = PadButtonKey(*button)) input.PushKey(std::string(*key));
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                    const StickAxis axis = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? StickAxis::X : StickAxis::Y;
                    if (const auto key = stick.Move(axis, e.caxis.value)) input.PushKey(std::string(*key));
                }
                break;
            default: break;
        }
    }
    // Read after the queue is drained, so a resize or fullscreen switch handled above can reach
    // the engine in this same call.
    const PixelSize px = window->DrawableSize();
    engine.SetScreenSize({float(px.width), float(px.height)});
    return closing;
}

}  // namespace engine::gfx
