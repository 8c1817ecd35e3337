/*
 * Checks the RIFF INFO tag table and the genre-name lookup. The table is read through the parallel
 * arrays IDs, Names and Descriptions, indexed from 1 to kRiffInfoCount with index 0 left empty.
 * The tests pin the table's shape, selected rows, and the rows that the codec tag mapping relies
 * on. GetGenreName writes its result into a string supplied by the caller, and the genre test
 * covers indexes both inside and outside GenreNames.
 */
#include "RiffInfoTable.h"

#include <gtest/gtest.h>

#include <set>

using velmor::GenreNames;
using velmor::GetGenreName;
using velmor::kRiffInfoCount;
using velmor::RIFFInfoDetail;

namespace {

TEST(RiffInfoTable, TwentyThreeRowsOfFourLetterIdentifiers) {
    EXPECT_EQ(kRiffInfoCount, 23);
    std::set<std::string_view> ids;
    // Row 0 is an empty placeholder, so real rows start at 1 and the loop runs through 23
    // inclusive.
    EXPECT_TRUE(RIFFInfoDetail.IDs[0].empty());
    for (int i = 1; i <= kRiffInfoCount; ++i) {
        const auto id = RIFFInfoDetail.IDs[i];
        ASSERT_EQ(id.size(), 4u) << i;
        EXPECT_EQ(id[0], 'I') << i;
        for (char c : id) EXPECT_TRUE(c >= 'A' && c <= 'Z') << id;
        EXPECT_FALSE(RIFFInfoDetail.Names[i].empty()) << id;
        EXPECT_FALSE(RIFFInfoDetail.Descriptions[i].empty()) << id;
        ids.insert(id);
    }
    // Twenty-three distinct entries in the set show that no identifier repeats.
    EXPECT_EQ(ids.size(), 23u);
    EXPECT_EQ(ids.count("IBSU"), 0u); // tags outside the table have no list
    EXPECT_EQ(ids.count("ITRK"), 0u);
}

TEST(RiffInfoTable, RowsAsTheTableGivesThem) {
    struct Row {
        int index;
        const char* id;
        const char* name;
        const char* description;
    };
    const Row rows[] = {
        {1, "IART", "艺术家", "该文件原始主题的作者列表"},
        {2, "IPRD", "产品", "该文件面向的产品名称"},
        {3, "ISBJ", "主题", "描述文件内容"},
        {4, "ISRC", "来源", "确定提供文件原始主题的个人或组织的名字"},
        {6, "ICOP", "版权", "文件版权信息，若有多个版权所有者，使用分号分隔"},
        {7, "ICRD", "创建日期", "文件主题创建时间，年月日格式并补零，如1999-06-18"},
        {8, "ISFT", "软件", "创建该文件所使用的软件，比如Velmor"},
        {9, "ICMT", "备注", "有关文件或文件主题的注释"},
        {11, "IGNR", "风格", "描述原始作品"},
        {15, "ISRF", "源对象格式", "被数字化的原始物质形式，比如风"},
        {23, "ISHP", "清晰度", "数字化设备生成文件时需要的清晰度设置（图片）"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(RIFFInfoDetail.IDs[r.index], r.id);
        EXPECT_EQ(RIFFInfoDetail.Names[r.index], r.name);
        EXPECT_EQ(RIFFInfoDetail.Descriptions[r.index], r.description);
    }
    // Row 8 (ISFT) ends in the program's own name.
    const auto isft = RIFFInfoDetail.Descriptions[8];
    // Only the last six bytes are compared: the text before them uses multi-byte characters, while
    // the trailing name is six single-byte letters.
    EXPECT_EQ(isft.substr(isft.size() - 6), "Velmor");
    // The codec plug-ins' tag mapping addresses these rows.
    const char* mapped[] = {"IART", "IPRD", "ISBJ", "ISRC", "ICRD", "ICMT", "IGNR"};
    // rowsOf[k] is the row expected for mapped[k]; both arrays must keep the length 7 that the
    // loop bound assumes.
    const int rowsOf[] = {1, 2, 3, 4, 7, 9, 11};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(RIFFInfoDetail.IDs[rowsOf[k]], mapped[k]);
}

TEST(GenreNames, LookupAndSpellings) {
    struct Case {
        int32_t index;
        const char* expected;
    };
    const Case cases[] = {
        {0, "Blues"},
        {1, "Classic Rock"},
        {14, "R&B"},
        {29, "Jazz+Funk"},
        {62, "Pop/Funk"},
        {67, "Psychadelic"},
        {78, "Rock & Roll"},
        {85, "Bebob"},
        {92, "Progessive Rock"},
        {93, "Psychedelic Rock"},
        {123, "A capella"},
        {124, "Euro-House"},
        {125, "Dance Hall"},
        {126, "Unknown"},
        {255, "Unknown"},
        {-1, "Unknown"},
        {INT32_MIN, "Unknown"},
        {INT32_MAX, "Unknown"},
    };
    // Valid indexes are 0 to 125, so 126, 255, -1 and both 32-bit limits all fall outside that
    // range and give Unknown.
    for (const auto& c : cases) {
        // Starting from a non-empty value shows that the lookup overwrites the string on both a
        // hit and a miss.
        std::string name = "stale";
        GetGenreName(c.index, name);
        EXPECT_EQ(name, c.expected) << c.index;
    }
    // 126 names, all distinct, match the valid index range 0 to 125.
    EXPECT_EQ(GenreNames.size(), 126u);
    std::set<std::string_view> unique(GenreNames.begin(), GenreNames.end());
    EXPECT_EQ(unique.size(), 126u);
}

} // namespace
