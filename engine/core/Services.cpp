/*
 * Owns the preference store and random source, and resets them together with the registered
 * instance slots and calendar overrides.
 */
#include "engine/core/Services.h"

#include <vector>

#include "engine/core/Calendar.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Random.h"

namespace engine {
namespace {
// Created on first use, so a Set during static initialisation finds it ready.
std::vector<void**>& Slots() {
    static std::vector<void**> slots;
    return slots;
}
}  // namespace

PrefStore& Prefs() {
    static PrefStore store;
    return store;
}

Random& Rand() {
    static Random instance;
    return instance;
}

namespace Services {

void detail::Track(void** slot) { Slots().push_back(slot); }

void Reset() {
    // The slots stay listed, because Set tracks each type only once.
    for (void** slot : Slots()) *slot = nullptr;
    Prefs() = PrefStore();
    Rand() = Random();
    Calendar::SetNowOverride(std::nullopt);
    Calendar::SetCultureOverride(std::nullopt);
    Calendar::SetRegionOverride(std::nullopt);
}

}  // namespace Services
}  // namespace engine
