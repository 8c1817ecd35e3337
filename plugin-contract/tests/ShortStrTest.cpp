#include "VelmorPlugInCommon.h"

#include <gtest/gtest.h>

namespace {

bool validUtf8(std::string_view s) { return shortstr::isWellFormed(s); }

struct CutCase {
    const char* text;
    const char* kept;
};

TEST(ShortStr, CutsToWholeCharactersWithinTheCodePageWidth) {
    const CutCase cases[] = {
        {"A caption of forty characters, cut to 30", "A caption of forty characters,"},
        {"格式转换...", "格式转换..."},                                                 // 4*2 + 3 = 11
        {"一二三四五六七八九十一二三四五六七八九十", "一二三四五六七八九十一二三四五"}, // 15 of 20 kept
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABC中", "ABCDEFGHIJKLMNOPQRSTUVWXYZABC"}, // 29 + 2 > 30: no half character
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZAB中", "ABCDEFGHIJKLMNOPQRSTUVWXYZAB中"},
        {"😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀", "😀😀😀😀😀😀😀😀😀😀😀"}, // 4-byte characters stop at 45 bytes
        {"ab\xff"
         "cd",
         "ab"}, // malformed text is not passed on
        {"", ""},
    };
    for (const auto& c : cases) {
        ShortStr<30> s{};
        s = c.text;
        EXPECT_EQ(s.view(), c.kept) << c.text;
        EXPECT_TRUE(validUtf8(s.view())) << c.text;
        EXPECT_LE(s.Length, ShortStr<30>::kCapacity);
    }
}

struct Utf8Case {
    std::string_view bytes;
    size_t length; // of the first sequence; 0: not well-formed
};

// The edges of RFC 3629's table of well-formed sequences, and one step past each.
TEST(ShortStr, OnlyWellFormedUtf8SequencesAreAccepted) {
    const Utf8Case cases[] = {
        {std::string_view("\0", 1), 1},
        {"\x7F", 1},
        {"\x80", 0}, // a lone continuation byte
        {"\xBF", 0},
        {"\xC0\x80", 0}, // overlong NUL
        {"\xC1\xBF", 0}, // overlong U+007F
        {"\xC2\x80", 2},
        {"\xDF\xBF", 2},
        {"\xC2\x7F", 0},
        {"\xC2\xC0", 0},
        {"\xE0\x80\x80", 0}, // overlong U+0000
        {"\xE0\x9F\xBF", 0}, // overlong U+07FF
        {"\xE0\xA0\x80", 3}, // U+0800
        {"\xE1\x80\x80", 3},
        {"\xEC\xBF\xBF", 3},
        {"\xED\x80\x80", 3}, // U+D000
        {"\xED\x9F\xBF", 3}, // U+D7FF
        {"\xED\xA0\x80", 0}, // U+D800, the first surrogate
        {"\xED\xBF\xBF", 0}, // U+DFFF, the last
        {"\xEE\x80\x80", 3}, // U+E000
        {"\xEF\xBF\xBF", 3}, // U+FFFF
        {"\xE4\xB8", 0},     // cut short
        {"\xE4\xB8\x41", 0},
        {"\xF0\x80\x80\x80", 0}, // overlong
        {"\xF0\x8F\xBF\xBF", 0}, // overlong U+FFFF
        {"\xF0\x90\x80\x80", 4}, // U+10000
        {"\xF3\xBF\xBF\xBF", 4},
        {"\xF4\x8F\xBF\xBF", 4}, // U+10FFFF
        {"\xF4\x90\x80\x80", 0}, // U+110000
        {"\xF5\x80\x80\x80", 0},
        {"\xF7\xBF\xBF\xBF", 0},
        {"\xF8\x88\x80\x80\x80", 0}, // five- and six-byte forms
        {"\xFC\x84\x80\x80\x80\x80", 0},
        {"\xFE", 0},
        {"\xFF", 0},
        {"\xF0\x9F\x98", 0},
        {"\xF0\x9F\x98\x80", 4},
    };
    for (const Utf8Case& c : cases) {
        std::string hex;
        for (unsigned char b : c.bytes) hex += " " + std::to_string(b);
        SCOPED_TRACE(hex);
        EXPECT_EQ(shortstr::sequenceLength(c.bytes, 0), c.length);
        EXPECT_EQ(shortstr::isWellFormed(c.bytes), c.length == c.bytes.size());
        EXPECT_EQ(shortstr::isWellFormed(std::string("ab") + std::string(c.bytes) + "c"), c.length == c.bytes.size());
    }
    // The undo caption that once got through: a surrogate is cut off like any other malformed text.
    ShortStr<30> caption{};
    caption = "撤销\xED\xA0\x80";
    EXPECT_EQ(caption.view(), "撤销");
}

TEST(ShortStr, CapacityIsOneAndAHalfTimesTheWidth) {
    ShortStr<14> glyph{};
    glyph = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    EXPECT_EQ(glyph.view(), "ABCDEFGHIJKLMN");
    ShortStr<60> hint{};
    hint = std::string(70, 'x');
    EXPECT_EQ(hint.view().size(), 60u);
}

} // namespace
