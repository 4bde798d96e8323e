// Extensions: small helpers of the screens: the description text of an
// enumeration member, shuffling a list in place with the engine's random
// source, and the scroll snap helper that lists use to bring a card into view
// after they are built.
#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/ui/ScrollView.h"
#include "game/services/EnumMembers.h"

namespace game::Extensions {

// The member's description text, or its name when it has none; the number for a value that is no member.
template <ListedEnum T>
std::string ToDescription(T value) {
    const auto& values = EnumMembers<T>::Values;
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] != value) continue;
        if constexpr (DescribedEnum<T>)
            if (!EnumMembers<T>::Descriptions[i].empty()) return std::string(EnumMembers<T>::Descriptions[i]);
        return std::string(EnumMembers<T>::Names[i]);
    }
    return std::to_string(static_cast<long long>(value));
}

// Fisher-Yates from the front (every order equally likely); fewer than two elements draw no number.
template <class List>
void Shuffle(List& ts) {
    engine::Rand().Shuffle(ts);
}

// The local position to give the scroll view's content so that `child` (inside
// that content) shows at the viewport's origin. Layout is computed on demand,
// so the positions read are those of the cards just built.
inline engine::Vec2 GetSnapToPositionToBringChildIntoView(const engine::ScrollView& scroll, const engine::Object& child) {
    const engine::Vec3 v = scroll.ViewportObject().LocalPosition();
    const engine::Vec3 c = child.LocalPosition();
    return {0 - (v.x + c.x), 0 - (v.y + c.y)};
}

}  // namespace game::Extensions
