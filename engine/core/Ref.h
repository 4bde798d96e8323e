// Ref<T>: a handle to an object or a component that reads as none once its
// target has been destroyed. Game code keeps Refs, never raw pointers, in
// anything that outlives a frame.
//
//   engine::Ref<BeatItem> tile = &item;
//   if (tile) tile->Reset();     // false after the tile's object was destroyed
#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

// Shared by a live thing and every Ref to it; cleared when the thing is destroyed.
struct LifeToken {
    bool alive = true;
};

// Base of everything a Ref can point at.
class Living {
public:
    Living() : life(std::make_shared<LifeToken>()) {}
    Living(const Living&) : life(std::make_shared<LifeToken>()) {}  // a copy is a new thing
    Living& operator=(const Living&) { return *this; }
    virtual ~Living() { life->alive = false; }

    bool IsAlive() const { return life->alive; }
    const std::shared_ptr<LifeToken>& Life() const { return life; }

protected:
    void MarkDead() { life->alive = false; }

private:
    std::shared_ptr<LifeToken> life;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr(target), life(target ? static_cast<const Living*>(target)->Life() : nullptr) {}
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr(other.Get()), life(ptr ? static_cast<const Living*>(ptr)->Life() : nullptr) {}

    T* Get() const { return life && life->alive ? ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { ptr = nullptr; life.reset(); }

    // Two Refs are equal when they point at the same live thing, or both read as none.
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    T* ptr = nullptr;
    std::shared_ptr<LifeToken> life;
};

}  // namespace engine
