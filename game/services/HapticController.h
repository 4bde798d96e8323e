// HapticController: one haptic pulse of a kind, when the player has vibration
// on in the settings (GlobalController::IsHapticOn). Taps on buttons use it.
//
//   game::HapticController::TriggerHaptic(game::HapticType::Light);
#pragma once
#include "game/Types.h"

namespace game {

class HapticController {
public:
    static void TriggerHaptic(HapticType type);
};

}  // namespace game
