// The two records the saved game keeps between runs, as compact JSON text.
#pragma once
#include <string>
#include <vector>

#include "engine/core/JsonRecord.h"

namespace game {

// Progress. Construction sets nothing: the first-run values are the saved game's to set.
struct GameData {
    int ChestKey = 0;
    int Coin = 0;
    int BestScore = 0;
    int LevelCycleCount = 0;
    int LevelIndex = 0;
    std::vector<int> Levels;
    std::vector<int> BeatsLock;
    int SkinID = 0;
    int WeaponID = 0;
    int LastUnlockItemByLevel = 0;
    std::vector<int> SkinIDs;
    std::vector<int> SkinUnlockProgress;
    std::vector<int> WeaponIDs;
    std::vector<int> WeaponUnlockProgress;
    std::vector<int> DecoItemInUseIDs;
    std::vector<std::string> DecoItemIDs;
    // The combos found, as "<theme>/<combo>" (a save from before combos has none).
    std::vector<std::string> Combos;
    // The levels whose goal has paid its coins.
    std::vector<int> GoalsPaid;
    QUIV_RECORD(GameData, ChestKey, Coin, BestScore, LevelCycleCount, LevelIndex, Levels, BeatsLock, SkinID, WeaponID,
                LastUnlockItemByLevel, SkinIDs, SkinUnlockProgress, WeaponIDs, WeaponUnlockProgress, DecoItemInUseIDs,
                DecoItemIDs, Combos, GoalsPaid)
};

struct GameStats {
    int GamePlayCount = 0;
    int TotalScore = 0;
    QUIV_RECORD(GameStats, GamePlayCount, TotalScore)
};

}  // namespace game
