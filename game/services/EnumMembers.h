// EnumMembers<T>: the members of an enumeration, in value order, with their
// names and (optionally) description texts, so the utilities can count, pick
// and describe members. C++ cannot list an enumeration's members itself: each
// enumeration the utilities are used with has a specialisation next to it.
//
//   template <> struct EnumMembers<Direction> {
//       static constexpr std::array Values{Direction::Horizontal, Direction::Vertical};
//       static constexpr std::array<std::string_view, 2> Names{"Horizontal", "Vertical"};
//       static constexpr std::array<std::string_view, 2> Descriptions{"Left and right", ""};  // optional; "" = none
//   };
#pragma once
#include <array>
#include <string_view>

#include "game/Types.h"

namespace game {

template <class T>
struct EnumMembers;

template <class T>
concept ListedEnum = requires {
    EnumMembers<T>::Values;
    EnumMembers<T>::Names;
};

template <class T>
concept DescribedEnum = ListedEnum<T> && requires { EnumMembers<T>::Descriptions; };

template <>
struct EnumMembers<HapticType> {
    static constexpr std::array Values{HapticType::Warning, HapticType::Failure, HapticType::Success,
                                       HapticType::Light,   HapticType::Medium,  HapticType::Heavy,
                                       HapticType::Default, HapticType::Vibrate, HapticType::Selection};
    static constexpr std::array<std::string_view, 9> Names{"Warning", "Failure", "Success", "Light",    "Medium",
                                                           "Heavy",   "Default", "Vibrate", "Selection"};
};

template <>
struct EnumMembers<ItemType> {
    static constexpr std::array Values{ItemType::Skin, ItemType::Weapon, ItemType::Deco};
    static constexpr std::array<std::string_view, 3> Names{"Skin", "Weapon", "Deco"};
    // A weapon is shown to the player as a headset.
    static constexpr std::array<std::string_view, 3> Descriptions{"", "Headset", ""};
};

}  // namespace game
