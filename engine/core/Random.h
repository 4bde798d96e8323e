// Random: the engine's one source of random numbers.
//
// A small PCG32 generator of our own, with our own mapping to ints and floats,
// so a given seed gives the same sequence on every machine and compiler (the
// standard distributions are implementation-defined). The host seeds the
// process-wide instance from --seed; without one it seeds from the clock and
// logs Seed() so the run can be repeated.
//
//   engine::Rand().Reseed(42);
//   int lane = engine::Rand().Range(0, 4);          // 0..3
//   float gain = engine::Rand().Range(0.5f, 1.0f);  // both ends included
//   engine::Rand().Shuffle(listBeats);
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

namespace engine {

class Random {
public:
    Random();                          // seeded from the clock
    explicit Random(uint64_t seed);
    Random(uint64_t seed, uint64_t stream);  // a second independent sequence for the same seed

    void Reseed(uint64_t seed);
    void Reseed(uint64_t seed, uint64_t stream);
    uint64_t Seed() const { return seed; }  // the seed of the current sequence

    uint32_t NextU32();                                // the raw 32-bit output
    uint32_t Below(uint32_t bound);                    // uniform in [0, bound); 0 when bound is 0
    int Range(int minInclusive, int maxExclusive);     // uniform; minInclusive when the range is empty
    float Range(float min, float max);                 // uniform in [min, max], both ends included
    float Value();                                     // uniform in [0, 1], both ends included

    // Fisher-Yates from the front: for i = 0 .. n-2 swap i with a uniform pick of [i, n).
    // Lists of fewer than two elements draw no number.
    template <typename List>
    void Shuffle(List& list) {
        const size_t n = list.size();
        if (n < 2) return;
        for (size_t i = 0; i + 1 < n; ++i) {
            const size_t r = i + Below(uint32_t(n - i));
            if (r != i) {
                using std::swap;
                swap(list[i], list[r]);
            }
        }
    }

private:
    uint64_t seed = 0;
    uint64_t state = 0;
    uint64_t increment = 1;
};

// The process-wide instance the game draws from (held by Services.h, which resets it for tests).
Random& Rand();

// A seed from the clock, for runs without --seed.
uint64_t ClockSeed();

}  // namespace engine
