// KeyController: the game's keys in one table. Every frame, each key pressed
// in it (in the order pressed) runs the action bound to that key; a key with
// no action does nothing. Key names are the engine's lower-case ones
// ("escape", "return", "left", "f1", "a"). The window's own keys (F11 and
// Alt+Return for fullscreen) are the host's and never arrive here.
//
// The table knows no screen. Its own keys are the arrows, Tab, Shift+Tab and
// Enter, which move and press the focus of the home screen and the panels
// (`focus`, set in the layout); a component with keys of its own binds them when
// it is created, alone or over what the key did before (the screens' Escape and
// S: MenuFlow.cpp):
//   KeyController::Instance()->Bind("m", [ref] { if (ref) ref->ToggleMute(); });
//   KeyController::Instance()->BindOver("tab", [ref] { return ref && ref->Press("tab"); });
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/FocusWalker.h"
#include "game/services/Singleton.h"

namespace game {

class KeyController : public Singleton<KeyController> {
    QUIV_COMPONENT(KeyController)
public:
    using Action = std::function<void()>;

    KeyController() = default;
    // A copy starts with the focus keys only (bound when it is created): the
    // others' bindings point at the original's objects, as an Event's listeners do.
    KeyController(const KeyController& o) : Singleton(o), focus(o.focus) {}

    engine::Ref<engine::FocusWalker> focus;  // the focus the arrows, Tab and Enter move

    // Replaces what the key did before (an empty action unbinds it).
    void Bind(std::string key, Action action);
    // Runs `first` for the key, and what the key did before when `first` does not take it (false).
    void BindOver(std::string key, std::function<bool()> first);
    // Runs the key's action; false when no action is bound to it.
    bool Press(std::string_view key);
    bool IsBound(std::string_view key) const;

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    struct Binding {
        std::string key;
        Action action;
    };
    std::vector<Binding> bindings;
};

}  // namespace game
