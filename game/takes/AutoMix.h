// AutoMix: the stage's "Auto" control. While it is on it builds a mix by
// itself and keeps it moving, by a few musical rules:
//  - the build: a drum beat first, then bass, then chords, melody and voices
//    (effects after them, where performers are left), one layer a cycle, each
//    on a free performer;
//  - then it evolves: most cycles hold, some swap a layer for another loop of
//    its category, drop a layer out (never the drums or the bass) or bring a
//    missing one back;
//  - it changes the mix only on cycle boundaries (inside the conductor's tick,
//    before the loops restart, so what it drops is heard from that tick and
//    what it takes off stops on it); the one exception is the first beat of an
//    empty stage, which is what starts the clock;
//  - never more than one change of a category in one cycle;
//  - locked beats are left alone;
//  - on a theme with combos, once built, now and then it aims at one that is not
//    heard: one missing piece a cycle (a free performer, else one whose layer the
//    combo does not need), until the combo holds; while a combo's scene plays it
//    mostly holds the mix.
// It stops when the player touches a tile, when the stage is torn down, or on
// a second press; the control shows which (lit, with its lamp on, while it runs).
//
// It acts through the conductor's action entry points (Drop, ToggleMute,
// TakeOff), the same calls a player's drop, mute toggle and tap make, so the
// session's log (and a recorded mix) holds its actions as it holds a player's.
//
// Its choices come from the engine's PCG32 source: each switch-on draws from a
// sequence of its own for the run's seed (--seed), so a seeded run repeats
// the same mix, whatever else of the game draws random numbers.
//
//   auto* mix = game::AutoMix::Instance();
//   mix->SetOn(true);        // the control's press toggles it
//   mix->IsOn();
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/ui/Image.h"
#include "game/services/Singleton.h"
#include "game/content/BeatCatalogue.h"
#include "game/content/BeatCategory.h"

namespace game {

class BeatController;
class BeatItem;
class ComboWatcher;
class HumanItem;

class AutoMix : public Singleton<AutoMix> {
    QUIV_COMPONENT(AutoMix)
public:
    // The random stream of its own (PCG32's second argument), beside the run's seed.
    static constexpr uint64_t kRandomStream = 0x4175746fULL;  // "Auto"
    static constexpr float kHoldChance = 0.45f;   // an evolving cycle that changes nothing
    static constexpr float kSecondChance = 0.3f;  // a second change, in another category
    static constexpr size_t kFewestForDropOut = 4;  // layers a mix keeps before one may drop out
    static constexpr int kCyclesOut = 2;            // a layer that dropped out stays out this many cycles
    static constexpr float kAimChance = 0.3f;       // an evolving cycle that starts aiming at a combo
    static constexpr float kSceneHold = 0.8f;       // a cycle of a combo's scene that changes nothing

    // ----- set in the layout -----
    engine::Ref<BeatController> conductor;
    engine::Ref<ComboWatcher> combos;   // the stage's combos; none: it aims at none
    engine::Ref<engine::Image> look;    // the control's image: full colour while on, dimmed while off
    engine::Ref<engine::Object> lamp;   // shown while on; may be none
    engine::Color colorOn = engine::Color::White();
    engine::Color colorOff{0.72f, 0.72f, 0.76f, 1};  // dimmed while off

    // One change the mix made, for tests and the automation's inspect.
    struct Change {
        enum class Kind { Drop, Swap, DropOut, Aim } kind;  // Aim: a piece of a combo (a drop or an unmute)
        int cycle;         // ticks seen since it was switched on (0: before the first)
        BeatCategory category;
        int beatId;        // the beat dropped (Drop, Swap) or taken off (DropOut)
        std::string performer;
    };

    AutoMix() = default;
    // A copy keeps the settings; it listens to its own conductor once it starts.
    AutoMix(const AutoMix& o)
        : Singleton(o), conductor(o.conductor), combos(o.combos), look(o.look), lamp(o.lamp), colorOn(o.colorOn), colorOff(o.colorOff) {}

    void SetOn(bool on);
    void Toggle() { SetOn(!on); }  // the control's press
    bool IsOn() const { return on; }
    int Cycle() const { return cycle; }
    const std::vector<Change>& Changes() const { return changes; }  // since the last switch-on

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    struct Layer {
        HumanItem* performer;
        BeatItem* tile;
        BeatCategory category;
    };
    void Listen();
    void Unlisten();
    void OnCycle();
    void Step(bool boundary);
    bool Build(std::array<bool, kBeatCategoryCount>& changed, bool evolving = false);
    void Evolve(std::array<bool, kBeatCategoryCount>& changed);
    bool Swap(std::array<bool, kBeatCategoryCount>& changed);
    bool DropOut(std::array<bool, kBeatCategoryCount>& changed);
    bool Aim(std::array<bool, kBeatCategoryCount>& changed);
    std::vector<Layer> Layers() const;
    std::vector<HumanItem*> FreePerformers() const;
    std::vector<BeatItem*> Available(BeatCategory c) const;
    void Drop(BeatItem& tile, HumanItem& performer, Change::Kind kind);
    void ShowState();

    bool on = false;
    bool built = false;          // the build is over: the mix evolves
    bool waitFirstTick = false;  // a change made off the clock is heard from the next tick: let it play a cycle
    int cycle = 0;
    int aim = -1;  // the combo it brings in, piece by piece; -1: none
    std::array<int, kBeatCategoryCount> droppedOutAt{};  // cycle of each category's last drop-out (0: none yet)
    engine::Random random;
    std::vector<Change> changes;
    engine::Ref<BeatController> listened;
    int cycleListener = 0, touchListener = 0, stopListener = 0;
};

}  // namespace game
