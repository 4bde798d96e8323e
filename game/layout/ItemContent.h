// ItemContent: content/items.json, the authored data of the screens around
// the stage: the shop's outfits ("skins") and headsets, the daily bonus's day
// records and the levels (picture and theme of each). docs/content.md
// describes the file.
//
// Every entry is checked; one with a missing or wrong-typed key or an unknown
// condition is reported with the file and the entry named, e.g.
//   items.json: skins[3] ("Gold"): "unlockBy" is "Video", not one of Coin, VideoReward, Level, DailyLogin, Key, ComingSoon (left out)
// and left out; a left-out shop item keeps its place as a "coming soon" card,
// so the IDs after it (the saved progress lists are indexed by them) stay.
// A file that cannot be read gives no items and an error.
//
//   game::ItemContent items = game::LoadItemContent();
//   assets.ListSkinItemData = items.Skins;
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "game/services/AssetController.h"
#include "game/stage/LevelGoal.h"
#include "game/ui/UIDailyBonus.h"

namespace game {

struct LevelContent {
    std::string Picture;
    int Theme = 0;
    LevelGoalData Goal;  // none when the entry names none or a bad one
};

struct ItemContent {
    std::vector<ShopItemRecord> Skins, Headsets;
    std::vector<DailyBonusItem> DailyBonus;
    std::vector<LevelContent> Levels;
    std::vector<std::string> Problems;  // every message, as logged
};

// Reads the file from the content folder and logs every problem.
ItemContent LoadItemContent(const std::string& relativePath = "items.json");
// Reads a text; `source` names it in the messages. Logs nothing itself.
ItemContent ReadItemContent(std::string_view text, const std::string& source);

}  // namespace game
