#include "game/services/DontDestroyController.h"

namespace game {

void DontDestroyController::OnCreated() {
    GetEngine().MarkSurvives(GetObject());
    if (instance && instance.Get() != this) {
        GetEngine().Destroy(GetObject());
        return;
    }
    instance = this;
}

}  // namespace game
