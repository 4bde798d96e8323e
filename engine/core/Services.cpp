/*
 * Owns the process's preference store and random source, and the two lists a reset walks: the
 * slots of current instances and the resets that owners have added. Reset goes through both lists
 * and replaces the store and the random source, while ResetStatics runs the launch resets alone.
 */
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
struct AddedReset {
    void (*reset)();
    Services::Lasts lasts;
};
// Built on first use, because a static initialiser in another file may call AtReset before this
// file's own statics would exist.
std::vector<AddedReset>& Resets() {
    static std::vector<AddedReset> resets;
    return resets;
}
void RunResets(bool process) {
    for (const AddedReset& r : Resets())
        if (process || r.lasts == Services::Lasts::Launch) r.reset();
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

bool AtReset(void (*reset)(), Lasts lasts) {
    Resets().push_back({reset, lasts});
    return true;
}

void ResetStatics() { RunResets(false); }

void Reset() {
    // Slots go null before the added resets run, so a reset that asks for a current instance gets
    // null.
    for (void** slot : Slots()) *slot = nullptr;
    RunResets(true);
    Prefs() = PrefStore();
    Rand() = Random();
    Texts() = Translation();
    Calendar::SetNowOverride(std::nullopt);
    Calendar::SetCultureOverride(std::nullopt);
    Calendar::SetRegionOverride(std::nullopt);
}

}  // namespace Services
}  // namespace engine
