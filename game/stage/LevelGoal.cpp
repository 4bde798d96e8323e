/*
 * Tracks the goal of the level on the stage, from the stage's set-up to its payment. Follow picks
 * the goal and clears the progress whenever the conductor's set-up frame changes. From then on
 * ticks, actions and late frames keep the armed flag and the streak current, while a combo goal
 * waits for the combo watcher's scene start. Either way ends in SetMet, and PayOnWin later turns
 * the met flag into coins. Show redraws the label and the trophy from that same state.
 */
#include "game/stage/LevelGoal.h"

#include <algorithm>
#include <set>

#include "engine/core/Catalogue.h"
#include "engine/core/Log.h"
#include "game/content/BeatCategory.h"
#include "game/services/DataController.h"
#include "game/services/GlobalController.h"
#include "game/stage/BeatController.h"
#include "game/stage/BeatItem.h"
#include "game/stage/ComboWatcher.h"
#include "game/stage/LevelController.h"

namespace game {

const char* Name(LevelGoalData::Kind kind) {
    switch (kind) {
        case LevelGoalData::Kind::None: return "none";
        case LevelGoalData::Kind::Combo: return "combo";
        case LevelGoalData::Kind::Categories: return "categories";
        case LevelGoalData::Kind::Beat: return "beat";
        case LevelGoalData::Kind::Cycles: return "cycles";
    }
    // Reached only by a value outside the enum.
    return "none";
}

void LevelGoal::OnStarted() {
    Listen();
    Follow();
}

void LevelGoal::OnDestroyed() {
    Unlisten();
    Singleton::OnDestroyed();
}

void LevelGoal::Listen() {
    if (listened == conductor && listenedCombos == combos) return;
    Unlisten();
    engine::Ref<LevelGoal> self = this;
    // The assignment is meant: it keeps the conductor that the listener ids belong to, so Unlisten
    // removes them from that one even if the conductor field has been rewired since.
    if ((listened = conductor)) {
        cycleListener = conductor->onCycle.Add([self] { if (self) self->OnTick(); });
        actionListener = conductor->OnAction.Add([self](const StageAction& a) { if (self) self->OnAction(a); });
    }
    if ((listenedCombos = combos))
        sceneListener = combos->onSceneStart.Add([self](const ComboData& c) {
            // The goal is read when the scene starts, not when the listener is added, so one
            // listener serves each goal that Follow sets.
            if (self && self->goal.kind == LevelGoalData::Kind::Combo && c.Name == self->goal.Combo) self->SetMet();
        });
}

void LevelGoal::Unlisten() {
    if (BeatController* c = listened.Get()) {
        c->onCycle.Remove(cycleListener);
        c->OnAction.Remove(actionListener);
    }
    if (ComboWatcher* w = listenedCombos.Get()) w->onSceneStart.Remove(sceneListener);
    listened.Reset();
    listenedCombos.Reset();
}

// The goal of the level placed for this stage's theme (a theme opened from home plays the current level too).
void LevelGoal::Follow() {
    if (!conductor) return;
    // Noted before anything else, as OnLateFrame calls Follow again for as long as this differs
    // from the session's frame.
    setUpFrame = conductor->Session().setUp.frame;
    goal = {};
    level = 0;
    met = paid = armed = changed = false;
    streak = 0;
    const auto* levels = LevelController::Instance();
    const auto* placed = levels ? dynamic_cast<const StageLevel*>(levels->Level.Get()) : nullptr;
    // A level placed for another theme leaves the goal at None.
    if (placed && placed->Theme == conductor->CurrentThemeIndex()) {
        goal = placed->Goal;
        level = placed->Number;
    }
    // The goal must be reachable on this theme: a combo or beat it lacks is no goal (named once per set-up).
    const int theme = conductor->CurrentThemeIndex();
    // Guards the index into listThemeBeats; with a theme out of range the combo check is skipped
    // and the goal stays.
    const bool known = theme >= 0 && size_t(theme) < conductor->listThemeBeats.size();
    const std::string where = "items.json: level " + std::to_string(level) + ": goal: ";
    if (goal.kind == LevelGoalData::Kind::Combo && known) {
        const auto& list = conductor->listThemeBeats[size_t(theme)].Combos;
        if (std::none_of(list.begin(), list.end(), [&](const ComboData& c) { return c.Name == goal.Combo; })) {
            engine::Log::Warning(where + "combo \"" + goal.Combo + "\" is not a combo of theme \"" +
                                 conductor->listThemeBeats[size_t(theme)].Name + "\" (the level has no goal)");
            goal = {};
        }
    }
    if (goal.kind == LevelGoalData::Kind::Beat && !conductor->TileById(goal.Beat)) {
        engine::Log::Warning(where + "beat " + std::to_string(goal.Beat) + " is not on the grid of this theme (the level has no goal)");
        goal = {};
    }
    // A dropped goal gives up its level number too, which makes PayOnWin return 0.
    if (goal.kind == LevelGoalData::Kind::None) level = 0;
    if (level > 0)
        if (const auto* data = DataController::Instance())
            paid = std::find(data->Data.GoalsPaid.begin(), data->Data.GoalsPaid.end(), level) != data->Data.GoalsPaid.end();
    Show();
}

// Tells whether a Beat or Categories goal is fulfilled by the tiles heard right now. Combo and
// Cycles give false here, because the scene listener and OnTick judge those.
bool LevelGoal::Holds() const {
    if (!conductor) return false;
    const auto heard = ComboWatcher::HeardTiles(*conductor);
    switch (goal.kind) {
        case LevelGoalData::Kind::Beat:
            return std::any_of(heard.begin(), heard.end(), [&](const BeatItem* t) { return t->ID() == goal.Beat; });
        case LevelGoalData::Kind::Categories: {
            std::set<BeatCategory> kinds;
            for (const BeatItem* t : heard)
                if (BeatCategory c = CategoryOf(t->Data()); c != BeatCategory::Other) kinds.insert(c);
            // The set counts each category once and leaves out Other: two drums, a bass and an
            // Other tile make 2 kinds, too few for a Count of 3.
            return int(kinds.size()) >= goal.Count;
        }
        default: return false;
    }
}

// Inside the tick: what held since the last one held a whole cycle.
void LevelGoal::OnTick() {
    // Lets OnAction tell an action that follows this call within the same tick from one that came
    // before it.
    tickSeen = conductor->Ticks();
    if (goal.kind == LevelGoalData::Kind::Cycles) {
        const bool playing = !ComboWatcher::HeardTiles(*conductor).empty();
        // The tick that first hears a mix only arms it. With a Count of 2 and a mix first heard at
        // tick 5, the streak is 0 at tick 5, 1 at tick 6 and 2 at tick 7, where the goal is met.
        // An action between ticks 6 and 7 makes it 0 at tick 7, and the count then runs on from
        // there.
        streak = playing && !changed && armed ? streak + 1 : 0;
        armed = playing;  // from this tick the mix counts
        changed = false;
        if (streak >= goal.Count) SetMet();
        return;
    }
    // The old flag is judged before it is renewed; the other way round, a goal fulfilled just now
    // would be met without its whole cycle.
    if (armed) SetMet();
    armed = Holds();
}

void LevelGoal::OnAction(const StageAction& action) {
    // An action in the tick after this one's turn is heard from the tick on: it starts the cycle.
    const bool fromThisTick = action.at.inTick && tickSeen == action.at.tick;
    if (goal.kind == LevelGoalData::Kind::Cycles) {
        if (fromThisTick) armed = !ComboWatcher::HeardTiles(*conductor).empty();
        else changed = true;
        return;
    }
    // In mid-cycle an action can only break the hold, never start it, since the cycle would not be
    // a whole one.
    armed = (fromThisTick || armed) && Holds();
}

void LevelGoal::OnLateFrame() {
    if (conductor && conductor->Session().setUp.frame != setUpFrame) Follow();
    // Catches a hold that ends without an action. It can only clear the flag; a new hold waits for
    // a tick.
    if (goal.kind == LevelGoalData::Kind::Beat || goal.kind == LevelGoalData::Kind::Categories) armed = armed && Holds();
}

void LevelGoal::SetMet() {
    if (met || goal.kind == LevelGoalData::Kind::None) return;
    met = true;
    // The flag is set at once, so a win can already pay, but the label and trophy change only when
    // this callback runs. Show then reads the state of that moment.
    BeatController::ShowWhenHeard(*this, [self = engine::Ref<LevelGoal>(this)] { if (self) self->Show(); });
}

int LevelGoal::PayOnWin() {
    if (!met || paid || level <= 0) return 0;
    auto* data = DataController::Instance();
    // Leaves before paid is set, so a later call can still pay.
    if (!data) return 0;
    paid = true;
    data->Data.GoalsPaid.push_back(level);
    data->Data.Coin += goal.Coins;
    // One save covers both the paid level and the coins.
    data->SaveData();
    Show();
    return goal.Coins;
}

std::string LevelGoal::Describe() const {
    const std::string coins = std::to_string(goal.Coins);
    // Comes before the switch, so a goal that is met but unpaid shows its reward instead of its
    // task.
    if (met && !paid) return engine::Fill(engine::Tr("Goal met! The trophy pays %s coins"), {coins});
    std::string what;
    switch (goal.kind) {
        case LevelGoalData::Kind::None: return {};
        case LevelGoalData::Kind::Combo: what = engine::Fill(engine::Tr("hold the combo %s"), {goal.Combo}); break;
        case LevelGoalData::Kind::Categories:
            what = engine::Fill(engine::Tr("%s kinds of player at once"), {std::to_string(goal.Count)});
            break;
        case LevelGoalData::Kind::Beat: {
            std::string name = std::to_string(goal.Beat);
            // A tile that is missing or has no name is shown by its ID.
            if (const BeatItem* tile = conductor ? conductor->TileById(goal.Beat) : nullptr; tile && !tile->Data().Name.empty())
                name = tile->Data().Name;
            what = engine::Fill(engine::Tr("play %s"), {name});
            break;
        }
        case LevelGoalData::Kind::Cycles:
            what = engine::Fill(engine::Tr("keep a mix for %s cycles"), {std::to_string(goal.Count)});
            break;
    }
    if (paid) return engine::Fill(engine::Tr("Goal: %s (its coins are paid)"), {what});
    return engine::Fill(engine::Tr("Goal: %s (+%s coins)"), {what, coins});
}

void LevelGoal::Show() {
    const bool any = goal.kind != LevelGoalData::Kind::None;
    if (label) {
        label->Text = Describe();
        label->GetObject().SetActive(any);
    }
    // Without a goal the trophy has full colour, as it does once the goal is met.
    if (trophy) trophy->Color = !any || met ? engine::Color::White() : trophyDim;
}

void LevelGoal::ListFields(engine::FieldVisitor& f) {
    f.Ref("conductor", conductor);
    f.Ref("combos", combos);
    f.Ref("label", label);
    f.Ref("trophy", trophy);
    f.Value("kind", std::string(Name(goal.kind)));
    f.Value("level", level);
    f.Value("coins", goal.Coins);
    f.Value("met", met);
    f.Value("paid", paid);
    f.Value("streak", streak);
    // Built afresh from the current state, so between SetMet and its delayed Show this can be
    // ahead of the label.
    f.Value("text", Describe());
}

}  // namespace game
