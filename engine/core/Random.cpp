#include "engine/core/Random.h"

#include <algorithm>
#include <chrono>

namespace engine {
namespace {
// Any odd increment selects a sequence; this one is the default stream.
constexpr uint64_t kDefaultStream = 0x5851f42d4c957f2dULL;
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint32_t kValueSteps = 1u << 24;  // a float holds every multiple of 2^-24 in [0, 1] exactly
}  // namespace

Random::Random() : Random(ClockSeed()) {}
Random::Random(uint64_t s) { Reseed(s); }
Random::Random(uint64_t s, uint64_t stream) { Reseed(s, stream); }

void Random::Reseed(uint64_t s) { Reseed(s, kDefaultStream); }

void Random::Reseed(uint64_t s, uint64_t stream) {
    seed = s;
    state = 0;
    increment = (stream << 1u) | 1u;
    NextU32();
    state += s;
    NextU32();
}

uint32_t Random::NextU32() {
    const uint64_t old = state;
    state = old * kMultiplier + increment;
    const uint32_t xorShifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = uint32_t(old >> 59u);
    return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
}

uint32_t Random::Below(uint32_t bound) {
    if (bound == 0) return 0;
    // Multiply-shift with rejection of the short first interval: unbiased, one draw on average.
    uint64_t m = uint64_t(NextU32()) * bound;
    uint32_t low = uint32_t(m);
    if (low < bound) {
        const uint32_t threshold = uint32_t(-bound) % bound;
        while (low < threshold) {
            m = uint64_t(NextU32()) * bound;
            low = uint32_t(m);
        }
    }
    return uint32_t(m >> 32);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint32_t span = uint32_t(int64_t(maxExclusive) - int64_t(minInclusive));
    return int(int64_t(minInclusive) + int64_t(Below(span)));
}

float Random::Value() { return float(Below(kValueSteps + 1)) / float(kValueSteps); }

float Random::Range(float min, float max) {
    const double t = double(Value());
    const float r = float(double(min) + (double(max) - double(min)) * t);
    // Rounding to float may step just outside the bounds; the ends are part of the range.
    return std::clamp(r, std::min(min, max), std::max(min, max));
}

uint64_t ClockSeed() {
    // splitmix64 of the clock, so seeds of runs started close together differ in every bit.
    uint64_t z = uint64_t(std::chrono::system_clock::now().time_since_epoch().count()) + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace engine
