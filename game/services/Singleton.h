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
#pragma once
#include "engine/core/Engine.h"

namespace game {

template <class T>
class Singleton : public engine::Component {
public:
    // The registered instance; when none is (or it was destroyed), the first active T found, registered.
    static T* Instance() {
        if (T* live = mInstance.Get()) return live;
        engine::Engine* e = engine::Engine::CurrentOrNull();
        mInstance = e ? e->FindByType<T>() : nullptr;
        return mInstance.Get();
    }
    static void SetInstance(T* value) { mInstance = value; }
    // True when a live instance is registered; never looks one up.
    static bool HasInstance() { return bool(mInstance); }

    // Clears the registration if it is this component.
    void Destroy() {
        if (mInstance.Get() == static_cast<T*>(this)) mInstance.Reset();
    }

protected:
    void OnCreated() override { Register(); }
    void OnDestroyed() override { Destroy(); }

    // Registers this component unless another live one holds the place; then
    // this one's object is destroyed and the answer is false.
    bool Register() {
        T* registered = mInstance.Get();
        if (registered && registered != static_cast<T*>(this)) {
            GetEngine().Destroy(GetObject());
            return false;
        }
        mInstance = static_cast<T*>(this);
        return true;
    }

private:
    static inline engine::Ref<T> mInstance;
};

}  // namespace game
