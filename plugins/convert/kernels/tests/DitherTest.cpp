// The requantiser: its noise generator, DitherInit's choices, level 0 as exact rounding, the grid of the dithered
// levels, their zero mean and the shape of the triangular noise. Each test starts from the library's load state.
#include "RoutinesDither.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

namespace velmor::convert {
namespace {

class Dither : public ::testing::Test {
protected:
    void SetUp() override { DitherReset(); }
};

TEST_F(Dither, RandomNumbersFollowTheTwoShiftRegistersFromTheirLoadState) {
    EXPECT_EQ(DitherRandom(), -2147483646);
    EXPECT_EQ(DitherState().RandomA, 0x80000000u);
    EXPECT_EQ(DitherState().RandomB, 2u);
    EXPECT_EQ(DitherRandom(), 1073741828);
    // DitherInit starts a channel but leaves the generator running.
    DitherInit(8, 2);
    EXPECT_EQ(DitherRandom(), 536870920);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(ParityTable[i], std::popcount(unsigned(i)) & 1) << i;
}

TEST_F(Dither, InitChoosesTableAmplitudeGridAndRoundingOffset) {
    struct Case {
        int32_t bits, level;
        int table, percent;
    };
    for (const Case& c : {Case{16, 0, 0, 78}, Case{16, 1, 1, 81}, Case{16, 2, 2, 84}, Case{16, 3, 3, 88},
                          Case{8, 0, 0, 92}, Case{8, 3, 3, 92}, Case{16, -1, 0, 78}, Case{16, 7, 3, 88}}) {
        DitherInit(c.bits, c.level);
        const DitherUnitState& s = DitherState();
        EXPECT_EQ(s.Coefficients, CoefficientSets[c.table]) << c.bits << " bits, level " << c.level;
        EXPECT_EQ(s.NoiseAmplitude, float(c.percent * 0.01L / std::ldexp(1.0L, c.bits)))
            << c.bits << " bits, level " << c.level;
        EXPECT_EQ(s.QuantMask, c.bits == 16 ? -65536 : -(int64_t(1) << 24));
        EXPECT_EQ(s.RoundOffset, c.bits == 16 ? 32767.5 : 8388607.5);
        EXPECT_EQ(s.HistoryPos, 0);
        for (int k = 0; k < 48; ++k) ASSERT_EQ(s.Taps[k], CoefficientSets[c.table][k % 16]);
    }
}

TEST_F(Dither, LevelZeroRoundsExactlyAndTheOtherLevelsLandOnTheGrid) {
    DitherInit(16, 0);
    for (int32_t v = -32768; v <= 32767; ++v) ASSERT_EQ(DitherSample(0, 0, double(v) * 65536) >> 16, v) << v;
    DitherInit(8, 0);
    EXPECT_EQ(DitherSample(0, 0, 0.0), int64_t(1) << 23); // 8388607.5 ties to the even neighbour
    EXPECT_EQ(DitherSample(0, 0, -1.0), 8388606);         // 8388606.5 likewise

    std::mt19937 rng(9);
    for (int32_t bits : {8, 16}) {
        for (uint16_t level : {1, 2, 3}) {
            DitherInit(bits, level);
            const int64_t step = int64_t(1) << (32 - bits);
            for (int i = 0; i < 20000; ++i) {
                const double x = (double(int32_t(rng() % 65535) - 32767)) * 65536;
                const int64_t y = DitherSample(level, 0, x);
                ASSERT_EQ(y % step, 0) << bits << " bits, level " << level;
                ASSERT_LE(std::abs(double(y) - x), 100.0 * double(step)) << bits << " bits, level " << level;
            }
        }
    }
}

TEST_F(Dither, DitheredLevelsHaveNoMeanErrorAtEightBits) {
    for (uint16_t level : {1, 2, 3}) {
        DitherInit(8, level);
        double sum = 0;
        const int n = 1 << 18;
        for (int i = 0; i < n; ++i) {
            const double x = std::round(12000 * std::sin(i * 0.0173) + 7000 * std::sin(i * 0.31)) * 65536;
            sum += (double(DitherSample(level, 0, x)) - x) / double(1 << 24);
        }
        EXPECT_LT(std::abs(sum / n), 0.02) << "level " << level << ": mean error in 8-bit steps";
    }
}

TEST_F(Dither, TriangularNoiseIsTriangularAndNeverWraps) {
    // Two numbers of up to 2^31 each: the sum spans +-2^32 with density falling linearly to both ends, and a
    // quarter of the draws beyond +-2^31 (a 32-bit sum would fold those back).
    const int n = 1 << 20, bins = 16;
    std::vector<int> histogram(bins, 0);
    int beyond = 0;
    for (int i = 0; i < n; ++i) {
        const double t = TriangularNoise(1.0f);
        ASSERT_LT(std::abs(t), 4294967296.0);
        if (std::abs(t) > 2147483648.0) ++beyond;
        ++histogram[size_t((t + 4294967296.0) / 8589934592.0 * bins)];
    }
    EXPECT_NEAR(double(beyond) / n, 0.25, 0.01);
    for (int b = 0; b < bins; ++b) {
        const double centre = std::abs((b + 0.5) / bins * 2 - 1); // 0 in the middle, 1 at the ends
        const double expected = double(n) * 2.0 / bins * (1 - centre);
        EXPECT_NEAR(histogram[size_t(b)], expected, 0.05 * n / bins + 0.05 * expected) << "bin " << b;
    }
    const double r = RectangularNoise(0.5f);
    EXPECT_LE(std::abs(r), 1073741824.0);
}

} // namespace
} // namespace velmor::convert
