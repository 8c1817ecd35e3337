/*
 * Checks ExpandFile on files in a fresh test folder: growing pads with zero bytes, shrinking cuts
 * the tail, the same size and size 0 succeed, and a negative size, a missing file, a folder and a
 * final symbolic link are refused with nothing changed or created.
 */
#include "ExpandFile.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

using velmor::ExpandFile;

namespace fs = std::filesystem;

namespace {

using velmor::test::readFile;

TEST(ExpandFile, GrowsWithZerosOrTruncates) {
    const velmor::test::TestFolder folder("expand");
    const fs::path& dir = folder.path();
    const fs::path f = dir / "data.tmp";
    velmor::test::writeFile(f, "abcdef");

    ASSERT_TRUE(ExpandFile(f.string(), 10));
    // Four zero bytes follow "abcdef" to reach the 10 bytes asked for.
    EXPECT_EQ(readFile(f), std::string("abcdef\0\0\0\0", 10));
    ASSERT_TRUE(ExpandFile(f.string(), 3));
    EXPECT_EQ(readFile(f), "abc");
    ASSERT_TRUE(ExpandFile(f.string(), 3)); // same size
    EXPECT_EQ(readFile(f), "abc");
    ASSERT_TRUE(ExpandFile(f.string(), 0));
    EXPECT_EQ(fs::file_size(f), 0u);
    // 5 << 20 is 5242880 bytes, every one read back as zero.
    ASSERT_TRUE(ExpandFile(f.string(), 5 << 20)); // the space is reserved, so keep it small
    EXPECT_EQ(fs::file_size(f), uintmax_t(5) << 20);
    EXPECT_EQ(readFile(f), std::string(5 << 20, '\0'));
    ASSERT_TRUE(ExpandFile(f.string(), 1));

    EXPECT_FALSE(ExpandFile(f.string(), -1));
    // The size is still the 1 byte of the previous call, so the refused call changed nothing.
    EXPECT_EQ(fs::file_size(f), 1u);
    EXPECT_FALSE(ExpandFile((dir / "missing.tmp").string(), 10));
    EXPECT_FALSE(fs::exists(dir / "missing.tmp")); // not created
    EXPECT_FALSE(ExpandFile(dir.string(), 10));    // a folder

    velmor::test::writeFile(dir / "target.tmp", "keep");
    fs::create_symlink(dir / "target.tmp", dir / "link.tmp");
    // The link is refused and the file it names keeps its four bytes.
    EXPECT_FALSE(ExpandFile((dir / "link.tmp").string(), 100)); // a final link is not followed
    EXPECT_EQ(readFile(dir / "target.tmp"), "keep");
}

} // namespace
