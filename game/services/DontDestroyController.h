// DontDestroyController: keeps the object it sits on (and all under it) alive
// across screen-set changes. The first one of the run stays; a later copy, for
// example when its screen set is opened again, removes its own object.
#pragma once
#include "game/services/Singleton.h"

namespace game {

class DontDestroyController : public Singleton<DontDestroyController> {
    QUIV_COMPONENT(DontDestroyController)
protected:
    void OnCreated() override;
};

}  // namespace game
