#include "engine/core/Services.h"

#include <vector>

#include "engine/core/Calendar.h"
#include "engine/core/Catalogue.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Random.h"

namespace engine {
namespace {
std::vector<void**>& Slots() {
    static std::vector<void**> slots;
    return slots;
}
std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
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

bool AtReset(void (*reset)()) {
    Resets().push_back(reset);
    return true;
}

void ResetStatics() {
    for (void (*reset)() : Resets()) reset();
}

void Reset() {
    for (void** slot : Slots()) *slot = nullptr;
    ResetStatics();
    Prefs() = PrefStore();
    Rand() = Random();
    Texts() = Translation();
    Calendar::SetNowOverride(std::nullopt);
    Calendar::SetCultureOverride(std::nullopt);
    Calendar::SetRegionOverride(std::nullopt);
}

}  // namespace Services
}  // namespace engine
