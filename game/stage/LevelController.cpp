/*
 * Turns level numbers into a placed level: finds the next number to play, wraps it onto a limited
 * cycle, and puts a copy of the matching template under the controller. LoadLevel only picks the
 * template path into LoadedLevel and notes a level already placed; SetUpLevel makes the copy
 * afterwards, so it relies on LoadLevel having run. The level type and special index come from
 * GlobalController's statics.
 */
#include "game/stage/LevelController.h"

#include <algorithm>
#include <limits>

#include "game/services/DataController.h"
#include "game/services/GlobalController.h"
#include "game/stage/StageController.h"

namespace game {

int LevelController::CyclePosition(int n, int limit) {
    // A limit of 0 means no cycle and also keeps the modulo below from dividing by zero.
    if (limit == 0) return n;
    const int r = n % limit;  // C++ keeps the sign of n, as the rule wants
    // Exact multiples map to the end of the cycle, not to 0: 20 with limit 10 gives 10.
    return r == 0 ? limit : r;
}

int LevelController::NextLevelInOrder(std::vector<int>& levels) {
    // The sort must come first, as both the upward walk and the binary search depend on ascending
    // order. For {5, 1, 2} the walk tries 2, which is finished, then 3, which is not, and returns
    // 3.
    std::sort(levels.begin(), levels.end(), [](int x, int y) { return SortLevelsAccending(x, y) < 0; });
    int next = 1;
    for (int level : levels) {
        if (level < 1) continue;
        // Adding 1 to the largest int would overflow.
        if (level == std::numeric_limits<int>::max()) return level;
        next = level + 1;
        if (!std::binary_search(levels.begin(), levels.end(), next)) break;
    }
    return next;
}

int LevelController::GetNextLevelInOrder() {
    if (auto* global = GlobalController::Instance(); global && global->ForTesting) {
        const int current = GlobalController::CurrentLevelIndex;
        return current == std::numeric_limits<int>::max() ? current : current + 1;
    }
    auto* data = DataController::Instance();
    if (!data) return 1;
    // Passes the saved list itself, so asking for the next level also reorders it.
    return NextLevelInOrder(data->Data.Levels);
}

int LevelController::GetCurrentLevel() {
    const auto* flow = StageController::Instance();
    levelIndex = CyclePosition(GlobalController::CurrentLevelIndex, flow ? flow->LevelLimit : 0);
    return levelIndex;
}

int LevelController::LoadLevel(int level, int levelLimit, bool forcedChange) {
    auto placed = GetObject().GetComponentsInChildren<SingleLevelController>(true);
    Level = placed.empty() ? nullptr : placed.front();
    if (Level && forcedChange) GetEngine().Destroy(Level->GetObject());
    levelIndex = CyclePosition(level, levelLimit);
    if (GlobalController::CurrentLevelType == LevelType::Special) {
        const int special = GlobalController::CurrentLevelSpecialIndex;
        // A special index outside the list loads nothing rather than reading past it.
        LoadedLevel = special >= 0 && size_t(special) < ListLevelSpecials.size() ? ListLevelSpecials[size_t(special)].Prefab
                                                                                   : std::string();
    } else if (GlobalController::CurrentLevelType == LevelType::Main) {
        const std::string path = levelPrefabPath + levelPrefix + std::to_string(levelIndex);
        LoadedLevel = GetEngine().HasTemplate(path) ? path : std::string();
    }
    CurrentLevel = levelIndex;
    // Returns the number as passed in, not the cycle position: 12 with limit 10 returns 12 while
    // CurrentLevel becomes 2.
    return level;
}

void LevelController::SetUpLevel() {
    if (LoadedLevel.empty() || Level) return;
    engine::Object* copy = GetEngine().Instantiate(LoadedLevel, &GetObject());
    if (!copy) return;
    auto found = copy->GetComponentsInChildren<SingleLevelController>(true);
    Level = found.empty() ? nullptr : found.front();
}

void LevelController::ListFields(engine::FieldVisitor& f) {
    f.Value("levelPrefabPath", levelPrefabPath);
    f.Value("levelPrefabPathSpecial", levelPrefabPathSpecial);
    f.Value("levelPrefabBasePath", levelPrefabBasePath);
    f.Value("prefabPath", prefabPath);
    f.Value("CurrentLevel", CurrentLevel);
    f.Value("LoadedLevel", LoadedLevel);
    f.Ref("Level", Level);
    f.Value("levelIndex", levelIndex);
    f.Value("ListLevelSpecials", int(ListLevelSpecials.size()));
}

void StageLevel::ListFields(engine::FieldVisitor& f) {
    f.Value("Number", Number);
    f.Value("Theme", Theme);
    f.Value("Picture", Picture);
    f.Value("Goal", std::string(Name(Goal.kind)));
}

}  // namespace game
