/*
 * Tests the text side of the level dialogs: reading decimal numbers, writing them in fixed
 * notation, and converting between percent and decibel texts. Parsing returns an empty optional on
 * rejection, and the conversions return empty on unreadable input.
 */
#include "LevelTexts.h"
#include "NumberText.h"

#include <gtest/gtest.h>

using namespace velmor::filters;

namespace {

TEST(NumberText, ReadsDecimalNumbersAfterLeadingBlanksOnly) {
    struct Case {
        const char* text;
        long double value;
    };
    // Leading blanks, a sign, a missing integer or fraction part, an exponent and leading zeros
    // are all accepted.
    for (const Case c :
         {Case{"100.00", 100}, Case{" -6.00", -6}, Case{"  \t5", 5}, Case{"-0.5", -0.5}, Case{"+1.25", 1.25},
          Case{".5", 0.5}, Case{"5.", 5}, Case{"1e2", 100}, Case{"007", 7}, Case{"-96", -96}}) {
        const auto value = parseDecimal(c.text);
        ASSERT_TRUE(value) << '"' << c.text << '"';
        EXPECT_EQ(*value, c.value) << '"' << c.text << '"';
    }
    // Trailing characters are refused, even a single space, and so are infinities, NaN, hex,
    // doubled signs and an exponent too large to hold.
    for (const char* bad : {"", "   ", "abc", "1,5", "1.5 ", "1.5x", "inf", "-inf", "nan", "NaN", "0x10", "+-1", "--1",
                            "- 1", "1e999999", "e5", ".", "-", "1 000"})
        EXPECT_FALSE(parseDecimal(bad)) << '"' << bad << '"';
}

TEST(NumberText, WritesLikePrintfFixedWithoutTheLocale) {
    struct Case {
        long double value;
        int decimals, width;
        const char* text;
    };
    // The width is a minimum padded with spaces on the left, so 5 becomes " 5.00" and 631000000
    // keeps all twelve characters.
    for (const Case c : {Case{5, 2, 5, " 5.00"}, Case{50.118723362727L, 2, 5, "50.12"}, Case{-6.0206L, 2, 5, "-6.02"},
                         Case{-90.309L, 2, 5, "-90.31"}, Case{100, 2, 5, "100.00"}, Case{0.5, 4, 5, "0.5000"},
                         Case{0, 2, 5, " 0.00"}, Case{631000000, 2, 5, "631000000.00"}})
        EXPECT_EQ(fixedText(c.value, c.decimals, c.width), c.text);
}

TEST(LevelTexts, PercentAndDecibelsConvertAsTheDialogsShowThem) {
    // Percent is 100 x 10^(dB / 20), so -20 dB gives 10.00 and -40 dB gives 1.00 padded to "
    // 1.00".
    EXPECT_EQ(percentTextFromDbText("-6.00"), "50.12");
    EXPECT_EQ(percentTextFromDbText("0.00"), "100.00");
    EXPECT_EQ(percentTextFromDbText("-20"), "10.00");
    EXPECT_EQ(percentTextFromDbText("-40"), " 1.00");
    // A zero percent gives a floor that depends on the sample size: -90.31 matches 20
    // log10(1/32767) and -42.08 matches 20 log10(1/127).
    EXPECT_EQ(dbTextFromPercentText("0", 16), "-90.31"); // the floor of 16-bit full scale
    EXPECT_EQ(dbTextFromPercentText("0.00", 8), "-42.08");
    EXPECT_EQ(dbTextFromPercentText("50.00", 16), "-6.02");
    EXPECT_EQ(dbTextFromPercentText("50", 8), "-6.02");
    EXPECT_EQ(dbTextFromPercentText("100.00", 16), " 0.00");
    // Levels above 100 percent give positive decibels: 20 log10(1.5) = 3.52.
    EXPECT_EQ(dbTextFromPercentText("150.00", 16), " 3.52");
    EXPECT_FALSE(percentTextFromDbText("abc"));
    EXPECT_FALSE(dbTextFromPercentText("", 16));
    EXPECT_NEAR(double(percentFromDb(-6)), 50.1187, 1e-4);
    EXPECT_NEAR(double(dbFromPercent(50, 16)), -6.0206, 1e-4);
}

TEST(LevelTexts, EmphasisShowsTheFractionWithFourDecimals) {
    // The argument is a fraction of 10000 unless a second argument sets the whole, so 3 of 10
    // gives 0.3000.
    EXPECT_EQ(emphasisLevelText(5000), "0.5000");
    EXPECT_EQ(emphasisLevelText(0), "0.0000");
    EXPECT_EQ(emphasisLevelText(10000), "1.0000");
    EXPECT_EQ(emphasisLevelText(1), "0.0001");
    EXPECT_EQ(emphasisLevelText(3, 10), "0.3000");
}

} // namespace
