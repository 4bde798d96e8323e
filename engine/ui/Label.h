// Label: a UI piece showing rich text (<size=N>, <color=#RRGGBB>, <b>, line
// breaks) in its rectangle: font size in canvas units, colour, alignment in
// the rectangle, wrapping at its width. Sizes in <size> tags are canvas units
// too, so a label keeps its look at every canvas scale. Labels are drawn
// upright (the rectangle's screen bounds; a turn is not applied to text).
//
//   auto& txt = obj.AddComponent<engine::Label>();
//   txt.Text = "Lv.<size=60>12</size>";
//   txt.Alignment = engine::TextAlignment::MiddleCenter;
//
// A shown text is given by its English words, translated (engine/core/Catalogue.h):
//
//   txt.SetTr("Themes %d / %d", {"1", "3"}, "<b>%s</b>");   // Text = "<b>Темы 1 / 3</b>" in Russian
//
// and RetranslateLabels shows every such label again after a change of language.
#pragma once
#include <string>
#include <vector>

#include "engine/gfx/TextLayout.h"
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

    // Text = frame filled with the translation of `msgid` filled with `args`; remembered.
    void SetTr(std::string msgid, std::vector<std::string> args = {}, std::string frame = "%s");
    // SetTr again in the current language; nothing when Text was set otherwise since.
    void Retranslate();
    const std::string& TextId() const { return textId; }

    // The laid-out text at `scale` screen pixels per unit in a box of `box` pixels, measured by
    // `measure` as Draw would lay it out (a label's extent against its box).
    gfx::TextBlock Layout(float scale, Vec2 box, gfx::TextMeasure& measure) const;

    void Draw(const DrawContext& context) const override;
    void ListFields(FieldVisitor& f) override;

private:
    std::string textId, textFrame, textSet;
    std::vector<std::string> textArgs;
    // The text with its size tags scaled for the last scale drawn at.
    mutable std::string scaledText, scaledFrom;
    mutable float scaledFor = 0;
};

class Engine;
// Retranslate() on every label below the engine's roots.
void RetranslateLabels(Engine& e);

}  // namespace engine
