/*
 * Translates the game's haptic kind into the platform layer's pattern and plays it, provided the
 * player's setting is on. The game's own enumeration keeps callers independent of the SDK type.
 */
#include "game/services/HapticController.h"

#include "engine/sdk/Haptics.h"
#include "game/services/GlobalController.h"

namespace game {

void HapticController::TriggerHaptic(HapticType type) {
    if (!GlobalController::IsHapticOn) return;
    using engine::sdk::Haptic;
    // Left unset here: each case assigns it and the default returns, so Play always gets a real
    // pattern. A new kind needs its own case or it stays silent.
    Haptic pattern;
    switch (type) {
        case HapticType::Warning: pattern = Haptic::Warning; break;
        case HapticType::Failure: pattern = Haptic::Failure; break;
        case HapticType::Success: pattern = Haptic::Success; break;
        case HapticType::Light: pattern = Haptic::Light; break;
        case HapticType::Medium: pattern = Haptic::Medium; break;
        case HapticType::Heavy: pattern = Haptic::Heavy; break;
        case HapticType::Default: pattern = Haptic::Default; break;
        case HapticType::Vibrate: pattern = Haptic::Vibrate; break;
        case HapticType::Selection: pattern = Haptic::Selection; break;
        default: return;  // not a member of the enumeration
    }
    engine::sdk::Haptics::Get().Play(pattern);
}

}  // namespace game
