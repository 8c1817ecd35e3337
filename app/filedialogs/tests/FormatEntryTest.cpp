/*
 * Checks checkedFormat, which works out the byte rate and block align in wide integers and refuses
 * rates that overflow, that are too high, or that are not positive.
 */
#include "FormatEntry.h"

#include <gtest/gtest.h>

using namespace velmor;

TEST(FormatEntry, TheByteRateIsWorkedOutWideAndAFormatThatCannotBeIsRefused) {
    const auto cd = checkedFormat(44100, 2, 16);
    ASSERT_TRUE(cd);
    EXPECT_EQ(cd->AvgBytesPerSec, 176400u);
    EXPECT_EQ(cd->BlockAlign, 4u);
    // 2^30 Hz stereo 16-bit is 2^32 bytes a second: in 32 bits it would read as 0.
    EXPECT_FALSE(checkedFormat(int64_t(1) << 30, 2, 16));
    // 2^40 Hz is refused even at the smallest sample size.
    EXPECT_FALSE(checkedFormat(int64_t(1) << 40, 1, 8));
    EXPECT_FALSE(checkedFormat(kMaxWaveSamplesPerSec + 1, 1, 8)) << "beyond what a document may have";
    EXPECT_TRUE(checkedFormat(kMaxWaveSamplesPerSec, 2, 16));
    // A zero or negative rate is refused.
    EXPECT_FALSE(checkedFormat(0, 1, 8));
    EXPECT_FALSE(checkedFormat(-5, 1, 8));
}
