// Label: a UI piece showing rich text (<size=N>, <color=#RRGGBB>, <b>, line
// breaks) in its rectangle: font size in canvas units, colour, alignment in
// the rectangle, wrapping at its width. Sizes in <size> tags are canvas units
// too, so a label keeps its look at every canvas scale. Labels are drawn
// upright (the rectangle's screen bounds; a turn is not applied to text).
//
//   auto& txt = obj.AddComponent<engine::Label>();
//   txt.Text = "Lv.<size=60>12</size>";
//   txt.Alignment = engine::TextAlignment::MiddleCenter;
#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAlignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
const char* TextAlignmentName(TextAlignment a);

// Rich text with every <size=N> tag's N multiplied by `scale` (rounded, at least 1).
std::string ScaleSizeTags(const std::string& text, float scale);

class Label : public Graphic {
    QUIV_COMPONENT(Label)
public:
    std::string Text;
    float FontSize = 40;
    TextAlignment Alignment = TextAlignment::UpperLeft;
    bool Wrap = true;
    bool Bold = false;

    void Draw(const DrawContext& context) const override;
    void ListFields(FieldVisitor& f) override;

private:
    // The text with its size tags scaled for the last scale drawn at.
    mutable std::string scaledText, scaledFrom;
    mutable float scaledFor = 0;
};

}  // namespace engine
