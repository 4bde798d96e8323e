// Enumerations shared across the game, with their names for `inspect`.
#pragma once
#include <string_view>

namespace game {

// The number of each value is its index in the name table of the matching overload below. Values
// must run from 0 without gaps, and a new one needs its name at the same position.
enum class StageScreen { None = 0, Home = 1, InGame = 2, LevelSelector = 3 };
enum class BeatStatus { Inactive = 0, Idle = 1, Mute = 2, Active = 3 };
enum class HumanStatus { Base = 0, Enter = 1, Idle = 2, Active = 3, InActive = 4 };
enum class UnlockConditions { Coin = 0, VideoReward = 1, Level = 2, DailyLogin = 3, Key = 4, ComingSoon = 5 };
enum class ItemType { Skin = 0, Weapon = 1, Deco = 2 };
enum class LevelType { Main = 0, Special = 1 };
enum class DailyBonusType { Coin = 0, Booster = 1, Skin = 2 };
enum class HapticType { Warning = 0, Failure = 1, Success = 2, Light = 3, Medium = 4, Heavy = 5, Default = 6, Vibrate = 7, Selection = 8 };

// InGame is 2 and reads n[2]. The returned view points to a string literal, so it stays valid
// after the local table is gone. A number cast from outside the enum would read past the table.
constexpr std::string_view Name(StageScreen v) {
    constexpr std::string_view n[] = {"None", "Home", "InGame", "LevelSelector"};
    return n[int(v)];
}
constexpr std::string_view Name(BeatStatus v) {
    constexpr std::string_view n[] = {"Inactive", "Idle", "Mute", "Active"};
    return n[int(v)];
}
// The last name is spelled InActive, unlike Inactive for BeatStatus, which matters when comparing
// text.
constexpr std::string_view Name(HumanStatus v) {
    constexpr std::string_view n[] = {"Base", "Enter", "Idle", "Active", "InActive"};
    return n[int(v)];
}
constexpr std::string_view Name(UnlockConditions v) {
    constexpr std::string_view n[] = {"Coin", "VideoReward", "Level", "DailyLogin", "Key", "ComingSoon"};
    return n[int(v)];
}
constexpr std::string_view Name(ItemType v) {
    constexpr std::string_view n[] = {"Skin", "Weapon", "Deco"};
    return n[int(v)];
}
constexpr std::string_view Name(LevelType v) {
    constexpr std::string_view n[] = {"Main", "Special"};
    return n[int(v)];
}

}  // namespace game
