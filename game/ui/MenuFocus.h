// MenuFocus: the keyboard focus of everything but the stage: the home screen,
// the daily bonus, the shop, the level list, the settings, the rating dialog,
// the pop-up, the result panels and a full-screen ad's close control, once it
// shows. It walks the controls of whatever is in front (engine::FocusWalker:
// the open panel first, else the screen) with the arrows, Tab and Shift+Tab,
// and Enter presses the focused one as a tap does (a switch flips). The game's
// buttons and switches count; an ad's own picture and the banner do not (a key
// never clicks an ad). While the stage's own keys are in front (KeyboardPlay)
// it stands aside: its frame hides and the stage takes the keys.
//
// The key table (KeyController) sends it the keys; a game controller's d-pad and
// A press the same keys.
//
//   auto& focus = canvas.AddComponent<game::MenuFocus>();
//   focus.stageKeys = stage.GetComponent<KeyboardPlay>();
//   keyTable.focus = &focus;
#pragma once
#include <string>
#include <vector>

#include "engine/ui/FocusWalker.h"
#include "game/stage/KeyboardPlay.h"

namespace game {

class MenuFocus : public engine::FocusWalker {
    QUIV_COMPONENT(MenuFocus)
public:
    engine::Ref<KeyboardPlay> stageKeys;  // in front, it takes the keys

    // What a player reads: the keys, then what they do (for --help).
    static std::vector<KeyboardPlay::HelpRow> HelpRows();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    bool Accepts(const engine::Object& control) const override;
    bool Yields() const override { return stageKeys && stageKeys->TakesKeys(); }
};

}  // namespace game
