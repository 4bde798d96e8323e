#include "game/takes/AutoMix.h"

#include <algorithm>

#include "game/stage/BeatController.h"
#include "game/stage/BeatItem.h"
#include "game/stage/ComboWatcher.h"
#include "game/stage/HumanItem.h"

namespace game {
namespace {

constexpr std::array kBuildOrder{BeatCategory::Drums,  BeatCategory::Bass,    BeatCategory::Chords, BeatCategory::Melody,
                                 BeatCategory::Voice,  BeatCategory::Effects, BeatCategory::Other};

size_t Index(BeatCategory c) { return size_t(c); }

bool Sliding(const HumanItem& h) { return h.avatar && !h.avatar->RaycastTarget; }

}  // namespace

void AutoMix::OnStarted() {
    Listen();
    ShowState();
}

void AutoMix::OnDestroyed() {
    Unlisten();
    Singleton::OnDestroyed();
}

void AutoMix::Listen() {
    if (listened == conductor) return;
    Unlisten();
    if (!conductor) return;
    listened = conductor;
    engine::Ref<AutoMix> self = this;
    cycleListener = conductor->onCycle.Add([self] {
        if (self) self->OnCycle();
    });
    touchListener = conductor->onPlayerTouch.Add([self](BeatItem&) {
        if (self) self->SetOn(false);
    });
    stopListener = conductor->onStopAll.Add([self] {
        if (self) self->SetOn(false);
    });
}

void AutoMix::Unlisten() {
    if (BeatController* c = listened.Get()) {
        c->onCycle.Remove(cycleListener);
        c->onPlayerTouch.Remove(touchListener);
        c->onStopAll.Remove(stopListener);
    }
    listened.Reset();
}

void AutoMix::SetOn(bool value) {
    if (value == on) return;
    on = value;
    if (on) {
        Listen();
        // The same seed gives the same mix at every switch-on.
        random.Reseed(engine::Rand().Seed(), kRandomStream);
        cycle = 0;
        aim = -1;
        changes.clear();
        droppedOutAt = {};
        waitFirstTick = built = false;
        if (conductor && !conductor->IsPlaying()) Step(false);
    }
    ShowState();
}

void AutoMix::OnFrame() {
    // Nothing plays (the stage was just set up, or the player emptied it): there is no boundary
    // to wait for, and the build starts over.
    if (on && conductor && !conductor->IsPlaying()) {
        built = false;
        Step(false);
    }
}

void AutoMix::OnCycle() {
    if (!on) return;
    ++cycle;
    Step(true);
}

void AutoMix::Step(bool boundary) {
    if (!conductor) return;
    if (boundary && waitFirstTick) {
        waitFirstTick = false;  // this tick starts what was dropped off the clock: hear it a cycle first
        return;
    }
    std::array<bool, kBeatCategoryCount> changed{};
    if (!built) {
        if (Build(changed)) {
            if (!boundary) waitFirstTick = true;
            return;
        }
        built = true;  // every category in, or no performer free: from now on the mix evolves
    }
    if (boundary) Evolve(changed);
}

std::vector<AutoMix::Layer> AutoMix::Layers() const {
    std::vector<Layer> out;
    for (HumanItem* h : conductor->Humans())
        if (BeatItem* tile = h->beat.Get(); tile && !Sliding(*h)) out.push_back({h, tile, CategoryOf(tile->Data())});
    return out;
}

std::vector<HumanItem*> AutoMix::FreePerformers() const {
    std::vector<HumanItem*> out;
    for (HumanItem* h : conductor->Humans())
        if (!h->beat && !Sliding(*h) && h->GetObject().ActiveInHierarchy()) out.push_back(h);
    return out;
}

std::vector<BeatItem*> AutoMix::Available(BeatCategory c) const {
    std::vector<BeatItem*> out;
    for (BeatItem* tile : conductor->Tiles())
        if (tile->Status() == BeatStatus::Inactive && !tile->human && !tile->IsLocked() && tile->avatar &&
            tile->avatar->GetObject().ActiveSelf() && CategoryOf(tile->Data()) == c)
            out.push_back(tile);
    return out;
}

void AutoMix::Drop(BeatItem& tile, HumanItem& performer, Change::Kind kind) {
    changes.push_back({kind, cycle, CategoryOf(tile.Data()), tile.ID(), performer.GetObject().Name()});
    conductor->Drop(tile, performer);  // the call a player's drop makes
}

// Adds the first category of the build order the mix lacks, on a free performer.
bool AutoMix::Build(std::array<bool, kBeatCategoryCount>& changed, bool evolving) {
    const auto free = FreePerformers();
    if (free.empty()) return false;
    std::array<bool, kBeatCategoryCount> present{};
    for (const Layer& l : Layers()) present[Index(l.category)] = true;
    for (BeatCategory c : kBuildOrder) {
        if (present[Index(c)] || changed[Index(c)]) continue;
        if (evolving && droppedOutAt[Index(c)] > 0 && cycle - droppedOutAt[Index(c)] < kCyclesOut) continue;
        const auto tiles = Available(c);
        if (tiles.empty()) continue;
        BeatItem* tile = tiles[random.Below(uint32_t(tiles.size()))];
        HumanItem* performer = free[random.Below(uint32_t(free.size()))];
        changed[Index(c)] = true;
        Drop(*tile, *performer, Change::Kind::Drop);
        return true;
    }
    return false;
}

void AutoMix::Evolve(std::array<bool, kBeatCategoryCount>& changed) {
    // A theme without combos draws as it always has, so its mixes stay what a seed gave them.
    if (combos && !combos->Combos().empty()) {
        if (combos->Scene() >= 0) {
            aim = -1;
            if (random.Value() < kSceneHold) return;
        }
        if ((aim >= 0 || random.Value() < kAimChance) && Aim(changed)) return;
    }
    if (random.Value() < kHoldChance) return;
    // A missing layer (one that dropped out) comes back, in the build's order.
    if (random.Value() < 0.5f && Build(changed, true)) return;
    if (random.Value() < 0.25f && DropOut(changed)) return;
    if (!Swap(changed)) return;
    if (random.Value() < kSecondChance) Swap(changed);
}

// Another loop of the same category on the same performer.
bool AutoMix::Swap(std::array<bool, kBeatCategoryCount>& changed) {
    std::vector<std::pair<Layer, std::vector<BeatItem*>>> options;
    for (const Layer& l : Layers()) {
        if (changed[Index(l.category)]) continue;
        auto alternatives = Available(l.category);
        if (!alternatives.empty()) options.emplace_back(l, std::move(alternatives));
    }
    if (options.empty()) return false;
    const auto& [layer, alternatives] = options[random.Below(uint32_t(options.size()))];
    BeatItem* tile = alternatives[random.Below(uint32_t(alternatives.size()))];
    changed[Index(layer.category)] = true;
    Drop(*tile, *layer.performer, Change::Kind::Swap);
    return true;
}

// A layer other than the drums and the bass leaves, silent from this boundary, its performer sliding off.
bool AutoMix::DropOut(std::array<bool, kBeatCategoryCount>& changed) {
    const auto layers = Layers();
    if (layers.size() < kFewestForDropOut) return false;
    std::vector<Layer> candidates;
    for (const Layer& l : layers)
        if (l.category != BeatCategory::Drums && l.category != BeatCategory::Bass && !changed[Index(l.category)])
            candidates.push_back(l);
    if (candidates.empty()) return false;
    const Layer& l = candidates[random.Below(uint32_t(candidates.size()))];
    changed[Index(l.category)] = true;
    droppedOutAt[Index(l.category)] = cycle;
    changes.push_back({Change::Kind::DropOut, cycle, l.category, l.tile->ID(), l.performer->GetObject().Name()});
    // The mute toggle's call silences it on the boundary; the tap's call takes it off.
    if (!l.tile->IsMuted()) conductor->ToggleMute(*l.performer);
    conductor->TakeOff(*l.performer);
    return true;
}

// One missing piece of the combo aimed at: its muted beat heard again, or a tile of it dropped on a
// free performer, else on one whose layer the combo does not need. False when the combo holds,
// cannot be helped this cycle, or no combo is aimed at and none can be.
bool AutoMix::Aim(std::array<bool, kBeatCategoryCount>& changed) {
    const auto& list = combos->Combos();
    if (aim >= int(list.size())) aim = -1;
    if (aim < 0) {
        std::vector<int> open;
        for (size_t i = 0; i < list.size(); ++i)
            if (!combos->Heard(list[i])) open.push_back(int(i));
        if (open.empty()) return false;
        aim = open[random.Below(uint32_t(open.size()))];
    }
    const ComboData& combo = list[size_t(aim)];
    if (combos->Heard(combo)) {
        aim = -1;  // it holds: the scene opens on the tick after a whole cycle
        return false;
    }
    const auto layers = Layers();
    auto heard = [](const Layer& l) { return !l.tile->IsMuted(); };
    // What the combo needs of the mix: its beats, or one heard layer of each of its categories.
    auto needed = [&](const Layer& l) {
        if (!combo.Beats.empty()) return std::find(combo.Beats.begin(), combo.Beats.end(), l.tile->ID()) != combo.Beats.end();
        const std::string name = Name(l.category);
        if (std::find(combo.Categories.begin(), combo.Categories.end(), name) == combo.Categories.end()) return false;
        return std::count_if(layers.begin(), layers.end(), [&](const Layer& o) { return o.category == l.category && heard(o); }) <= 1;
    };
    // The missing pieces: beat tiles (or the categories) not heard.
    std::vector<BeatItem*> pieces;
    if (!combo.Beats.empty()) {
        for (int id : combo.Beats) {
            BeatItem* tile = conductor->TileById(id);
            if (!tile) continue;
            const bool isHeard = std::any_of(layers.begin(), layers.end(), [&](const Layer& l) { return l.tile == tile && heard(l); });
            if (!isHeard) pieces.push_back(tile);
        }
    } else {
        for (const std::string& name : combo.Categories) {
            const auto c = CategoryNamed(name);
            if (!c || std::any_of(layers.begin(), layers.end(), [&](const Layer& l) { return l.category == *c && heard(l); }))
                continue;
            auto tiles = Available(*c);
            for (const Layer& l : layers)
                if (l.category == *c) tiles.insert(tiles.begin(), l.tile);  // a muted one of the kind comes first
            if (!tiles.empty()) pieces.push_back(tiles[random.Below(uint32_t(tiles.size()))]);
        }
    }
    for (BeatItem* tile : pieces) {
        const BeatCategory category = CategoryOf(tile->Data());
        if (changed[Index(category)]) continue;
        // On a performer but muted: heard again.
        if (HumanItem* on = tile->human.Get()) {
            if (!tile->IsMuted() || Sliding(*on)) continue;
            changed[Index(category)] = true;
            changes.push_back({Change::Kind::Aim, cycle, category, tile->ID(), on->GetObject().Name()});
            conductor->ToggleMute(*on);
            return true;
        }
        if (tile->Status() != BeatStatus::Inactive || tile->IsLocked() || !tile->avatar || !tile->avatar->GetObject().ActiveSelf())
            continue;
        HumanItem* target = nullptr;
        if (const auto free = FreePerformers(); !free.empty()) target = free[random.Below(uint32_t(free.size()))];
        else {
            std::vector<const Layer*> spare;
            for (const Layer& l : layers)
                if (!needed(l) && !changed[Index(l.category)]) spare.push_back(&l);
            if (!spare.empty()) {
                const Layer* pick = spare[random.Below(uint32_t(spare.size()))];
                changed[Index(pick->category)] = true;
                target = pick->performer;
            }
        }
        if (!target) continue;
        changed[Index(category)] = true;
        Drop(*tile, *target, Change::Kind::Aim);
        return true;
    }
    aim = -1;  // nothing to do for it now: another time
    return false;
}

void AutoMix::ShowState() {
    if (look) look->Color = on ? colorOn : colorOff;
    if (lamp) lamp->SetActive(on);
}

void AutoMix::ListFields(engine::FieldVisitor& f) {
    f.Ref("conductor", conductor);
    f.Ref("combos", combos);
    f.Ref("look", look);
    f.Ref("lamp", lamp);
    f.Ref("listened", listened);
    f.Value("on", on);
    f.Value("cycle", cycle);
    f.Value("changes", changes.size());
    std::string log;
    for (const Change& c : changes) {
        const char* kind = c.kind == Change::Kind::Drop   ? "drop"
                           : c.kind == Change::Kind::Swap ? "swap"
                           : c.kind == Change::Kind::Aim  ? "aim"
                                                          : "out";
        log += (log.empty() ? "" : "; ") + std::to_string(c.cycle) + " " + kind + " " + Name(c.category) + " " +
               std::to_string(c.beatId) + " " + c.performer;
    }
    f.Value("log", log);
}

}  // namespace game
