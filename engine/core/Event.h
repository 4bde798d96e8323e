// Event: a list of listeners invoked together; what layouts bind controls to.
//
//   engine::Event<> onPress;
//   onPress.AddListener([] { StartGame(0); });
//   onPress.Invoke();
#pragma once
#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    void AddListener(Listener listener) { listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners.clear(); }
    size_t ListenerCount() const { return listeners.size(); }
    // Runs a copy of the list, so a listener may add or remove listeners.
    void Invoke(Args... args) const {
        const auto snapshot = listeners;
        for (const auto& l : snapshot)
            if (l) l(args...);
    }

private:
    std::vector<Listener> listeners;
};

}  // namespace engine
