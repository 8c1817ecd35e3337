// Recording files open in one call that never follows a link: a new name is created exclusively, a reserved file is
// opened only as the regular file it is.

#include "NewFile.h"

#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace velmor::platform;
namespace fs = std::filesystem;

namespace {

// createNewFile reports Exists for any entry with the name, whether file, folder, link or dangling
// link. It reports Failed when the parent folder is missing and Created only for a fresh name. The
// file object is open exactly when it reports Created.
TEST(NewFile, CreatesOnlyWhereNothingHasTheName) {
    velmor::test::TestFolder folder("newfile");
    velmor::test::writeFile(folder / "file", "old");
    fs::create_symlink(folder / "nowhere", folder / "dangling");
    fs::create_symlink(folder / "file", folder / "link");
    fs::create_directory(folder / "dir");
    struct Case {
        const char* name;
        CreateResult result;
    };
    for (const Case& c : {Case{"file", CreateResult::Exists}, Case{"dangling", CreateResult::Exists},
                          Case{"link", CreateResult::Exists}, Case{"dir", CreateResult::Exists},
                          Case{"missing/new", CreateResult::Failed}, Case{"new", CreateResult::Created}}) {
        File f;
        EXPECT_EQ(createNewFile(folder.str(c.name), f), c.result) << c.name;
        EXPECT_EQ(f.isOpen(), c.result == CreateResult::Created) << c.name;
        // The write shows the created handle is writable; the later read checks that the bytes
        // landed in "new".
        if (f.isOpen()) { EXPECT_TRUE(f.writeAt(0, "new", 3)); }
    }
    EXPECT_EQ(velmor::test::readFile(folder / "file"), "old");
    // Following the dangling link would have created its target under the name nowhere.
    EXPECT_FALSE(fs::exists(folder / "nowhere")) << "a dangling link was followed";
    EXPECT_EQ(velmor::test::readFile(folder / "new"), "new");
}

// openOwnFile refuses a link, even one to a regular file, as well as a folder and a missing name,
// and leaves the File closed. The real file opens and reports its 4 bytes.
TEST(NewFile, OpensAReservedFileOnlyAsItself) {
    velmor::test::TestFolder folder("ownfile");
    velmor::test::writeFile(folder / "file", "mine");
    fs::create_symlink(folder / "file", folder / "link");
    fs::create_directory(folder / "dir");
    for (const char* name : {"link", "dir", "missing"}) {
        File f;
        EXPECT_FALSE(openOwnFile(folder.str(name), f)) << name;
        EXPECT_FALSE(f.isOpen());
    }
    File f;
    ASSERT_TRUE(openOwnFile(folder.str("file"), f));
    EXPECT_EQ(f.size(), 4);
}

} // namespace
