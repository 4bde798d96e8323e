#include "engine/sdk/Haptics.h"

namespace engine::sdk {

Haptics& Haptics::Get() {
    static Haptics haptics;
    return haptics;
}

bool Haptics::Play(Haptic pattern) {
    ++played;
    if (!device) return false;
    device(pattern);
    return true;
}

}  // namespace engine::sdk
