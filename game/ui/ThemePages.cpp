/*
 * Splits the theme buttons into pages by switching objects on and off, with every page change
 * going through ShowPage.
 */
#include "game/ui/ThemePages.h"

#include <algorithm>
#include <string>

namespace game {

// Rounds up: 11 themes give (11 + 4) / 5 = 3 pages. No themes still give 1, so Next and Previous
// never divide by zero.
int ThemePages::Pages() const { return std::max(1, (int(themes.size()) + kPerPage - 1) / kPerPage); }

void ThemePages::ShowPage(int p) {
    const int pages = Pages();
    page = std::clamp(p, 0, pages - 1);
    for (size_t i = 0; i < themes.size(); ++i)
        if (engine::Object* o = themes[i].Get()) o->SetActive(pages == 1 || PageOf(int(i)) == page);
    if (engine::Object* b = bar.Get()) b->SetActive(pages > 1);
    if (engine::Label* l = label.Get()) l->SetTr("Themes %d / %d", {std::to_string(page + 1), std::to_string(pages)});
}

void ThemePages::Next() { ShowPage((page + 1) % Pages()); }

// Adds the page count first so that page 0 does not become -1: of 3 pages, (0 + 3 - 1) % 3 = 2.
void ThemePages::Previous() { ShowPage((page + Pages() - 1) % Pages()); }

void ThemePages::ListFields(engine::FieldVisitor& f) {
    f.Refs("themes", themes);
    f.Ref("bar", bar);
    f.Ref("label", label);
    f.Value("page", page);
    f.Value("pages", Pages());
}

}  // namespace game
