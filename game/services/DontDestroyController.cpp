/*
 * Marks its object to survive, then registers; Register destroys a duplicate's object.
 */
#include "game/services/DontDestroyController.h"

namespace game {

void DontDestroyController::OnCreated() {
    GetEngine().MarkSurvives(GetObject());
    Register();
}

}  // namespace game
