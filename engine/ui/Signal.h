// Signal: a list of listeners a UI piece calls when something happens to it
// (a toggle's new value, an input field's text, a scroll position).
// A component copied from another starts with no listeners: the original's
// listeners point at the original's objects, not at the copies.
//
//   toggle.OnValueChanged.Add([this](bool on) { SetSound(on); });
//   int id = field.OnSubmit.Add([](const std::string& text) { Load(text); });
//   field.OnSubmit.Remove(id);
#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace engine {

template <class... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) {}
    Signal& operator=(const Signal&) { return *this; }

    // Returns an id for Remove.
    int Add(Listener fn) {
        listeners.push_back({nextId, std::make_shared<Listener>(std::move(fn))});
        return nextId++;
    }
    void Remove(int id) { std::erase_if(listeners, [id](const Entry& e) { return e.id == id; }); }
    void Clear() { listeners.clear(); }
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
