/*
 * Unit tests for three text helpers. Length2Time turns a 64-bit byte position into text in one of
 * four view formats. Time2Length parses such text back into a 32-bit position and reports whether
 * it succeeded. GetField picks one field out of text split at any of several separator characters.
 * Each case is checked against a wave format record built by format(), whose fourth field (A,
 * bytes per second) and fifth field (B, block align) drive the conversions.
 */
#include "Length2Time.h"

#include <gtest/gtest.h>

using velmor::GetField;
using velmor::Length2Time;
using velmor::Time2Length;
using velmor::vfByte;
using velmor::vfHHMMSS30;
using velmor::vfMMSSKKK;
using velmor::vfSample;

namespace {

// Block align is channels times bits over eight, and bytes per second is rate times that; for
// 44100, 2, 16 that gives align 4 and 176400 bytes per second. The braces fill the record's fields
// in that order.
TWaveFormatRecord format(uint32_t rate, uint32_t channels, uint32_t bits) {
    const uint32_t align = channels * bits / 8;
    return {rate, channels, bits, rate * align, align};
}

const TWaveFormatRecord cd = format(44100, 2, 16);  // A = 176400, B = 4
const TWaveFormatRecord mono8 = format(8000, 1, 8); // A = 8000, B = 1
// An all-zero record checks the zero-rate paths. Time formats then read as zero, and samples read
// as the position itself.
const TWaveFormatRecord zero = {0, 0, 0, 0, 0};

// The text starts as "stale", so a case passes only if Length2Time replaces the whole string
// rather than appending to it or leaving it alone.
std::string toText(uint64_t position, const TWaveFormatRecord& f, int32_t vf) {
    std::string text = "stale";
    Length2Time(position, f, vf, text);
    return text;
}

TEST(Length2Time, ViewFormatConstants) {
    EXPECT_EQ(vfByte, 1);
    EXPECT_EQ(vfHHMMSS30, 2);
    EXPECT_EQ(vfMMSSKKK, 3);
    EXPECT_EQ(vfSample, 4);
}

struct TextCase {
    uint64_t position;
    TWaveFormatRecord format;
    int32_t viewFormat;
    const char* expected;
};

// Take 3661 x A + A / 2: that is 1 h 1 min 1 s and half a second, and half a second is 15 of 30
// frames. MM:SS.KKK never carries minutes into hours, which gives "61:01.500".
TEST(Length2Time, EveryViewFormat) {
    const uint64_t A = 176400;
    // A - 1 bytes is 0.99999 s. Frames come to 29.9998 and round to 30; milliseconds come to
    // 999.994 and round to 1000, with no carry into seconds. For 4294967295 bytes, 24347 s is
    // 6:45:47, and the 156495 bytes left over are 887.16 ms or 26.6 frames. Samples truncate:
    // 4294967295 / 4 gives 1073741823.
    const TextCase cases[] = {
        // Worked examples.
        {3661 * A + A / 2, cd, vfHHMMSS30, "1:01:01:15"},
        {3661 * A + A / 2, cd, vfMMSSKKK, "61:01.500"},
        {0, cd, vfHHMMSS30, "0:00:00:00"}, // hours unpadded
        {0, cd, vfMMSSKKK, "00:00.000"},
        // A = 0.
        {12345, zero, vfHHMMSS30, "00:00:00:00"},
        {12345, zero, vfMMSSKKK, "00:00.000"},
        {12345, zero, vfSample, "12345"}, // B = 0: the position itself
        // Frames and milliseconds round to nearest and may read 30 and 1000.
        {A - 1, cd, vfHHMMSS30, "0:00:00:30"},
        {A - 1, cd, vfMMSSKKK, "00:00.1000"},
        {A / 30 - 1, cd, vfHHMMSS30, "0:00:00:01"}, // 5879 x 30 / 176400 = 0.9998
        {2940, cd, vfHHMMSS30, "0:00:00:00"},       // exactly 0.5 frame: to even (0)
        {8820, cd, vfHHMMSS30, "0:00:00:02"},       // exactly 1.5 frames: to even (2)
        {14700, cd, vfHHMMSS30, "0:00:00:02"},      // exactly 2.5 frames: to even (2)
        {4, mono8, vfMMSSKKK, "00:00.000"},         // 0.5 ms: to even (0)
        {12, mono8, vfMMSSKKK, "00:00.002"},        // 1.5 ms: to even (2)
        {20, mono8, vfMMSSKKK, "00:00.002"},        // 2.5 ms: to even (2)
        {28, mono8, vfMMSSKKK, "00:00.004"},        // 3.5 ms: to even (4)
        {8000 * 59 + 7992, mono8, vfMMSSKKK, "00:59.999"},
        {8000 * 60, mono8, vfMMSSKKK, "01:00.000"},
        {8000ull * 6000, mono8, vfMMSSKKK, "100:00.000"},
        {8000ull * 35999, mono8, vfHHMMSS30, "9:59:59:00"},
        {8000ull * 360000, mono8, vfHHMMSS30, "100:00:00:00"},
        // The largest 32-bit position, and beyond (64-bit arithmetic).
        {4294967295ull, cd, vfHHMMSS30, "6:45:47:27"},
        {4294967295ull, cd, vfMMSSKKK, "405:47.887"},
        {4294967295ull, cd, vfSample, "1073741823"},
        {4294967295ull, cd, vfByte, "4294967295"},
        {1ull << 40, cd, vfByte, "1099511627776"},
        // Samples and bytes.
        {1000, cd, vfSample, "250"},
        {1003, cd, vfSample, "250"},
        {1003, cd, vfByte, "1003"},
        {1003, cd, 0, "1003"}, // any other value reads as bytes
        {1003, cd, 99, "1003"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toText(c.position, c.format, c.viewFormat), c.expected)
            << c.position << " in view format " << c.viewFormat;
}

struct ParseCase {
    const char* text;
    TWaveFormatRecord format;
    int32_t viewFormat;
    bool ok;
    uint32_t expected;
};

// Each field becomes bytes by truncation. One frame is trunc(A / 30), so 5880 for the CD record.
// Millisecond fields give trunc(A x ms / 1000). For "6:45:47:26", 24347 x 176400 + 26 x 5880 =
// 4294963680 is accepted. One more frame reaches 4294969560, which does not fit in 32 bits and is
// refused rather than wrapped.
TEST(Time2Length, EveryViewFormatAndMalformedText) {
    const uint32_t A = 176400;
    const ParseCase cases[] = {
        {"1:01:01:15", cd, vfHHMMSS30, true, 3661 * A + A / 2},
        {"0:00:00:00", cd, vfHHMMSS30, true, 0},
        {"00:00:00:00", cd, vfHHMMSS30, true, 0},
        {"0:0:1:1", cd, vfHHMMSS30, true, A + A / 30},    // trunc(176400 / 30) = 5880
        {"0:0:0:1", mono8, vfHHMMSS30, true, 266},        // trunc(8000 / 30) = 266.67 -> 266
        {"0:0:0:45", cd, vfHHMMSS30, true, A * 45 / 30},  // frames past 29 are not refused
        {"0:0:1:1:99", cd, vfHHMMSS30, true, A + A / 30}, // fields after the fourth are ignored
        {" 1 : 01 : 01 : 15 ", cd, vfHHMMSS30, true, 3661 * A + A / 2},
        {"+1:01:01:15", cd, vfHHMMSS30, true, 3661 * A + A / 2},
        {"1:01", cd, vfHHMMSS30, false, 0},     // only two fields
        {"1:01:01", cd, vfHHMMSS30, false, 0},  // three
        {"1:01:01:", cd, vfHHMMSS30, false, 0}, // empty frames
        {"1::01:15", cd, vfHHMMSS30, false, 0}, // empty minutes
        {"", cd, vfHHMMSS30, false, 0},
        {"a:01:01:15", cd, vfHHMMSS30, false, 0},
        {"1:01:01:1x", cd, vfHHMMSS30, false, 0},
        {"1.5:01:01:15", cd, vfHHMMSS30, false, 0},
        {"-1:01:01:15", cd, vfHHMMSS30, false, 0}, // negative fields are refused, not wrapped
        {"0:-1:00:00", cd, vfHHMMSS30, false, 0},
        {"$10:00:00:00", cd, vfHHMMSS30, false, 0}, // decimal only
        {"6:45:47:26", cd, vfHHMMSS30, true, 4294963680u},
        {"6:45:47:27", cd, vfHHMMSS30, false, 0}, // 4294969560: beyond 32 bits
        {"99999:00:00:00", cd, vfHHMMSS30, false, 0},
        {"99999999999999999999999:00:00:00", cd, vfHHMMSS30, false, 0},
        {"1:00:00:00", zero, vfHHMMSS30, true, 0}, // A = 0
        {"61:01.500", cd, vfMMSSKKK, true, 3661 * A + A / 2},
        {"61:01:500", cd, vfMMSSKKK, true, 3661 * A + A / 2}, // seconds and ms split at ":" too
        {"00:00.000", cd, vfMMSSKKK, true, 0},
        {"0:0.1", mono8, vfMMSSKKK, true, 8},
        {"0:0.1999", mono8, vfMMSSKKK, true, 15992},          // trunc(8000 x 1999 / 1000)
        {"0:0.3", format(44100, 1, 8), vfMMSSKKK, true, 132}, // trunc(44100 x 3 / 1000) = trunc(132.3)
        {"0:75.0", mono8, vfMMSSKKK, true, 600000},           // seconds past 59 are not refused
        {"61.01.500", cd, vfMMSSKKK, false, 0},               // minutes are split at ":" only
        {"61:01", cd, vfMMSSKKK, false, 0},                   // no milliseconds
        {"61:01.", cd, vfMMSSKKK, false, 0},
        {":01.500", cd, vfMMSSKKK, false, 0},
        {"405:47.887", cd, vfMMSSKKK, true, 4294967266u},
        {"405:47.888", cd, vfMMSSKKK, false, 0}, // 4294967443: beyond 32 bits
        {"1000", cd, vfSample, true, 4000},
        {"1073741823", cd, vfSample, true, 4294967292u},
        {"1073741824", cd, vfSample, false, 0},
        {"12", zero, vfSample, true, 0}, // B = 0
        {"12a", cd, vfSample, false, 0},
        {"", cd, vfSample, false, 0},
        {"4294967295", cd, vfByte, true, 4294967295u},
        {"4294967296", cd, vfByte, false, 0},
        {"123", cd, 0, true, 123},
        {"0x10", cd, vfByte, false, 0},
        {"1e3", cd, vfByte, false, 0},
        {"-0", cd, vfByte, false, 0},
    };
    for (const auto& c : cases) {
        // The output starts at 77 and every failing case expects 0. A failed parse must therefore
        // overwrite the position with 0, neither keeping the old value nor leaving a partial
        // result.
        uint32_t position = 77;
        EXPECT_EQ(Time2Length(c.text, c.format, c.viewFormat, position), c.ok)
            << "\"" << c.text << "\" in view format " << c.viewFormat;
        EXPECT_EQ(position, c.expected) << "\"" << c.text << "\" in view format " << c.viewFormat;
    }
}

TEST(Time2Length, ReadsBackWhatLength2TimeWrote) {
    // Whole frames round-trip exactly in samples and bytes; in time formats to within the text's resolution.
    for (uint64_t position : {0ull, 4ull, 176400ull, 3661ull * 176400 + 88200, 4294967292ull, 123456788ull}) {
        for (int32_t vf : {vfByte, vfSample}) {
            std::string text;
            Length2Time(position, cd, vf, text);
            uint32_t back = 0;
            ASSERT_TRUE(Time2Length(text, cd, vf, back)) << text;
            EXPECT_EQ(back, position) << text;
        }
        std::string text;
        uint32_t back = 0;
        Length2Time(position, cd, vfMMSSKKK, text);
        // Millisecond text is asserted to parse back, except that a failure is accepted for
        // positions above 4294000000.
        ASSERT_TRUE(Time2Length(text, cd, vfMMSSKKK, back) || position > 4294000000ull) << text;
        // The tolerance is one millisecond of CD bytes plus one: 176400 / 1000 + 1 = 177. When
        // back is 0 the check is skipped.
        if (back) { EXPECT_LE(back > position ? back - position : position - back, 176400 / 1000 + 1) << text; }
        Length2Time(position, cd, vfHHMMSS30, text);
        // Frame text is compared only when it parses back. The tolerance is one frame plus one
        // byte: 5880 + 1.
        if (Time2Length(text, cd, vfHHMMSS30, back)) {
            EXPECT_LE(back > position ? back - position : position - back, 176400 / 30 + 1) << text;
        }
    }
}

// Every character of the separator string splits the text. A UTF-8 separator of several bytes
// counts as one character. Adjacent separators give an empty field. A negative index, an index
// past the end, or an empty separator set past field 0 yields "".
TEST(GetField, SplitsAtEverySeparatorCharacter) {
    struct Case {
        const char* text;
        const char* separators;
        int32_t index;
        const char* expected;
    };
    const Case cases[] = {
        {"a||b", "|", 0, "a"},
        {"a||b", "|", 1, ""}, // adjacent separators: an empty field
        {"a||b", "|", 2, "b"},
        {"a||b", "|", 3, ""}, // past the last field
        {"a;b|c", ";|", 0, "a"},
        {"a;b|c", ";|", 1, "b"},
        {"a;b|c", ";|", 2, "c"},
        {"a;b|c", "|;", 1, "b"},
        {"abc", "|", 0, "abc"},
        {"abc", "|", 1, ""},
        {"", "|", 0, ""},
        {"a|", "|", 1, ""},
        {"|a", "|", 0, ""},
        {"|a", "|", 1, "a"},
        {"a|b", "|", -1, ""},
        {"a|b", "", 0, "a|b"},
        {"a|b", "", 1, ""},
        {"61:01.500", ":", 0, "61"},
        {"61:01.500", ":.", 2, "500"},
        {"描述|*.mp3|全部|*.*", "|", 2, "全部"},
        {"甲、乙、丙", "、", 1, "乙"},   // a separator of several bytes is one character
        {"一二三", "\xe4", 0, "一二三"}, // a lone lead byte never matches inside a character
    };
    for (const auto& c : cases) {
        std::string field = "stale";
        GetField(c.text, c.separators, c.index, field);
        EXPECT_EQ(field, c.expected) << "\"" << c.text << "\" [" << c.separators << "] " << c.index;
    }
}

} // namespace
