/*
 * Builds the basic pieces of a screen: rectangles, images, labels and the root canvas with its
 * camera. Panel and Fill create an object with a UIRect, and Picture and Text then add a component
 * to such an object and return it for further changes.
 */
#include "game/layout/LayoutKit.h"

#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"

namespace game::kit {

engine::Object& Panel(engine::Engine& e, const std::string& name, engine::Object* parent, engine::Vec2 at, engine::Vec2 size) {
    engine::Object& o = e.CreateObject(name, parent);
    o.AddComponent<engine::UIRect>().SizeDelta = size;
    o.SetLocalPosition({at.x, at.y, 0});
    return o;
}

engine::Object& Fill(engine::Engine& e, const std::string& name, engine::Object* parent) {
    engine::Object& o = e.CreateObject(name, parent);
    auto& r = o.AddComponent<engine::UIRect>();
    // Anchors at opposite corners with no extra size make the rectangle follow its parent's size.
    r.AnchorMin = {0, 0};
    r.AnchorMax = {1, 1};
    r.SizeDelta = {0, 0};
    return o;
}

engine::Image& Picture(engine::Object& o, const std::string& sprite, engine::Color color) {
    auto& image = o.AddComponent<engine::Image>();
    image.Sprite = sprite;
    image.Color = color;
    return image;
}

engine::Label& Text(engine::Object& o, const Words& words, float size, engine::Color color) {
    auto& label = o.AddComponent<engine::Label>();
    // A msgid wins over a literal, and the frame is applied only with a msgid.
    if (!words.msgid.empty()) label.SetTr(words.msgid, {}, words.frame);
    else label.Text = words.literal;
    label.FontSize = size;
    label.Color = color;
    label.Alignment = engine::TextAlignment::MiddleCenter;
    return label;
}

engine::Object& CanvasWithCamera(engine::Engine& e, const std::string& name, float match) {
    // Both objects are created without a parent; only the canvas is returned.
    engine::Object& cameraObject = e.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.SetLocalPosition({0, 0, -10});
    cameraObject.AddComponent<engine::Camera>();
    engine::Object& canvasObject = e.CreateObject(name);
    canvasObject.AddComponent<engine::Canvas>().MatchWidthOrHeight = match;
    return canvasObject;
}

}  // namespace game::kit
