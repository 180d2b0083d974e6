/*
 * Checks that draws are multiples of 1/32768 from 0 up to but not including 1, and that the seed
 * changes no faster than once a second.
 */
#include "platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

TEST(RandomSource, DrawsAreWholeFifteenBitFractions) {
    seedRandom();
    std::set<double> seen;
    for (int i = 0; i < 100000; ++i) {
        const double unit = randomUnit();
        ASSERT_GE(unit, 0.0);
        ASSERT_LT(unit, 1.0);
        // Scaling by a power of two is exact in a double, so the comparison needs no tolerance.
        const double k = unit * 32768;
        ASSERT_EQ(k, std::floor(k)) << unit;
        seen.insert(unit);
    }
    // Even draws would miss about one value in 21, leaving some 31,200 distinct ones.
    EXPECT_GT(seen.size(), 30000u) << "draws spread over the 32768 values";
}

TEST(RandomSource, SeedingWithinOneSecondRepeatsTheSequence) {
    // Two seeds taken in the same whole second give the same draws; retry
    // across a second boundary.
    for (int attempt = 0; attempt < 3; ++attempt) {
        seedRandom();
        const double first[] = {randomUnit(), randomUnit(), randomUnit(), randomUnit()};
        seedRandom();
        const double second[] = {randomUnit(), randomUnit(), randomUnit(), randomUnit()};
        if (std::equal(std::begin(first), std::end(first), std::begin(second))) return;
    }
    FAIL() << "three pairs of seeds in a row gave different sequences";
}

} // namespace
