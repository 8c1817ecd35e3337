#include "VelmorPlugInCommon.h"

#include <gtest/gtest.h>

namespace {

bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = shortstr::sequenceLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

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

TEST(ShortStr, CapacityIsOneAndAHalfTimesTheWidth) {
    ShortStr<14> glyph{};
    glyph = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    EXPECT_EQ(glyph.view(), "ABCDEFGHIJKLMN");
    ShortStr<60> hint{};
    hint = std::string(70, 'x');
    EXPECT_EQ(hint.view().size(), 60u);
}

} // namespace
