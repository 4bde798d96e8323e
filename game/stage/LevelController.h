// LevelController: the level numbering. It works out the next level to play
// from the finished-level list, maps a running level number onto the cycle of
// LevelLimit levels, and places a copy of a level template under itself (main
// levels are templates registered by path, "StageLevel/Level_<n>"; special
// levels come from a list). Level templates derive from SingleLevelController.
//
//   int next = game::LevelController::GetNextLevelInOrder();
//   levels->LoadLevel(12, 10, false);   // template "StageLevel/Level_2"
//   levels->SetUpLevel();               // a copy of it under the controller
#pragma once
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/services/AssetController.h"
#include "game/services/Singleton.h"
#include "game/stage/LevelGoal.h"

namespace game {

// Base of every level template; the hooks do nothing here.
class SingleLevelController : public engine::Component {
public:
    virtual void SetUp() {}
    virtual void StartLevel() {}
    virtual void ResetLevel() {}
    virtual void ShowSingleFinishEffects() {}
    virtual void RefreshCharacterSkins() {}
    virtual void SetCharacterSkin(const ShopItemData& data) { (void)data; }
};

// One special level.
struct LevelAsset {
    int ID = 0;
    std::string Avatar;  // sprite
    std::string Prefab;  // template path
};

class LevelController : public Singleton<LevelController> {
    QUIV_COMPONENT(LevelController)
public:
    static constexpr const char* levelPrefix = "Level_";

    std::string levelPrefabPath = "StageLevel/";
    std::string levelPrefabPathSpecial = "SpecialLevel/";
    std::string levelPrefabBasePath = "Base/";
    std::string prefabPath = "/QUIV/Prefabs/Resources/";
    int CurrentLevel = 0;
    std::string LoadedLevel;                 // template path; empty: none
    engine::Ref<SingleLevelController> Level;
    int levelIndex = 0;
    std::vector<LevelAsset> ListLevelSpecials;

    // Position of level n in a cycle of `limit` levels, 1..limit (n itself when limit is 0).
    static int CyclePosition(int n, int limit);
    static int SortLevelsAccending(int x, int y) { return x < y ? -1 : 1; }

    // The next level to play after the finished ones in `levels`, which it sorts in place: the first
    // level after a finished one that is not itself finished, from the lowest up; 1 when none is
    // finished. Numbers below 1 are no levels and are passed over; the highest number has no level
    // after it and stays the one to play.
    static int NextLevelInOrder(std::vector<int>& levels);
    // The same over the saved list (the current level + 1 with the developer switch). It reads no
    // state of a controller, so the stage flow asks it with or without one in the screen set.
    static int GetNextLevelInOrder();
    int GetCurrentLevel();
    int LoadLevel(int level, int levelLimit, bool forcedChange);
    void SetUpLevel();

    void ListFields(engine::FieldVisitor& f) override;
};

// The main level template the shipped levels use: its number, the theme it
// plays and its picture in the level list.
class StageLevel : public SingleLevelController {
    QUIV_COMPONENT(StageLevel)
public:
    int Number = 0;
    int Theme = 0;
    std::string Picture;
    LevelGoalData Goal;  // what the level asks (LevelGoal.h)

    void ListFields(engine::FieldVisitor& f) override;
};

}  // namespace game
