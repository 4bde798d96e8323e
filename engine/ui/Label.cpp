/*
 * Turns a label's text, font size and alignment into a draw or layout request in screen pixels,
 * and keeps translated texts renewable. Draw and Layout both derive a pixel font size from the
 * scale and pass the text through ScaleSizeTags, so tagged sizes grow with the rest. SetTr stores
 * the message id, arguments and frame beside the text it built; Retranslate runs it again from
 * those, and RetranslateLabels does so for the labels of an engine's objects.
 */
#include "engine/ui/Label.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/core/Catalogue.h"
#include "engine/core/Engine.h"
#include "engine/gfx/Renderer.h"
#include "engine/ui/UILayout.h"

namespace engine {

const char* TextAlignmentName(TextAlignment a) {
    static const char* const names[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                        "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
    const int i = int(a);
    return i >= 0 && i < 9 ? names[i] : "UpperLeft";
}

std::string ScaleSizeTags(const std::string& text, float scale) {
    static constexpr std::string_view kOpen = "<size=";
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const size_t tag = text.find(kOpen, at);
        if (tag == std::string::npos) break;
        size_t p = tag + kOpen.size();
        const bool quoted = p < text.size() && text[p] == '"';
        if (quoted) ++p;
        size_t digits = p;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
        size_t close = digits + (quoted ? 1 : 0);
        // Six digits at most keep the number small enough to convert, and an opening quote needs
        // its closing one. In <size="60"> p is 7, digits 9 and close 10.
        const bool good = digits > p && digits - p <= 6 && (!quoted || (digits < text.size() && text[digits] == '"')) &&
                          close < text.size() && text[close] == '>';
        // Copies through "<size=" and any opening quote, so both branches below only have to move
        // past p, and the search always advances.
        out.append(text, at, p - at);
        if (good) {
            // Malformed tags are left as they are: the text drawer keeps them as literal text.
            const long n = std::lround(std::stod(text.substr(p, digits - p)) * scale);
            // At scale 0.5 a 60 becomes 30; at 0.2 a 1 rounds to 0 and is raised to 1.
            out += std::to_string(std::max(1L, n));
            at = digits;
        } else {
            at = p;
        }
    }
    out.append(text, at, std::string::npos);
    return out;
}

void Label::Draw(const DrawContext& context) const {
    // Written as a negated comparison so that a NaN alpha is skipped too.
    if (Text.empty() || !(Color.a * context.alpha > 0)) return;
    const Affine2& m = context.toScreen;
    const float scale = std::sqrt(m.B * m.B + m.D * m.D);  // screen pixels per unit, vertically
    if (!(scale > 0)) return;
    const Rect box = Bounds(Corners(m, context.rect));
    gfx::TextStyle style;
    style.size = std::max(1, int(std::lround(FontSize * scale)));
    style.color = Color;
    style.bold = Bold;
    style.opacity = context.alpha;
    // The enum runs row by row, three to a row: MiddleRight is 5, so 5 % 3 = 2 gives Right and 5 /
    // 3 = 1 gives Middle.
    const int a = int(Alignment);
    style.horizontal = a % 3 == 0 ? gfx::HAlign::Left : a % 3 == 1 ? gfx::HAlign::Center : gfx::HAlign::Right;
    style.vertical = a / 3 == 0 ? gfx::VAlign::Top : a / 3 == 1 ? gfx::VAlign::Middle : gfx::VAlign::Bottom;
    style.wrap = Wrap;
    if (std::fabs(scale - 1) < 1e-4f || Text.find('<') == std::string::npos) {
        context.renderer.DrawText(Text, box, style);
        return;
    }
    // Tags are rewritten only when the text or the scale differs from the last rewrite, so a still
    // label reuses its string.
    if (scaledFrom != Text || scaledFor != scale) {
        scaledText = ScaleSizeTags(Text, scale);
        scaledFrom = Text;
        scaledFor = scale;
    }
    context.renderer.DrawText(scaledText, box, style);
}

// Parameters are taken by value because Retranslate passes the label's own members, which are
// overwritten here.
void Label::SetTr(std::string msgid, std::vector<std::string> args, std::string frame) {
    textId = std::move(msgid);
    textArgs = std::move(args);
    textFrame = std::move(frame);
    const std::string translated = Tr(textId);
    // The views point into textArgs, which must stay unchanged until the filling is done.
    std::vector<std::string_view> views(textArgs.begin(), textArgs.end());
    std::string filled;
    // Fill takes an initializer list; the arguments are few, so spell them out.
    switch (views.size()) {
        case 0: filled = translated; break;
        case 1: filled = Fill(translated, {views[0]}); break;
        case 2: filled = Fill(translated, {views[0], views[1]}); break;
        default: filled = Fill(translated, {views[0], views[1], views[2]}); break;
    }
    Text = Fill(textFrame, {filled});
    // Remembered so that Retranslate can tell a later direct assignment to Text from its own
    // result.
    textSet = Text;
}

void Label::Retranslate() {
    if (textId.empty()) return;
    if (Text != textSet) {
        textId.clear();  // set by other code since: its owner keeps it
        return;
    }
    SetTr(textId, textArgs, textFrame);
}

// Repeats Draw's size and alignment rules without its cache; a change to either must be made in
// both.
gfx::TextBlock Label::Layout(float scale, Vec2 box, gfx::TextMeasure& measure) const {
    const auto runs = gfx::ParseRichText(std::fabs(scale - 1) < 1e-4f ? Text : ScaleSizeTags(Text, scale),
                                         {std::max(1, int(std::lround(FontSize * scale))), Color, Bold});
    const int a = int(Alignment);
    const gfx::HAlign h = a % 3 == 0 ? gfx::HAlign::Left : a % 3 == 1 ? gfx::HAlign::Center : gfx::HAlign::Right;
    const gfx::VAlign v = a / 3 == 0 ? gfx::VAlign::Top : a / 3 == 1 ? gfx::VAlign::Middle : gfx::VAlign::Bottom;
    return gfx::LayoutText(runs, {box.x, box.y, h, v, Wrap}, measure);
}

void RetranslateLabels(Engine& e) {
    e.VisitAll([](Object& o) {
        for (Label* label : o.GetComponents<Label>()) label->Retranslate();
        return true;
    });
}

void Label::ListFields(FieldVisitor& f) {
    f.Value("Text", Text);
    f.Value("TextId", textId);
    ListGraphicFields(f);
    f.Value("FontSize", FontSize);
    f.Enum("Alignment", TextAlignmentName(Alignment));
    f.Value("Wrap", Wrap);
    f.Value("Bold", Bold);
}

}  // namespace engine
