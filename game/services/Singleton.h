// Singleton<T>: base of the controllers that exist once and are reached from
// anywhere through T::Instance(). The first component created keeps the place;
// a later one destroys its whole object. A read while none is registered looks
// for an active T in the loaded screen sets and registers what it finds.
//
//   class BeatController : public game::Singleton<BeatController> { QUIV_COMPONENT(BeatController) ... };
//   if (auto* beats = BeatController::Instance()) beats->BeatsOff();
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
    // Registration: a second live instance removes its own object.
    void OnCreated() override {
        T* registered = mInstance.Get();
        if (registered && registered != static_cast<T*>(this)) {
            GetEngine().Destroy(GetObject());
            return;
        }
        mInstance = static_cast<T*>(this);
    }
    void OnDestroyed() override { Destroy(); }

private:
    static inline engine::Ref<T> mInstance;
};

}  // namespace game
