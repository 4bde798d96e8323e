// KeyController: the game's keys in one table. Every frame, each key pressed
// in it (in the order pressed) runs the action bound to that key; a key with
// no action does nothing. Key names are the engine's lower-case ones
// ("escape", "return", "left", "f1", "a"). The window's own keys (F11 and
// Alt+Return for fullscreen) are the host's and never arrive here.
//
// The built-in table sits at the top of KeyController.cpp; a component with
// keys of its own binds them when it is created:
//   KeyController::Instance()->Bind("m", [ref] { if (ref) ref->ToggleMute(); });
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/services/Singleton.h"

namespace game {

class KeyController : public Singleton<KeyController> {
    QUIV_COMPONENT(KeyController)
public:
    using Action = std::function<void()>;

    KeyController() = default;
    // A copy starts with the built-in table only (bound when it is created): the
    // others' bindings point at the original's objects, as an Event's listeners do.
    KeyController(const KeyController& o) : Singleton(o) {}

    // Replaces what the key did before (an empty action unbinds it).
    void Bind(std::string key, Action action);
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
