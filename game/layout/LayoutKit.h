// LayoutKit: short builders for the screen layouts, so a layout reads as a
// list of pieces with their places (canvas units, y up, from the parent's
// centre unless anchors say otherwise).
//
//   engine::Object& title = kit::Panel(e, "Title", &canvas, {0, 800}, {1000, 120});
//   kit::Text(title, kit::Bold("Settings"), 72);   // shown in the player's language
//   kit::Text(value, kit::Literal("0"), 52);        // a number, no words
#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UIRect.h"

namespace game::kit {

// The bottom band the banner ad takes, in canvas units, in every window shape: its 50 points of
// 2.25 units of the ad layer's 1080 x 1920 canvas, which matches the window as a portrait canvas
// does and is never finer than a landscape one. Nothing that takes input or carries a label stands in it.
inline constexpr float kBannerBand = 50 * 2.25f;

// An object with a layout rectangle of `size` whose centre sits at `at` from the parent's centre.
engine::Object& Panel(engine::Engine& e, const std::string& name, engine::Object* parent, engine::Vec2 at, engine::Vec2 size);
// A panel stretched over the whole parent.
engine::Object& Fill(engine::Engine& e, const std::string& name, engine::Object* parent);
// An image on the object (sprite path; empty: a flat colour).
engine::Image& Picture(engine::Object& o, const std::string& sprite, engine::Color color = engine::Color::White());
// What a label shows: English words (a catalogue entry, translated where shown) in a rich-text
// frame, or a literal text that has no words (a number, a sign). Bold and Plain are markers that
// the catalogue check extracts.
struct Words {
    std::string msgid, frame = "%s", literal;
    bool Empty() const { return msgid.empty() && literal.empty(); }
};
inline Words Plain(const char* msgid) { return {msgid, "%s", {}}; }
inline Words Bold(const char* msgid) { return {msgid, "<b>%s</b>", {}}; }
inline Words Literal(std::string text) { return {{}, "%s", std::move(text)}; }

// A centred label on the object.
engine::Label& Text(engine::Object& o, const Words& words, float size, engine::Color color = engine::Color::White());
// A root canvas (1080 x 1920 reference, matching width or height by `match`) and the main orthographic camera.
engine::Object& CanvasWithCamera(engine::Engine& e, const std::string& name, float match = 0.5f);

}  // namespace game::kit
