// Recording files open in one call that never follows a link: a new name is created exclusively, a reserved file is
// opened only as the regular file it is.

#include "PlNewFile.h"

#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Each name is set up to hold a different kind of entry, and plCreateNewFile must refuse all of
// them except the free name; a link counts as taken even when its target is missing.
TEST(PlNewFile, CreatesOnlyWhereNothingHasTheName) {
    velmor::test::TestFolder folder("newfile");
    velmor::test::writeFile(folder / "file", "old");
    fs::create_symlink(folder / "nowhere", folder / "dangling");
    fs::create_symlink(folder / "file", folder / "link");
    fs::create_directory(folder / "dir");
    struct Case {
        const char* name;
        PlCreateResult result;
    };
    // "missing/new" has no parent folder, so it gives Failed rather than Exists; only "new" is
    // Created, and the write to it is checked at the end.
    for (const Case& c : {Case{"file", PlCreateResult::Exists}, Case{"dangling", PlCreateResult::Exists},
                          Case{"link", PlCreateResult::Exists}, Case{"dir", PlCreateResult::Exists},
                          Case{"missing/new", PlCreateResult::Failed}, Case{"new", PlCreateResult::Created}}) {
        PlFile f;
        EXPECT_EQ(plCreateNewFile(folder.str(c.name), f), c.result) << c.name;
        EXPECT_EQ(f.isOpen(), c.result == PlCreateResult::Created) << c.name;
        if (f.isOpen()) { EXPECT_TRUE(f.writeAt(0, "new", 3)); }
    }
    EXPECT_EQ(velmor::test::readFile(folder / "file"), "old");
    // If creating over "dangling" had followed the link, its target "nowhere" would now exist.
    EXPECT_FALSE(fs::exists(folder / "nowhere")) << "a dangling link was followed";
    EXPECT_EQ(velmor::test::readFile(folder / "new"), "new");
}

TEST(PlNewFile, OpensAReservedFileOnlyAsItself) {
    velmor::test::TestFolder folder("ownfile");
    velmor::test::writeFile(folder / "file", "mine");
    fs::create_symlink(folder / "file", folder / "link");
    fs::create_directory(folder / "dir");
    // A link to the regular file, a folder and a missing name are all refused and leave f closed;
    // only the plain file opens, and its size 4 is that of "mine".
    for (const char* name : {"link", "dir", "missing"}) {
        PlFile f;
        EXPECT_FALSE(plOpenOwnFile(folder.str(name), f)) << name;
        EXPECT_FALSE(f.isOpen());
    }
    PlFile f;
    ASSERT_TRUE(plOpenOwnFile(folder.str("file"), f));
    EXPECT_EQ(f.size(), 4);
}

} // namespace
