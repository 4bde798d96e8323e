// content/items.json: the shipped file, damaged entries, and saved progress lists of
// another length than the catalogue it now loads with.
#include <gtest/gtest.h>

#include "game/layout/ItemContent.h"
#include "game/ui/Shop.h"
#include "tests/game/ui/MenuFixture.h"

namespace {
using game::ReadItemContent;
using U = game::UnlockConditions;

// Matches by substring, so callers can give just the telling part of a message. It passes as soon
// as one problem contains the text and says nothing about further problems in the list.
bool Says(const game::ItemContent& c, const std::string& text) {
    for (const auto& p : c.Problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

TEST(ItemContentTest, TheShippedFileHasEveryConditionWithBehaviourAWeekOfDaysAndTwentyLevels) {
    const auto c = game::LoadItemContent();
    EXPECT_TRUE(c.Problems.empty()) << ::testing::PrintToString(c.Problems);
    // These stop the test on failure because entries are read by index below, starting with
    // Skins[0].
    ASSERT_GE(c.Skins.size(), 6u);
    ASSERT_GE(c.Headsets.size(), 4u);
    // Looks through outfits and headsets together, so an item in either list is enough. With
    // needsTotal, an item whose UCTotal is 1 or less doesn't count.
    auto has = [&](U by, bool needsTotal) {
        for (const auto* list : {&c.Skins, &c.Headsets})
            for (const auto& i : *list)
                if (i->UnlockBy == by && (!needsTotal || i->UCTotal > 1)) return true;
        return false;
    };
    EXPECT_TRUE(has(U::Coin, false));
    EXPECT_TRUE(has(U::VideoReward, true)) << "a video item needing more than one";
    EXPECT_TRUE(has(U::Level, false));
    EXPECT_TRUE(has(U::ComingSoon, false));
    bool coinsWithLevel = false;
    for (const auto& i : c.Skins) coinsWithLevel = coinsWithLevel || (i->UnlockBy == U::Coin && i->LevelLimit > 0);
    EXPECT_TRUE(coinsWithLevel);
    // An outfit's ID is its position in the list. Saved progress is indexed by that position and
    // saved ownership holds these IDs, so reordering the shipped outfits would give players' saves
    // other items.
    for (size_t i = 0; i < c.Skins.size(); ++i) EXPECT_EQ(c.Skins[i]->ID, int(i));
    EXPECT_TRUE(c.Skins[0]->IsUnlocked() || c.Skins[0]->UCTotal == 0) << "the first outfit is worn from the start";
    ASSERT_EQ(c.DailyBonus.size(), 7u);
    int skinDays = 0;
    // The comparison adds 1 for a Skin day and 0 for any other, giving the number of outfit days
    // in the week.
    for (const auto& d : c.DailyBonus) skinDays += d.Type == game::DailyBonusType::Skin;
    EXPECT_EQ(skinDays, 1);
    ASSERT_GE(c.Levels.size(), 20u);
    for (const auto& l : c.Levels) EXPECT_FALSE(l.Picture.empty());
    for (size_t i = 0; i < c.Levels.size(); ++i)
        EXPECT_NE(c.Levels[i].Goal.kind, game::LevelGoalData::Kind::None) << "level " << i + 1 << " names no goal";
}

// A level's goal: one kind with its value, and its coins; a bad one is named and the level plays without one.
TEST(ItemContentTest, ALevelsGoalIsReadAndABadOneIsNamed) {
    using K = game::LevelGoalData::Kind;
    struct Case {
        const char* goal;   // the member's JSON; "" for none
        K kind;
        int coins;
        const char* message;  // "" for none
    };
    // Coins come out as 50 when the goal names none, and also when the goal is rejected. An
    // explicit 0 is kept as 0, not taken for a missing value. A bad value, even just in "coins",
    // loses the whole goal (cycles 2 with coins -3 gives None), while an unknown key is reported
    // and the goal stays.
    const Case cases[] = {
        {R"({"combo": "Sunny Side", "coins": 120})", K::Combo, 120, ""},
        {R"({"categories": 3})", K::Categories, 50, ""},
        {R"({"beat": 4, "coins": 0})", K::Beat, 0, ""},
        {R"({"cycles": 2})", K::Cycles, 50, ""},
        {"", K::None, 50, "names no \"goal\" (the level has none)"},
        {R"({"beat": 4, "cycles": 2})", K::None, 50, "goal: must name one of \"combo\", \"categories\", \"beat\" and \"cycles\" (the level has no goal)"},
        {R"({"coins": 5})", K::None, 50, "goal: must name one of"},
        {R"({"combo": ""})", K::None, 50, "goal: \"combo\" is empty (the level has no goal)"},
        {R"({"categories": 0})", K::None, 50, "goal: \"categories\" must be a whole number from 1"},
        {R"({"categories": 7})", K::None, 50, "goal: \"categories\" must be at most 6"},
        {R"({"beat": "bass"})", K::None, 50, "goal: \"beat\" must be a whole number from 0"},
        {R"({"cycles": 2, "coins": -3})", K::None, 50, "goal: \"coins\" must be a whole number from 0"},
        {R"({"cycles": 2, "bonus": 1})", K::Cycles, 50, "goal: unknown key \"bonus\" ignored"},
        {R"([1])", K::None, 50, "goal: must be an object (the level has no goal)"},
    };
    for (const Case& c : cases) {
        // An empty goal leaves the member out altogether. Otherwise it follows the theme:
        // {"cycles": 2} gives {"picture": ..., "theme": 1, "goal": {"cycles": 2}}.
        const std::string level = std::string(R"({"picture": "sprites/levels/level_01.svg", "theme": 1)") +
                                  (*c.goal ? std::string(", \"goal\": ") + c.goal : "") + "}";
        const auto content = ReadItemContent(R"({"levels": [)" + level + "]}", "items.json");
        ASSERT_EQ(content.Levels.size(), 1u) << c.goal;
        const game::LevelContent& l = content.Levels[0];
        EXPECT_EQ(l.Goal.kind, c.kind) << c.goal;
        EXPECT_EQ(l.Goal.Coins, c.coins) << c.goal;
        EXPECT_EQ(l.Theme, 1) << "the level itself stays: " << c.goal;
        // The message counts the index from 0 and the level from 1, hence levels[0] (level 1).
        // Rows may give only the start of a message, such as "goal: must name one of". A row
        // without a message demands that no problem at all was reported.
        if (*c.message) EXPECT_TRUE(Says(content, std::string("items.json: levels[0] (level 1): ") + c.message)) << c.goal << "\n" << ::testing::PrintToString(content.Problems);
        else EXPECT_TRUE(content.Problems.empty()) << c.goal << ": " << ::testing::PrintToString(content.Problems);
        // These values repeat the ones in the table, so a new Combo or Beat row has to use "Sunny
        // Side" or 4, or this check must change with it.
        if (c.kind == K::Combo) EXPECT_EQ(l.Goal.Combo, "Sunny Side");
        if (c.kind == K::Beat) EXPECT_EQ(l.Goal.Beat, 4);
        if (c.kind == K::Cycles || c.kind == K::Categories) EXPECT_GT(l.Goal.Count, 0);
    }
}

TEST(ItemContentTest, ADamagedEntryIsNamedAndAShopItemKeepsItsPlaceSoLaterIdsStay) {
    // Outfits B and C are unusable for different reasons (an unknown condition, a missing sprite
    // file), while D is sound apart from an extra key. The other lists carry their own damage, to
    // show that one bad part doesn't stop the rest from being read.
    const auto c = ReadItemContent(R"({
        "skins": [
            {"name": "A", "sprite": "sprites/shop/skin_0.svg", "unlockBy": "Coin", "price": 10},
            {"name": "B", "sprite": "sprites/shop/skin_1.svg", "unlockBy": "Video"},
            {"name": "C", "sprite": "sprites/shop/nope.svg", "unlockBy": "Coin"},
            {"name": "D", "sprite": "sprites/shop/skin_3.svg", "unlockBy": "Level", "total": 5, "colour": 1}
        ],
        "headsets": {"oops": 1},
        "dailyBonus": [{"type": "Coin", "value": 50}, {"type": "Skin", "value": 9}, {"type": "Coin", "value": -1}],
        "levels": [{"picture": "sprites/levels/level_01.svg", "theme": 2}, {"picture": "sprites/levels/none.svg"}],
        "extra": true
    })", "items.json");
    ASSERT_EQ(c.Skins.size(), 4u);
    EXPECT_EQ(c.Skins[0]->ValueInCoin, 10);
    EXPECT_EQ(c.Skins[1]->UnlockBy, U::ComingSoon) << "left out, but in its place";
    // D keeps ID 3. Were B and C removed from the list it would become 1, and saves naming outfit
    // 3 would point elsewhere.
    EXPECT_EQ(c.Skins[3]->ID, 3);
    EXPECT_EQ(c.Skins[3]->UCTotal, 5);
    EXPECT_TRUE(Says(c, "items.json: skins[1] (\"B\"): \"unlockBy\" is \"Video\", not one of Coin, VideoReward"));
    EXPECT_TRUE(Says(c, "skins[2] (\"C\"): \"sprite\" file sprites/shop/nope.svg not found (left out)"));
    EXPECT_TRUE(Says(c, "skins[3] (\"D\"): unknown key \"colour\" ignored"));
    EXPECT_TRUE(Says(c, "\"headsets\" must be a list"));
    EXPECT_TRUE(c.Headsets.empty());
    // Unlike outfits, bad days are dropped: skin 9 is outside IDs 0 to 3 and -1 is below 0, so
    // just the first of the three remains.
    ASSERT_EQ(c.DailyBonus.size(), 1u);
    EXPECT_TRUE(Says(c, "dailyBonus[1]: skin 9 is not in \"skins\""));
    EXPECT_TRUE(Says(c, "dailyBonus[2]: \"value\" must be a whole number from 0"));
    ASSERT_EQ(c.Levels.size(), 2u) << "a level keeps its number";
    EXPECT_EQ(c.Levels[0].Theme, 2);
    EXPECT_EQ(c.Levels[1].Picture, "");
    EXPECT_TRUE(Says(c, "levels[1] (level 2): \"picture\" file sprites/levels/none.svg not found (the level shows without its picture)"));
    EXPECT_TRUE(Says(c, "unknown key \"extra\" ignored"));

    EXPECT_TRUE(Says(ReadItemContent("[1, 2", "items.json"), "items.json: not valid JSON at [2]: parse error"));
    // The 300 opening and closing brackets balance, so this is well-formed JSON refused for its
    // depth, not its syntax.
    EXPECT_TRUE(Says(ReadItemContent(std::string(300, '[') + std::string(300, ']'), "items.json"), "nested deeper"));
}

class SavedListsTest : public menutest::MenuFixture {};

// The catalogue has 8 outfits and 4 headsets; saves from other catalogues keep what matches.
TEST_F(SavedListsTest, ListsLongerShorterOrWithUnknownIdsLoadAndKeepTheEntriesThatMatch) {
    // Valid outfit IDs run from 0 to 7, so 8, 42, 100 and -3 name nothing in the catalogue. The
    // last row has lists of the right length, leaving the unknown IDs as the one thing under test.
    struct Case { const char* name; std::vector<int> skins, owned; std::vector<int> headsets; } cases[] = {
        {"longer", {0, 1, 0, 2, 0, 0, 0, 0, 7, 9}, {0, 1, 8, 42}, {0, 1, 0, 0, 5, 5}},
        {"shorter", {0, 1, 2}, {0, 1}, {0}},
        {"unknown ids", {0, 1, 0, 0, 0, 0, 0, 0}, {0, -3, 1, 100}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case saved. The settings below have to be written after this
        // and before Launch, or they'd be wiped or come too late to be loaded.
        engine::Prefs().DeleteAll();
        engine::Prefs().SetInt("RewardDay", 0);
        game::GameData saved;
        saved.Coin = 50;
        saved.LevelIndex = 2;
        saved.Levels = {1};
        saved.SkinID = 1;
        saved.SkinIDs = c.owned;
        saved.SkinUnlockProgress = c.skins;
        saved.WeaponUnlockProgress = c.headsets;
        engine::Prefs().SetInt(game::DataController::kResetMarker, 0);
        engine::Prefs().SetString("com.quiv.game.gamedata", engine::ToJson(saved));
        Launch();
        auto& data = Data().Data;
        auto* assets = game::AssetController::Instance();
        // A short list is filled up to the 8 outfits, but a longer one keeps its extra entries, so
        // the size is a lower bound.
        EXPECT_GE(data.SkinUnlockProgress.size(), 8u);
        EXPECT_EQ(std::vector<int>(data.SkinUnlockProgress.begin(), data.SkinUnlockProgress.begin() + 3),
                  (std::vector<int>{0, 1, c.skins.size() > 2 ? c.skins[2] : 0}));
        EXPECT_TRUE(assets->SkinItems[1]->IsUnlocked()) << "outfit 1's saved progress is its total";
        // Of the three cases just "longer" gets here: its ten entries go past the 8 outfits, and
        // the last one, at index 9, holds 9.
        if (c.skins.size() > 8) {
            EXPECT_EQ(data.SkinUnlockProgress[9], 9) << "entries past the catalogue are kept";
        }
        EXPECT_EQ(data.SkinIDs, c.owned) << "nothing the player owned is dropped";
        // Saved headset lists of 6, 1 and 4 entries load as 6, 4 and 4. The explicit size_t is
        // needed because the literal 4 is an int and std::max takes both arguments as one type.
        EXPECT_EQ(data.WeaponUnlockProgress.size(), std::max<size_t>(4, c.headsets.size()));
        // The shop opens on these lists and shows the catalogue's cards only.
        Press("Home/Shop");
        Step(2);
        // Cards follow the catalogue, not the save, so there are 8 even when ten progress entries
        // were loaded.
        EXPECT_EQ(Get<game::Shop>("Shop").listSkinItems.size(), 8u);
        // The save wears outfit 1 (SkinID), so its card carries the selected mark.
        EXPECT_TRUE(Get<game::ShopItem>("Shop/Box/Page_1/List/Viewport/Content/Card_1").select->ActiveSelf());
        // Saving first makes the second launch read what the game itself wrote, not the JSON
        // prepared above. The result is then fetched through Data() again, since the earlier
        // reference was taken before the relaunch.
        Data().SaveData();
        Launch();
        EXPECT_EQ(Data().Data.SkinIDs, c.owned) << "and a save and reload keep them";
    }
}

}  // namespace
