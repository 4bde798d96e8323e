// LruCache: a map that forgets its least recently used entries once it holds
// more than a count or a byte budget. The entry just put is never the one
// dropped, so a single entry larger than the budget still works for its frame.
//
//   LruCache<std::string, std::shared_ptr<Texture>> cache(512, 64 << 20);
//   if (auto* hit = cache.Find(key)) return *hit;
//   cache.Put(key, texture, texture->Bytes());
#pragma once
#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace engine::gfx {

template <class Key, class Value, class Hash = std::hash<Key>>
class LruCache {
public:
    LruCache(size_t maxCount, size_t maxBytes) : maxCount(maxCount), maxBytes(maxBytes) {}

    // The value for key (now the most recent), or null.
    Value* Find(const Key& key) {
        auto it = index.find(key);
        if (it == index.end()) return nullptr;
        order.splice(order.begin(), order, it->second);
        return &it->second->value;
    }
    bool Contains(const Key& key) const { return index.count(key) != 0; }

    Value& Put(const Key& key, Value value, size_t bytes) {
        if (auto it = index.find(key); it != index.end()) Erase(it);
        order.push_front({key, std::move(value), bytes});
        index.emplace(key, order.begin());
        used += bytes;
        while (order.size() > 1 && (order.size() > maxCount || used > maxBytes)) Erase(index.find(order.back().key));
        return order.front().value;
    }

    void Clear() {
        order.clear();
        index.clear();
        used = 0;
    }
    size_t Count() const { return order.size(); }
    size_t Bytes() const { return used; }

private:
    struct Entry {
        Key key;
        Value value;
        size_t bytes;
    };
    using Iter = typename std::list<Entry>::iterator;

    void Erase(typename std::unordered_map<Key, Iter, Hash>::iterator it) {
        used -= it->second->bytes;
        order.erase(it->second);
        index.erase(it);
    }

    size_t maxCount, maxBytes;
    size_t used = 0;
    std::list<Entry> order;  // most recent first
    std::unordered_map<Key, Iter, Hash> index;
};

}  // namespace engine::gfx
