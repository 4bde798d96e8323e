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

// While a component is copied, every Ref made inside the copy says where it
// lives, so the copy can find the references its field list does not name
// (engine/core/FieldList.h). Only Engine::Copy opens a census.
class RefCensus {
public:
    // The life token of what a recorded Ref points at now (none when empty or
    // destroyed): it names the target without needing the target's type.
    using TokenFn = const LifeToken* (*)(const void* ref);
    virtual void Made(const void* ref, TokenFn token) = 0;
    virtual void Gone(const void* ref) = 0;

protected:
    ~RefCensus() = default;
};
namespace detail {
inline constinit thread_local RefCensus* refCensus = nullptr;
}

template <class T>
class Ref {
public:
    using Target = T;

    Ref() { Note(); }
    Ref(std::nullptr_t) { Note(); }
    Ref(T* target) : ptr(target), life(target ? static_cast<const Living*>(target)->Life() : nullptr) { Note(); }
    Ref(T& target) : Ref(&target) {}
    Ref(const Ref& other) : ptr(other.ptr), life(other.life) { Note(); }
    Ref(Ref&& other) noexcept : ptr(other.ptr), life(std::move(other.life)) { other.ptr = nullptr; Note(); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr(other.Get()), life(ptr ? static_cast<const Living*>(ptr)->Life() : nullptr) { Note(); }
    Ref& operator=(const Ref&) = default;
    Ref& operator=(Ref&& other) noexcept {
        ptr = other.ptr;
        life = std::move(other.life);
        other.ptr = nullptr;
        return *this;
    }
    ~Ref() {
        if (RefCensus* c = detail::refCensus) c->Gone(this);
    }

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
    static const LifeToken* TokenOf(const void* self) {
        const auto& life = static_cast<const Ref*>(self)->life;
        return life && life->alive ? life.get() : nullptr;
    }
    void Note() {
        if (RefCensus* c = detail::refCensus) c->Made(this, &TokenOf);
    }

    T* ptr = nullptr;
    std::shared_ptr<LifeToken> life;
};

}  // namespace engine
