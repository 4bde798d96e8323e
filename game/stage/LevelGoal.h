// LevelGoal: what a level asks of the player (content/items.json, a level's
// "goal"): a combo of its theme, so many kinds of player (categories) at once,
// one beat, or a mix kept unchanged for so many cycles. The stage shows it
// under its top bar; once met (held a whole cycle, as a combo is) the trophy
// lights and the win pays the goal's coins, once per level ever (the progress
// record's GoalsPaid). The trophy still wins before the goal is met, without
// the coins.
//
//   goal.conductor = &conductor;   // the layout wires it; it follows each stage set-up
//   if (int coins = LevelGoal::Instance()->PayOnWin()) ...   // the stage flow, on a win
#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/services/Singleton.h"
#include "game/stage/StageSession.h"

namespace game {

class BeatController;
class ComboWatcher;
struct ComboData;

struct LevelGoalData {
    enum class Kind { None, Combo, Categories, Beat, Cycles };
    Kind kind = Kind::None;
    std::string Combo;  // Combo: its name in the level's theme
    int Count = 0;      // Categories: how many at once; Cycles: how many unchanged
    int Beat = -1;      // Beat: its ID
    int Coins = 50;     // paid on the first win with the goal met
};
const char* Name(LevelGoalData::Kind kind);

class LevelGoal : public Singleton<LevelGoal> {
    QUIV_COMPONENT(LevelGoal)
public:
    // ----- set in the layout -----
    engine::Ref<BeatController> conductor;
    engine::Ref<ComboWatcher> combos;
    engine::Ref<engine::Label> label;     // the goal as the stage shows it
    engine::Ref<engine::Image> trophy;    // the win control: dimmed until the goal is met
    engine::Color trophyDim{0.55f, 0.55f, 0.62f, 1};

    LevelGoal() = default;
    LevelGoal(const LevelGoal& o)
        : Singleton(o), conductor(o.conductor), combos(o.combos), label(o.label), trophy(o.trophy), trophyDim(o.trophyDim) {}

    const LevelGoalData& Goal() const { return goal; }
    int Level() const { return level; }  // the level whose goal it is; 0: none
    bool Met() const { return met; }
    // The text the stage shows for the goal (in the player's language).
    std::string Describe() const;
    // On a win: the goal's coins when it is met and its level has not been paid before (saved);
    // 0 otherwise.
    int PayOnWin();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnStarted() override;
    void OnLateFrame() override;
    void OnDestroyed() override;

private:
    void Listen();
    void Unlisten();
    void Follow();  // a new stage set-up: the goal of its level
    void OnTick();
    void OnAction(const StageAction& action);
    bool Holds() const;
    void SetMet();
    void Show();

    LevelGoalData goal;
    int level = 0;
    bool met = false, paid = false;
    bool armed = false;    // Holds since the last tick without a break
    bool changed = false;  // the mix changed since the last tick
    int streak = 0;        // whole cycles the mix has stayed as it is
    int tickSeen = -1;
    int64_t setUpFrame = -1;
    engine::Ref<BeatController> listened;
    engine::Ref<ComboWatcher> listenedCombos;
    int cycleListener = 0, actionListener = 0, sceneListener = 0;
};

}  // namespace game
