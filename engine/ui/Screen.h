// Screen: the size of the screen the game is shown on, in pixels. The hosts
// set it (headless: --screen, default 1080x1920; a window: its drawable size,
// every frame); canvases, cameras and the pointer read it.
// Reads and writes go to the current engine.
//
//   engine::Screen::SetSize({1080, 2400});
//   float aspect = engine::Screen::Width() / engine::Screen::Height();
#pragma once
#include "engine/core/Math.h"

namespace engine::Screen {

Vec2 Size();
float Width();
float Height();
// A size below one pixel on either side (a minimised window) keeps the last
// good size; the first such value is reported.
void SetSize(Vec2 pixels);

}  // namespace engine::Screen
