// RichText: the small markup subset of the game's texts, parsed into styled runs.
//   <size=N>…</size>        pixel size N (1..999)
//   <color=#RRGGBB>…</color> also #RRGGBBAA; the value may be quoted
//   <b>…</b>                bold
//   a newline character     a line break (a run of its own)
// Tags nest; each closing tag ends the latest open tag of its kind. A tag that
// is unknown, malformed or closes nothing is kept as literal text, and tags
// left open run to the end. Adjacent text with the same style is one run.
//
//   auto runs = engine::gfx::ParseRichText("<b>Daily</b> Bonus", {32, engine::Color::White(), false});
//   // runs: "Daily" bold, " Bonus" regular
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine::gfx {

struct RunStyle {
    int size = 32;
    Color color = Color::White();
    bool bold = false;
    constexpr bool operator==(const RunStyle&) const = default;
};

struct TextRun {
    std::string text;       // UTF-8; empty for a line break
    RunStyle style;
    bool lineBreak = false;  // the style is the one in force at the break (it sets the empty line's height)
    bool operator==(const TextRun&) const = default;
};

std::vector<TextRun> ParseRichText(std::string_view text, const RunStyle& base);

}  // namespace engine::gfx
