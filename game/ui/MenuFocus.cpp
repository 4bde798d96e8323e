/*
 * Decides which controls the keyboard focus may land on and supplies the key rows for the help
 * text.
 */
#include "game/ui/MenuFocus.h"

#include "engine/sdk/TestCreative.h"
#include "engine/ui/Toggle.h"
#include "game/widgets/UIButton.h"

namespace game {

std::vector<KeyboardPlay::HelpRow> MenuFocus::HelpRows() {
    return {
        {"Arrows, Tab", "move the focus over the controls of the screen or the open panel (Shift+Tab: back)"},
        {"Enter", "press the focused control (a switch flips)"},
        {"Controller", "d-pad or left stick: the arrows, A=Enter, Start=Escape"},
    };
}

bool MenuFocus::Accepts(const engine::Object& control) const {
    if (control.GetComponent<UIButton>() || control.GetComponent<engine::Toggle>()) return true;
    // Of an ad, only a full-screen one's close control.
    const engine::Object* page = control.Parent();
    // A control with neither a UIButton nor a Toggle is accepted only when its direct parent
    // carries the creative whose close reference is this very object; without a parent it is
    // refused.
    const auto* creative = page ? page->GetComponent<engine::sdk::TestCreative>() : nullptr;
    return creative && creative->close.Get() == &control;
}

void MenuFocus::ListFields(engine::FieldVisitor& f) {
    FocusWalker::ListFields(f);
    f.Ref("stageKeys", stageKeys);
}

}  // namespace game
