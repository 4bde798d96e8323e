// TextLayout: places styled runs in a box: lines broken at the box width
// (Latin between words, CJK between any two characters), each line aligned
// left/centre/right and the block top/middle/bottom. It only measures through
// TextMeasure, so it works the same with a real font or a test stand-in.
//
//   engine::gfx::TextBlock block = engine::gfx::LayoutText(runs, {300, 80, HAlign::Center, VAlign::Middle}, font);
//   for (auto& line : block.lines) for (auto& piece : line.pieces) draw(piece);
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/RichText.h"

namespace engine::gfx {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// Metrics of the font at a pixel size; Font implements it.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual float Width(std::string_view utf8, int size, bool bold) = 0;
    virtual float LineHeight(int size) = 0;  // distance from one baseline to the next
    virtual float Ascent(int size) = 0;      // top of the line to the baseline
};

struct LayoutBox {
    float width = 0, height = 0;
    HAlign horizontal = HAlign::Left;
    VAlign vertical = VAlign::Top;
    bool wrap = true;
};

// One run's share of a line, drawn from (x, y) = the top-left of its glyph box, relative to the box.
struct TextPiece {
    std::string text;
    RunStyle style;
    float x = 0, y = 0, width = 0;
};

struct TextLine {
    std::vector<TextPiece> pieces;
    float y = 0, width = 0, height = 0;
    std::string Text() const;  // the pieces joined (tests and logs)
};

struct TextBlock {
    std::vector<TextLine> lines;
    float width = 0, height = 0;  // of the text itself, not the box
};

TextBlock LayoutText(const std::vector<TextRun>& runs, const LayoutBox& box, TextMeasure& measure);

// True for characters between which a line may break (Han, kana, Hangul, CJK punctuation).
bool IsCjk(char32_t c);

}  // namespace engine::gfx
