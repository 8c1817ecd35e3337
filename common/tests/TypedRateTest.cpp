/*
 * Tests parseTypedRate, which yields a value only for a signed whole number that fits in 32 bits,
 * with blanks allowed around it.
 */
#include "TypedRate.h"

#include <gtest/gtest.h>

using velmor::parseTypedRate;

TEST(TypedRate, RatesAreSignedWholeNumbersWithin32BitsBetweenBlanks) {
    EXPECT_EQ(parseTypedRate(" 44100 "), 44100);
    EXPECT_EQ(parseTypedRate("\t11025\n"), 11025);
    EXPECT_EQ(parseTypedRate("-5"), -5);
    EXPECT_EQ(parseTypedRate("+8000"), 8000);
    EXPECT_EQ(parseTypedRate("2147483647"), 2147483647);
    // 2147483648 and -2147483649 are one past the int32_t limits.
    for (const char* bad : {"", "  ", "abc", "1.5", "44100Hz", "44100x", "0x10", "2147483648", "-2147483649", "1 000",
                            "+", "+-5", "++5", "- 5"})
        EXPECT_FALSE(parseTypedRate(bad)) << bad;
}
