/*
 * Tests the rounding helpers. RoundHalfEven rounds a long double to the nearest int64_t, sending
 * halves to the even neighbour, and RoundHalfEvenL does the same but returns a long double.
 * TruncTowardZero drops the fraction, and RoundHalfEvenDiv rounds an integer quotient
 * half-to-even.
 */
#include "Rounding.h"

#include <gtest/gtest.h>

#include <cfenv>

using velmor::RoundHalfEven;
using velmor::RoundHalfEvenDiv;
using velmor::RoundHalfEvenL;
using velmor::TruncTowardZero;

namespace {

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    struct Case {
        long double x;
        int64_t expected;
    };
    // 2.5 and -2.5 go to 2 and -2 while 3.5 goes to 4; values slightly off a half are not halves
    // and round to the nearer side.
    const Case cases[] = {
        {0.5L, 0},
        {1.5L, 2},
        {2.5L, 2},
        {3.5L, 4},
        {-0.5L, 0},
        {-1.5L, -2},
        {-2.5L, -2},
        {0.49999999999999999L, 0},
        {0.50000000000000001L, 1},
        {2.4L, 2},
        {2.6L, 3},
        {-2.6L, -3},
        {0, 0},
        {-0.0L, 0},
        {7, 7},
        {1e18L + 0.5L, 1000000000000000000LL},
        {4503599627370495.5L, 4503599627370496LL}, // 2^52 - 0.5: a double could not tell it apart
    };
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.x), c.expected) << static_cast<double>(c.x);
}

TEST(Rounding, IndependentOfTheFpuRoundingMode) {
    // The saved mode is restored at the end so that later tests run under the mode they started
    // with.
    const int saved = std::fegetround();
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        EXPECT_EQ(RoundHalfEven(2.5L), 2);
        EXPECT_EQ(RoundHalfEven(3.5L), 4);
        EXPECT_EQ(RoundHalfEven(-2.5L), -2);
        EXPECT_EQ(RoundHalfEven(2.7L), 3);
    }
    std::fesetround(saved);
}

TEST(Rounding, TruncAndSaturation) {
    EXPECT_EQ(TruncTowardZero(2.9L), 2);
    EXPECT_EQ(TruncTowardZero(-2.9L), -2);
    // Out-of-range magnitudes clamp to the int64_t limits and NaN gives 0; the long double form
    // passes infinity through unchanged.
    EXPECT_EQ(RoundHalfEven(1e30L), INT64_MAX);
    EXPECT_EQ(RoundHalfEven(-1e30L), INT64_MIN);
    EXPECT_EQ(RoundHalfEven(std::numeric_limits<long double>::quiet_NaN()), 0);
    EXPECT_EQ(RoundHalfEvenL(std::numeric_limits<long double>::infinity()),
              std::numeric_limits<long double>::infinity());
}

TEST(Rounding, ExactIntegerDivision) {
    struct Case {
        int64_t num, den, expected;
    };
    // For example, 2940*30 / 176400 is exactly 0.5 and gives 0, 8820*30 / 176400 is 1.5 and gives
    // 2, and 176399*30 / 176400 is just under 30 and gives 30.
    const Case cases[] = {
        {1, 2, 0},
        {3, 2, 2},
        {5, 2, 2},
        {7, 2, 4},
        {-1, 2, 0},
        {-3, 2, -2},
        {-5, 2, -2},
        {2, 3, 1},
        {1, 3, 0},
        {-2, 3, -1},
        {-1, 3, 0},
        {0, 7, 0},
        {88200 * 30, 176400, 15},
        {176399 * 30LL, 176400, 30},
        {2940 * 30, 176400, 0},
        {8820 * 30, 176400, 2},
        {INT64_MAX, 1, INT64_MAX},
        {INT64_MAX, INT64_MAX, 1},
        {INT64_MAX / 2, INT64_MAX, 0}, // 0.4999...
    };
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEvenDiv(c.num, c.den), c.expected) << c.num << " / " << c.den;
}

} // namespace
