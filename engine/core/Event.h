// Event: a list of listeners invoked together; what layouts bind controls to
// and what UI pieces raise (a toggle's new value, a button's press).
// A component copied from another starts with no listeners: the original's
// listeners point at the original's objects, not at the copies.
//
//   engine::Event<> onPress;
//   onPress.AddListener([] { StartGame(0); });
//   int id = toggle.OnValueChanged.Add([this](bool on) { SetSound(on); });
//   toggle.OnValueChanged.Remove(id);
#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    // Returns an id for Remove.
    int Add(Listener fn) {
        listeners.push_back({nextId, std::make_shared<Listener>(std::move(fn))});
        return nextId++;
    }
    int AddListener(Listener fn) { return Add(std::move(fn)); }
    void Remove(int id) { std::erase_if(listeners, [id](const Entry& e) { return e.id == id; }); }
    void Clear() { listeners.clear(); }
    void RemoveAllListeners() { Clear(); }
    size_t Count() const { return listeners.size(); }

    // Calls every listener present when the call starts; a listener may add or remove others.
    void Invoke(Args... args) const {
        const auto snapshot = listeners;
        for (const Entry& e : snapshot)
            if (*e.fn) (*e.fn)(args...);
    }

private:
    struct Entry {
        int id;
        std::shared_ptr<Listener> fn;
    };
    std::vector<Entry> listeners;
    int nextId = 1;
};

}  // namespace engine
