// A game controller reaches the game as key presses: the window's event pump
// turns controller buttons and the left stick into the keys of PadKeys.h; Tab
// with Shift held arrives as "shift+tab".
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/PadKeys.h"
#include "engine/gfx/Window.h"
#include "engine/gfx/WindowEvents.h"
#include "tests/kit/QuietLog.h"

namespace {

SDL_Event Button(uint8_t button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = button;
    return e;
}

SDL_Event Axis(uint8_t axis, int16_t value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

TEST(WindowEventsTest, ControllerButtonsAndTheLeftStickArriveAsTheirKeys) {
    kit::QuietLog quiet;
    auto window = engine::gfx::Window::Create("pad", 64, 64);  // the dummy video driver of the tests
    ASSERT_NE(window, nullptr);
    engine::Engine e;
    engine::gfx::WindowEvents events(*window);
    events.Poll(e);
    e.GetInput().BeginFrame();
    if (SDL_GameControllerEventState(SDL_QUERY) != SDL_ENABLE) GTEST_SKIP() << "no game controller events here";

    std::vector<SDL_Event> pushed{Button(SDL_CONTROLLER_BUTTON_A), Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                                  Button(SDL_CONTROLLER_BUTTON_X), Button(SDL_CONTROLLER_BUTTON_GUIDE),
                                  Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000), Axis(SDL_CONTROLLER_AXIS_LEFTX, 32000),
                                  Axis(SDL_CONTROLLER_AXIS_LEFTX, 0), Axis(SDL_CONTROLLER_AXIS_LEFTY, -25000),
                                  Axis(SDL_CONTROLLER_AXIS_RIGHTX, 30000)};
    for (SDL_Event& ev : pushed) ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
    events.Poll(e);
    e.GetInput().BeginFrame();
    // The guide button and the right stick press nothing; a stick held past the threshold presses once.
    EXPECT_EQ(e.GetInput().KeysThisFrame(), (std::vector<std::string>{"return", "left", "m", "right", "up"}));
}

SDL_Event KeyDown(SDL_Keycode key, uint16_t mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

TEST(WindowEventsTest, KeysArriveByNameAndTabWithShiftAsShiftTab) {
    kit::QuietLog quiet;
    auto window = engine::gfx::Window::Create("keys", 64, 64);
    ASSERT_NE(window, nullptr);
    engine::Engine e;
    engine::gfx::WindowEvents events(*window);
    events.Poll(e);
    e.GetInput().BeginFrame();
    std::vector<SDL_Event> pushed{KeyDown(SDLK_TAB, KMOD_NONE), KeyDown(SDLK_TAB, KMOD_LSHIFT),
                                  KeyDown(SDLK_TAB, KMOD_RSHIFT), KeyDown(SDLK_RETURN, KMOD_LSHIFT),
                                  KeyDown(SDLK_UP, KMOD_NONE)};
    for (SDL_Event& ev : pushed) ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
    events.Poll(e);
    e.GetInput().BeginFrame();
    EXPECT_EQ(e.GetInput().KeysThisFrame(), (std::vector<std::string>{"tab", "shift+tab", "shift+tab", "return", "up"}));
}

TEST(StickKeysTest, OnePressPerPushPastTheThresholdWithARelease) {
    struct Case {
        engine::StickAxis axis;
        int value;
        const char* key;  // nullptr: none
    };
    using engine::StickAxis;
    const Case cases[] = {
        {StickAxis::X, 5000, nullptr},    {StickAxis::X, 20000, "right"}, {StickAxis::X, 32767, nullptr},
        {StickAxis::X, 15000, nullptr},   // still out of the release zone: no flicker
        {StickAxis::X, 25000, nullptr},   {StickAxis::X, 11000, nullptr},  // released
        {StickAxis::X, 21000, "right"},   {StickAxis::X, -30000, "left"},  // straight across: the other way at once
        {StickAxis::Y, -20000, "up"},     {StickAxis::Y, 0, nullptr},       {StickAxis::Y, 24000, "down"},
        {StickAxis::X, -19999, nullptr},  // the other axis held its own state
    };
    engine::StickKeys stick;
    int i = 0;
    for (const Case& c : cases) {
        const auto key = stick.Move(c.axis, c.value);
        if (c.key) EXPECT_EQ(key.value_or("(none)"), c.key) << "case " << i;
        else EXPECT_FALSE(key.has_value()) << "case " << i << ": " << *key;
        ++i;
    }
}

}  // namespace
