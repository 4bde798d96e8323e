// ThemePages: the home screen's theme buttons a page at a time when there are
// more than fit (content packs can add any number). The buttons of the page on
// show are active, in the same places on every page; the others are hidden.
// The bar's previous and next controls step through the pages, round from the
// last to the first, and its label says which page this is ("Themes 2 / 6").
// With a single page the bar is hidden and every button shows.
//
//   auto& pages = home.AddComponent<game::ThemePages>();
//   pages.themes = {...};            // every theme's button, in order
//   pages.bar = &bar;                // holds the controls and the label
//   pages.label = &label;
//   previous.onPress.AddListener([ref] { if (ref) ref->Previous(); });
#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Label.h"

namespace game {

class ThemePages : public engine::Component {
    QUIV_COMPONENT(ThemePages)
public:
    static constexpr int kPerPage = 5;

    std::vector<engine::Ref<engine::Object>> themes;
    engine::Ref<engine::Object> bar;
    engine::Ref<engine::Label> label;

    int Page() const { return page; }
    int Pages() const;
    // The page that holds the theme `index`.
    static int PageOf(int index) { return index / kPerPage; }
    // Its place on its page, counted from the top.
    static int SlotOf(int index) { return index % kPerPage; }
    // Shows page `p` (kept within the pages there are).
    void ShowPage(int p);
    void Next();
    void Previous();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override { ShowPage(page); }

private:
    int page = 0;
};

}  // namespace game
