// Direction: the axis a scrolling background moves along.
#pragma once
#include <array>
#include <string_view>

#include "game/services/EnumMembers.h"

namespace game {

// Selects which component of a followed object's movement scrolls the background; the table and
// function below turn it into text.
enum class Direction { Horizontal = 0, Vertical = 1 };

template <>
struct EnumMembers<Direction> {
    static constexpr std::array Values{Direction::Horizontal, Direction::Vertical};
    static constexpr std::array<std::string_view, 2> Names{"Horizontal", "Vertical"};
};

// Any value other than Vertical reads as "Horizontal".
constexpr std::string_view Name(Direction d) { return d == Direction::Vertical ? "Vertical" : "Horizontal"; }

}  // namespace game
