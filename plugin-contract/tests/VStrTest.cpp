/*
 * Checks the host string type and text list in the binary form plug-ins see: an empty text is a
 * null pointer, a non-empty one follows an 8-byte header of reference count and byte length,
 * copies share one buffer, and the list answers indexes out of range with empty text.
 */
#include "VelmorPlugInCommon.h"

#include <gtest/gtest.h>

namespace {

TEST(VStr, EmptyTextIsNilAndNeverAllocates) {
    VStr a;
    VStr b("");
    EXPECT_EQ(a.raw(), nullptr);
    EXPECT_EQ(b.raw(), nullptr);
    EXPECT_STREQ(b.c_str(), "");
    EXPECT_EQ(b.length(), 0);
}

TEST(VStr, BinaryFormIsCountedReferenceCountedAndNulTerminated) {
    VStr s("中文");
    const char* p = s.raw();
    ASSERT_NE(p, nullptr);
    int32_t header[2];
    // The two 32-bit words before the text: reference count 1, then byte length 6, for two 3-byte
    // UTF-8 characters.
    std::memcpy(header, p - 8, sizeof header);
    EXPECT_EQ(header[0], 1);
    EXPECT_EQ(header[1], 6);
    EXPECT_EQ(p[6], '\0');
}

TEST(VStr, CopiesShareTheTextAndAssignmentReleasesTheOldOne) {
    VStr a("one");
    {
        VStr b = a;
        EXPECT_EQ(a.raw(), b.raw());
        EXPECT_EQ(a.refCount(), 2);
        b = "two";
        EXPECT_EQ(a.refCount(), 1);
        EXPECT_EQ(b, "two");
        b = a;
        b = b; // self-assignment keeps the text
        EXPECT_EQ(b, "one");
        EXPECT_EQ(a.refCount(), 2);
    }
    EXPECT_EQ(a.refCount(), 1);
    VStr moved = std::move(a);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(moved, "one");
}

TEST(VTextList, AddGetClearAndDispose) {
    VTextList list{};
    for (int i = 0; i < 20; ++i) list.add("line " + std::to_string(i));
    EXPECT_EQ(list.Count, 20);
    EXPECT_EQ(list.first(), "line 0");
    EXPECT_EQ(list.get(19), "line 19");
    // Indexes outside 0..Count-1 give empty text rather than failing.
    EXPECT_EQ(list.get(20), "");
    EXPECT_EQ(list.get(-1), "");
    list.clear();
    EXPECT_EQ(list.Count, 0);
    list.add("");
    EXPECT_EQ(list.Count, 1);
    list.dispose();
    EXPECT_EQ(list.Items, nullptr);
}

} // namespace
