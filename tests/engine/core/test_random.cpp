/*
 * Drives engine::Random with fixed seeds, so even the statistical checks give the same result on
 * each run and do not fail by chance. Two tests compare draws with stored values; the others check
 * properties such as bounds, coverage, even spread and reseeding. A generator is a stream in which
 * a draw moves the state on, so the order of calls inside a test is part of what it expects. Most
 * tests own their generators; the last one uses the process-wide instance and reseeds it first.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cfloat>
#include <map>
#include <numeric>
#include <vector>

namespace {

TEST(RandomTest, IsThePcg32Generator) {
    // The published first outputs of PCG32 for initial state 42, sequence 54.
    engine::Random r(42, 54);
    const std::array<uint32_t, 6> expected{0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (const uint32_t e : expected) EXPECT_EQ(r.NextU32(), e);
}

TEST(RandomTest, MappingToIntsAndFloatsIsPinned) {
    // Recorded runs replay with --seed: these values must not change with compiler or platform.
    engine::Random r(2026);
    // The integers are drawn before the floats from the same generator. Swapping these loops, or
    // adding a draw between them, changes both lists.
    std::vector<int> ints;
    for (int i = 0; i < 6; ++i) ints.push_back(r.Range(0, 100));
    std::vector<float> floats;
    for (int i = 0; i < 3; ++i) floats.push_back(r.Value());
    for (int i = 0; i < 3; ++i) floats.push_back(r.Range(-2.0f, 2.0f));
    EXPECT_EQ(ints, (std::vector<int>{35, 35, 83, 27, 52, 6}));
    EXPECT_EQ(floats, (std::vector<float>{0.90791893f, 0.62316376f, 0.813966334f, -0.154032946f, -1.01396227f, 1.93783355f}));
}

TEST(RandomTest, SameSeedSameSequence) {
    engine::Random a(7), b(7), c(8);
    engine::Random d(7, 1);
    // Each comparison adds 0 or 1. Two unrelated sequences may agree once in 100 draws by chance,
    // so one match is tolerated and two are not.
    int sameAsOtherSeed = 0, sameAsOtherStream = 0;
    for (int i = 0; i < 100; ++i) {
        const uint32_t x = a.NextU32();
        EXPECT_EQ(x, b.NextU32());
        sameAsOtherSeed += x == c.NextU32();
        sameAsOtherStream += x == d.NextU32();
    }
    EXPECT_LT(sameAsOtherSeed, 2);
    EXPECT_LT(sameAsOtherStream, 2);

    // a is 100 draws into its sequence here; reseeding must take it back to the first number, as
    // in a new generator.
    a.Reseed(7);
    engine::Random fresh(7);
    EXPECT_EQ(a.NextU32(), fresh.NextU32());
    EXPECT_EQ(a.Seed(), 7u);
}

TEST(RandomTest, IntRangeStaysInBoundsAndCoversThem) {
    struct Case {
        int min, max;
    };
    // The upper end is exclusive: {-3, 3} must give -3 to 2, and {0, 1} only 0. The last two cases
    // sit at the ends of int, where careless arithmetic would overflow.
    for (const Case c : std::vector<Case>{{-3, 3}, {0, 1}, {10, 13}, {INT_MIN, INT_MIN + 2}, {INT_MAX - 2, INT_MAX}}) {
        engine::Random r(1);
        std::map<int, int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            ++seen[v];
        }
        // Seeing as many distinct values as the range is wide proves that none is left out: {10,
        // 13} needs 3. The width is taken in 64 bits so that a wider case could not overflow.
        EXPECT_EQ(seen.size(), size_t(int64_t(c.max) - c.min)) << c.min << ".." << c.max;
    }
    engine::Random r(1);
    for (int i = 0; i < 1000; ++i) {
        // This range is 2^32 - 1 wide, more than an int can hold. The lower bound needs no check,
        // as no int is below INT_MIN.
        const int v = r.Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
    }
    // An empty or reversed range returns its first argument, and a bound of 0 returns 0, so
    // neither divides by zero.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(7, 3), 7);
    EXPECT_EQ(r.Below(0), 0u);
}

TEST(RandomTest, BoundedPicksAreUnbiased) {
    // With bound 3 * 2^30, taking the raw value modulo the bound would give [0, 2^30) half the
    // time instead of a third.
    engine::Random r(99);
    const uint32_t bound = 3u << 30;
    int low = 0;
    const int n = 30000;
    for (int i = 0; i < n; ++i) low += r.Below(bound) < (1u << 30);
    // The standard deviation of this share is about 0.003, so 0.015 leaves room for an even
    // generator but is far from the one half of a biased one.
    EXPECT_NEAR(double(low) / n, 1.0 / 3.0, 0.015);

    std::array<int, 6> faces{};
    for (int i = 0; i < 60000; ++i) ++faces[r.Below(6)];
    // 60000 draws over 6 faces give 10000 each, with a standard deviation of about 91.
    for (const int f : faces) EXPECT_NEAR(f, 10000, 400);
}

TEST(RandomTest, FloatRangesIncludeTheirEnds) {
    engine::Random r(3);
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
    }
    EXPECT_NEAR(sum / 20000, 0.5, 0.01);

    struct Case {
        float min, max;
    };
    // Covers reversed ends, equal ends, a span whose width overflows a float to infinity, and two
    // ends about 1e-10 apart, where rounding could step outside.
    for (const Case c : std::vector<Case>{{-1.0f, 1.0f}, {1.0f, 0.0f}, {0.1f, 0.1f}, {-FLT_MAX, FLT_MAX}, {1e-3f, 1.0000001e-3f}}) {
        for (int i = 0; i < 2000; ++i) {
            const float v = r.Range(c.min, c.max);
            ASSERT_GE(v, std::min(c.min, c.max));
            ASSERT_LE(v, std::max(c.min, c.max));
        }
    }
    EXPECT_EQ(r.Range(0.1f, 0.1f), 0.1f);
}

TEST(RandomTest, ShuffleIsAUniformPermutation) {
    engine::Random r(5);
    std::map<std::vector<int>, int> orders;
    for (int i = 0; i < 60000; ++i) {
        std::vector<int> list{1, 2, 3};
        r.Shuffle(list);
        ++orders[list];
    }
    // Three distinct elements have 3! = 6 orders; all must turn up, each about 60000 / 6 times.
    ASSERT_EQ(orders.size(), 6u);
    for (const auto& [order, count] : orders) EXPECT_NEAR(count, 10000, 400);

    std::vector<int> big(100);
    std::iota(big.begin(), big.end(), 0);
    r.Shuffle(big);
    std::vector<int> sorted = big;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted[0], 0);
    EXPECT_EQ(sorted[99], 99);
    // With no duplicates, a lowest value of 0 and a highest of 99, the 100 integers must be
    // exactly 0 to 99: nothing was lost or copied.
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
}

TEST(RandomTest, ShortListsDrawNoNumber) {
    engine::Random r(11), twin(11);
    std::vector<int> one{4};
    std::vector<int> none;
    r.Shuffle(one);
    r.Shuffle(none);
    EXPECT_EQ(one, std::vector<int>{4});
    // twin has drawn nothing, so the next numbers agree only if the two shuffles above left r's
    // state alone.
    EXPECT_EQ(r.NextU32(), twin.NextU32());
}

TEST(RandomTest, ProcessWideInstanceReseeds) {
    engine::Rand().Reseed(1234);
    EXPECT_EQ(&engine::Rand(), &engine::Rand());
    EXPECT_EQ(engine::Rand().Seed(), 1234u);
    engine::Random same(1234);
    EXPECT_EQ(engine::Rand().Range(0, 1000000), same.Range(0, 1000000));
}

}  // namespace
