/*
 * Turns the themes' combos into one rich-text listing and puts it on the book's label. Show
 * rebuilds the whole text from the conductor's themes before it raises the canvas, so what was
 * found since the last opening appears; Hide drops alpha and input but leaves the object active.
 * Text asks ComboWatcher about each combo by theme name and combo name, and Takes spells out what
 * a found one needs.
 */
#include "game/ui/ComboBook.h"

#include "engine/core/Catalogue.h"
#include "game/stage/BeatController.h"
#include "game/stage/ComboWatcher.h"

namespace game {
namespace {

// What a found combo takes: its beats by name (by ID where a beat has none), or its categories.
std::string Takes(const std::vector<ThemeBeat>& themes, int t, const ComboData& combo) {
    const ThemeBeat& theme = themes[size_t(t)];
    std::string out;
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : " + ") + part; };
    for (const std::string& c : combo.Categories) add(c);
    for (int id : combo.Beats) {
        std::string name = std::to_string(id);
        // Combos store beat IDs, not positions, so the theme's beats are searched through BeatId.
        // An ID without a named match keeps its number as text.
        for (size_t b = 0; b < theme.Beats.size(); ++b)
            if (BeatId(themes, t, int(b)) == id && !theme.Beats[b].Name.empty()) name = theme.Beats[b].Name;
        add(name);
    }
    return out;
}

}  // namespace

std::string ComboBook::Text(const std::vector<ThemeBeat>& themes) {
    std::string out;
    for (size_t t = 0; t < themes.size(); ++t) {
        const ThemeBeat& theme = themes[t];
        if (theme.Combos.empty()) continue;
        int found = 0;
        std::string lines;
        for (const ComboData& combo : theme.Combos) {
            const bool isFound = ComboWatcher::IsFound(theme.Name, combo.Name);
            found += isFound;
            lines += isFound ? "<b>" + combo.Name + "</b>: " + Takes(themes, int(t), combo) + "\n"
                             : "<b>?</b> " + (combo.Hint.empty() ? engine::Tr("(no hint)") : combo.Hint) + "\n";
        }
        // The heading is put together after the loop because it needs the count: two found of
        // three gives "2/3 found". A theme without a title goes by its name.
        out += (out.empty() ? "" : "\n") + std::string("<b>") + (theme.Title.empty() ? theme.Name : theme.Title) + "</b>  " +
               engine::Fill(engine::Tr("%s/%s found"), {std::to_string(found), std::to_string(theme.Combos.size())}) + "\n" + lines;
    }
    return out.empty() ? engine::Tr("No theme has combos.") : out;
}

void ComboBook::Show() {
    // Without a conductor an empty list goes in, and the label says that no theme has combos.
    if (text) text->Text = Text(conductor ? conductor->listThemeBeats : std::vector<ThemeBeat>{});
    if (canvas) {
        canvas->Alpha = 1;
        canvas->SetTakesInput(true);
    }
}

void ComboBook::Hide() {
    if (!canvas) return;
    canvas->Alpha = 0;
    canvas->SetTakesInput(false);
}

void ComboBook::ListFields(engine::FieldVisitor& f) {
    f.Ref("canvas", canvas);
    f.Ref("text", text);
    f.Ref("conductor", conductor);
    f.Value("shown", IsShown());
}

}  // namespace game
