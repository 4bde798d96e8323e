// Singleton<T>: base of the components that exist once and are reached from
// anywhere through T::Instance(). The first component created keeps the place;
// a later one destroys its whole object (a second open of the splash builds
// its services again, and the copies must not take over from the live ones).
// A read while none is registered looks for an active T in the loaded screen
// sets and registers what it finds, so a read made before T's own creation
// step finds it, and T keeps the place when that step runs.
//
//   class BeatController : public game::Singleton<BeatController> { QUIV_COMPONENT(BeatController) ... };
//   if (auto* beats = BeatController::Instance()) beats->BeatsOff();
//
// A component with creation work of its own runs it only when it holds the place:
//   void OnCreated() override { if (!Register()) return; LoadData(); }
//
// Latest<T> is the same reach for a component of which the last one created
// holds the place (each screen set's backgrounds and pools replace the last
// set's). Either registration reads as none once its component is gone, and a
// new launch (engine::Services' resets) starts with none.
#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Services.h"

namespace game {

template <class T>
class Singleton : public engine::Component {
public:
    // The registered instance; when none is (or it was destroyed), the first active T found, registered.
    static T* Instance() {
        if (T* live = Slot().Get()) return live;
        engine::Engine* e = engine::Engine::CurrentOrNull();
        Slot() = e ? e->FindByType<T>() : nullptr;
        return Slot().Get();
    }
    static void SetInstance(T* value) { Slot() = value; }
    // True when a live instance is registered; never looks one up.
    static bool HasInstance() { return bool(Slot()); }

    // Clears the registration if it is this component.
    void Destroy() {
        if (Slot().Get() == static_cast<T*>(this)) Slot().Reset();
    }

protected:
    void OnCreated() override { Register(); }
    void OnDestroyed() override { Destroy(); }

    // Registers this component unless another live one holds the place; then
    // this one's object is destroyed and the answer is false.
    bool Register() {
        T* registered = Slot().Get();
        if (registered && registered != static_cast<T*>(this)) {
            GetEngine().Destroy(GetObject());
            return false;
        }
        Slot() = static_cast<T*>(this);
        return true;
    }

private:
    static engine::Ref<T>& Slot() {
        static engine::Ref<T> slot;
        [[maybe_unused]] static const bool resets = engine::Services::AtReset([] { Slot().Reset(); });
        return slot;
    }
};

template <class T>
class Latest : public engine::Component {
public:
    static T* Instance() { return Slot().Get(); }

protected:
    void OnCreated() override { Slot() = static_cast<T*>(this); }

private:
    static engine::Ref<T>& Slot() {
        static engine::Ref<T> slot;
        [[maybe_unused]] static const bool resets = engine::Services::AtReset([] { Slot().Reset(); });
        return slot;
    }
};

}  // namespace game
