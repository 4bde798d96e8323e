// Services: the one place that holds the current instances the shorthands
// reach, with one reset for tests.
//
//   Engine::Current()        the engine constructed or stepped last
//   EventSystem::Current()   the event system made last that still lives
//   CurrentAudio()           the audio system the host (or a test) installed
//   Prefs(), Rand()          the process's preference store and random source, owned here
//
// Any layer keeps its current instance of a type here the same way (the game's
// ad mediation does), without the engine knowing the type:
//
//   engine::Services::Set<AdMediation>(&mediation);
//   if (auto* m = engine::Services::Get<AdMediation>()) m->ShowBanner();
//
// A static value of any layer that a launch starts with (a run's global
// values, a value carried across a screen set's reopening, a registration) is
// reset by its owner: the owner adds the reset once, where it keeps the value.
// What stands for the machine around a run (the stand-ins of outside services,
// as the store stands for the disk) is added as lasting the process.
//
//   [[maybe_unused]] const bool resets = engine::Services::AtReset([] { PendingLevel = 0; });
//
// Reset() returns all of it to a fresh start: no current instance of any type,
// an empty preference store without a folder, a random source seeded from the
// clock, the texts in English from the build's catalogues, the calendar's overrides off, and every
// reset added here run. Tests call it with none of those instances alive (before building, after
// tearing down). ResetStatics() is what a new launch in the same process wants (a test's next
// launch, the offline render): the resets of a launch's statics alone; the instances, the store
// and what lasts the process stay as they are.
//
// Main thread only.
#pragma once

namespace engine::Services {

namespace detail {
template <class T>
inline void* current = nullptr;  // one slot per type, shared by every translation unit
void Track(void** slot);         // Reset clears the slot
}  // namespace detail

template <class T>
T* Get() {
    return static_cast<T*>(detail::current<T>);
}

template <class T>
void Set(T* instance) {
    [[maybe_unused]] static const bool tracked = (detail::Track(&detail::current<T>), true);
    detail::current<T> = instance;
}

enum class Lasts { Launch, Process };
// Adds a reset, run in the order added: by Reset(), and by ResetStatics() too
// for a launch's static; returns true.
bool AtReset(void (*reset)(), Lasts lasts = Lasts::Launch);
void Reset();
void ResetStatics();

}  // namespace engine::Services
