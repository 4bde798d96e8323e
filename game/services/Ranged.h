// Ranged values: an int (rint) or a float (rfloat) with an inclusive range.
// The stored value is kept as set; Value reads it clamped to [Min, Max], and a
// write stores the clamped value. RandomValue draws from the engine's random
// source, both ends included.
//
//   game::Ranged::rint lives(5, 0, 3);     // Value 3, IsMax
//   game::Ranged::rfloat pitch(0.9f, 1.1f);
//   float p = pitch.RandomValue();
#pragma once
#include <cstdint>

#include "engine/core/Random.h"

namespace game::Ranged {

template <class N>
class RangedValue {
public:
    N Min{}, Max{};

    RangedValue() = default;
    RangedValue(N value, N min, N max) : Min(min), Max(max) { Value(value); }
    RangedValue(N min, N max) : Min(min), Max(max), value(0) {}

    N Value() const { return value > Max ? Max : value < Min ? Min : value; }
    void Value(N v) {
        value = v;
        if (value > Max) value = Max;
        else if (value < Min) value = Min;
    }
    bool IsMin() const { return Value() == Min; }
    bool IsMax() const { return Value() == Max; }

protected:
    N value{};
};

class rint : public RangedValue<int> {
public:
    using RangedValue::RangedValue;
    // Uniform in [Min, Max]; Min when the range is empty.
    int RandomValue() const {
        if (Max <= Min) return Min;
        const int64_t span = int64_t(Max) - int64_t(Min) + 1;
        if (span > int64_t(UINT32_MAX)) return int(int64_t(Min) + int64_t(engine::Rand().NextU32()));  // the whole int range
        return int(int64_t(Min) + int64_t(engine::Rand().Below(uint32_t(span))));
    }
    // The clamped value over Max (not relative to Min); 0 when Max is 0, where the ratio has no meaning.
    float Percent() const { return Max == 0 ? 0.0f : float(double(Value()) / double(Max)); }
};

class rfloat : public RangedValue<float> {
public:
    using RangedValue::RangedValue;
    float RandomValue() const { return Max <= Min ? Min : engine::Rand().Range(Min, Max); }
};

}  // namespace game::Ranged
