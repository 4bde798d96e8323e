/*
 * Keeps a list of key names with one action each and, once a frame, runs the action of every key
 * the input reports. Creation fills the list with the focus keys, and other components then add to
 * it. BindOver wraps whatever the key does at that moment, so it has to come after the binding it
 * extends.
 */
#include "game/widgets/KeyController.h"

#include <algorithm>

namespace game {

void KeyController::OnCreated() {
    if (!Register()) return;
    engine::Ref<KeyController> self = this;
    for (std::string_view key : engine::FocusWalker::kKeys)
        Bind(std::string(key), [self, key] {
            // Focus is looked up at the press, so it may be set after creation; without one, Press
            // still returns true.
            if (self && self->focus) self->focus->Press(key);
        });
}

void KeyController::BindOver(std::string key, std::function<bool()> first) {
    if (!first) return;
    auto it = std::find_if(bindings.begin(), bindings.end(), [&](const Binding& b) { return b.key == key; });
    // Copied before Bind overwrites it, so layers nest: after two BindOver calls on one key, the
    // later is tried first, then the earlier, then the base action.
    Action before = it != bindings.end() ? it->action : Action{};
    Bind(std::move(key), [first = std::move(first), before = std::move(before)] {
        if (!first() && before) before();
    });
}

void KeyController::Bind(std::string key, Action action) {
    auto it = std::find_if(bindings.begin(), bindings.end(), [&](const Binding& b) { return b.key == key; });
    if (!action) {
        if (it != bindings.end()) bindings.erase(it);
    } else if (it != bindings.end()) {
        it->action = std::move(action);
    } else {
        bindings.push_back({std::move(key), std::move(action)});
    }
}

bool KeyController::IsBound(std::string_view key) const {
    return std::any_of(bindings.begin(), bindings.end(), [&](const Binding& b) { return b.key == key; });
}

bool KeyController::Press(std::string_view key) {
    auto it = std::find_if(bindings.begin(), bindings.end(), [&](const Binding& b) { return b.key == key; });
    if (it == bindings.end()) return false;
    const Action action = it->action;  // a copy: the action may rebind its own key
    action();
    return true;
}

void KeyController::OnFrame() {
    const std::vector<std::string> keys = GetEngine().GetInput().KeysThisFrame();  // a copy: an action may quit or reload
    for (const std::string& key : keys) Press(key);
}

void KeyController::ListFields(engine::FieldVisitor& f) {
    std::string keys;
    for (const Binding& b : bindings) keys += (keys.empty() ? "" : " ") + b.key;
    f.Value("keys", keys);
    f.Ref("focus", focus);
}

}  // namespace game
