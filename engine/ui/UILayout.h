// UILayout: the layout rule of UIRect as plain functions, used by the drawing
// pass, the pointer hit tests and the automation's screen rectangles.
//
// A UiFrame is a UI object's own coordinate frame: toCanvas maps its units
// (pivot at the origin, y up) to canvas space, and rect is its rectangle there.
// Frames are computed from the canvas down on every call, so they always show
// the tree as it is now (there is nothing to bring up to date).
//
//   if (auto f = engine::FrameOf(obj)) { engine::Vec2 c = f->toCanvas.Apply({0, 0}); }
//   std::optional<engine::Rect> r = engine::ScreenRectOf(obj);  // UI rect, or a world collider's / sprite's bounds
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "engine/anim/Affine2.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas;
class Engine;
class Object;

struct UiFrame {
    Affine2 toCanvas;
    Rect rect;                 // in the frame's own units
    Canvas* canvas = nullptr;  // the root canvas
};

// The root canvas above an object (or on it); none outside a canvas.
Canvas* RootCanvasOf(const Object& object);
// The frame of the root canvas itself.
UiFrame CanvasFrame(Canvas& canvas);
// A child's frame from its parent's, by the rule of UIRect.
UiFrame ChildFrame(const UiFrame& parent, const Object& child);
// The frame of any object below a canvas; none outside one.
std::optional<UiFrame> FrameOf(const Object& object);

// The active, enabled root canvases in draw order: by SortingOrder, ties in tree order.
std::vector<Canvas*> CanvasesInDrawOrder(const Engine& engine);
// Every active object outside the canvases, depth-first in tree order.
void VisitWorldObjects(const Engine& engine, const std::function<void(Object&)>& fn);

// Where an object is on screen: a UI object's rectangle; a world object's
// collider bounds, else its sprite's; none otherwise.
std::optional<Rect> ScreenRectOf(const Object& object);

// Helpers of the 2D frames.
Affine2 Inverse(const Affine2& a);
std::array<Vec2, 4> Corners(const Affine2& a, Rect r);  // top-left, top-right, bottom-right, bottom-left (y-up rect)
Rect Bounds(const std::array<Vec2, 4>& points);
// The frame of a world object: its local units to world x, y (from the object tree's transforms).
Affine2 WorldAffineOf(const Object& object);

}  // namespace engine
