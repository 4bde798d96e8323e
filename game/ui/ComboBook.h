// ComboBook: the list of every theme's combos, reachable from the home screen
// and from the stage. A combo the player has found shows its name and what it
// takes (its beats by name, or its categories); one not found yet shows "?"
// and its hint. It reads the catalogue through the stage's conductor and what
// was found from the saved game each time it opens.
//
//   book.Show();   // the home's and the stage's "Combos" controls
//   book.Hide();   // its OK control
#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Group.h"
#include "engine/ui/Label.h"
#include "game/content/BeatCatalogue.h"

namespace game {

class BeatController;

class ComboBook : public engine::Component {
    QUIV_COMPONENT(ComboBook)
public:
    engine::Ref<engine::Group> canvas;
    engine::Ref<engine::Label> text;
    engine::Ref<BeatController> conductor;  // whose catalogue it lists

    void Show();
    void Hide();
    bool IsShown() const { return canvas && canvas->Alpha > 0; }
    // The book's text for these themes, as it stands in the saved game.
    static std::string Text(const std::vector<ThemeBeat>& themes);

    void ListFields(engine::FieldVisitor& f) override;
};

}  // namespace game
