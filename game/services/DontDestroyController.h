// DontDestroyController: keeps the object it sits on (and all under it) alive
// across screen-set changes. The first one of the run stays; a later copy, for
// example when its screen set is opened again, removes its own object.
#pragma once
#include "engine/core/Engine.h"

namespace game {

class DontDestroyController : public engine::Component {
    QUIV_COMPONENT(DontDestroyController)
public:
    static DontDestroyController* Instance() { return instance.Get(); }
    static void SetInstance(DontDestroyController* value) { instance = value; }

protected:
    void OnCreated() override;

private:
    static inline engine::Ref<DontDestroyController> instance;
};

}  // namespace game
