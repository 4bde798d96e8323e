// OwnedList: an ordered list that owns what it holds. The tree keeps one per
// relation (an object's children, the engine's roots): the order is the
// ownership, so the two can never disagree, and View() hands the order out
// without a copy.
//
//   OwnedList<Object> children;
//   Object& o = children.Add(std::move(owned));   // last
//   children.MoveTo(o, 0);                        // first
//   std::unique_ptr<Object> again = children.Take(o);
#pragma once
#include <algorithm>
#include <memory>
#include <vector>

namespace engine {

template <class T>
class OwnedList {
public:
    OwnedList() = default;
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    ~OwnedList() {
        // Unlinked before it is freed, so a destructor walking the list never meets it.
        while (!items.empty()) Free(*items.front());
    }

    const std::vector<T*>& View() const { return items; }
    bool Empty() const { return items.empty(); }
    size_t Size() const { return items.size(); }
    T& Back() const { return *items.back(); }
    // The position of an item, or Size() when it is not in the list.
    size_t IndexOf(const T& item) const { return size_t(std::find(items.begin(), items.end(), &item) - items.begin()); }

    T& Add(std::unique_ptr<T> item) {
        items.push_back(item.get());
        return *item.release();
    }
    // Gives up ownership; none when the item is not in the list.
    std::unique_ptr<T> Take(T& item) {
        const auto it = std::find(items.begin(), items.end(), &item);
        if (it == items.end()) return nullptr;
        items.erase(it);
        return std::unique_ptr<T>(&item);
    }
    void Free(T& item) { Take(item).reset(); }
    // Moves an item to `index` (clamped into range) among the others.
    void MoveTo(T& item, size_t index) {
        const auto it = std::find(items.begin(), items.end(), &item);
        if (it == items.end()) return;
        items.erase(it);
        items.insert(items.begin() + std::ptrdiff_t(std::min(index, items.size())), &item);
    }

private:
    std::vector<T*> items;
};

}  // namespace engine
