/*
 * Pushed samples wait in queues until BeginFrame makes them the current frame's, replacing the
 * previous frame's even when nothing new arrived.
 */
#include "engine/core/Input.h"

#include <algorithm>

namespace engine {

void Input::PushPointer(PointerAction action, Vec2 screen) { pointerQueue.push_back({action, screen}); }
void Input::PushKey(std::string name) { keyQueue.push_back(std::move(name)); }

bool Input::GetKeyDown(std::string_view name) const {
    return std::find(keyFrame.begin(), keyFrame.end(), name) != keyFrame.end();
}

void Input::BeginFrame() {
    pointerFrame = std::move(pointerQueue);
    // A moved-from vector has an unspecified value, so clearing guarantees an empty queue.
    pointerQueue.clear();
    keyFrame = std::move(keyQueue);
    keyQueue.clear();
    // Applied in arrival order: Down then Up within one frame leaves held false, with both samples
    // still in pointerFrame.
    for (const auto& s : pointerFrame) {
        position = s.screen;
        if (s.action == PointerAction::Down) held = true;
        if (s.action == PointerAction::Up) held = false;
    }
}

}  // namespace engine
