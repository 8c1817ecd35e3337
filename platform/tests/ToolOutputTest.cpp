/*
 * Tests ToolOutput, which gives a tool a path inside a private folder and then moves what the tool
 * wrote onto a name the caller first reserved with an exclusive create. The first test follows the
 * normal order: reserve the name, write to output.path(), place, then leave scope. The second
 * swaps the reservation for another kind of entry before placing, and requires place to refuse and
 * leave that entry as it is.
 */
#include "ToolOutput.h"
#include "FileOps.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace platform = velmor::platform;

namespace fs = std::filesystem;
using platform::ToolOutput;
using velmor::test::readFile;
using velmor::test::writeFile;

namespace {

// Returns the sorted file names directly inside folder, so the result can be compared with an
// expected list whatever order the directory gives.
std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

TEST(ToolOutput, TheWrittenFileTakesTheReservedNameAndThePrivateFolderGoes) {
    velmor::test::TestFolder folder("tool-output");
    const std::string reserved = folder.str("QZ_ABCDE.TMP");
    ASSERT_EQ(platform::createFileExclusive(reserved), platform::CreateResult::Created);
    {
        ToolOutput output(reserved);
        ASSERT_TRUE(output.ready());
        // The tool's path is only a name at first; the folder that holds it already exists with
        // owner-only access, mode 0700.
        EXPECT_FALSE(fs::exists(output.path()));
        struct stat st {};
        ASSERT_EQ(::stat(fs::path(output.path()).parent_path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // place fails while nothing has been written at output.path().
        EXPECT_FALSE(output.place()) << "nothing written yet";
        writeFile(output.path(), "decoded");
        EXPECT_TRUE(output.place());
    }
    EXPECT_EQ(readFile(reserved), "decoded");
    // Once output has left scope, only the reserved name is left in the test folder, so the
    // private folder is gone too.
    EXPECT_EQ(names(folder.path()), std::vector<std::string>{"QZ_ABCDE.TMP"});
}

// Only the caller's own empty reservation gives way; anything else on the name is left as it is.
TEST(ToolOutput, SomethingElseOnTheReservedNameIsNeverReplaced) {
    velmor::test::TestFolder folder("tool-output");
    const std::string reserved = folder.str("data.TMP");
    const std::string elsewhere = folder.str("elsewhere");
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a file with content", [&] { writeFile(reserved, "theirs"); }},
        {"a link to a file", [&] { writeFile(elsewhere, "theirs"), fs::create_symlink(elsewhere, reserved); }},
        {"a dangling link", [&] { fs::create_symlink(elsewhere, reserved); }},
        {"a folder", [&] { fs::create_directory(reserved); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(reserved);
        fs::remove(elsewhere);
        ASSERT_EQ(platform::createFileExclusive(reserved), platform::CreateResult::Created);
        ToolOutput output(reserved);
        ASSERT_TRUE(output.ready());
        writeFile(output.path(), "decoded");
        // The empty reservation is removed and the case's entry is put on the name, so place finds
        // something it did not create.
        fs::remove(reserved);
        c.make();
        EXPECT_FALSE(output.place());
        if (fs::exists(elsewhere)) { EXPECT_EQ(readFile(elsewhere), "theirs"); }
        // symlink_status does not follow links, so the content is checked only when reserved is
        // itself a regular file and not a link to one.
        if (fs::is_regular_file(fs::symlink_status(reserved))) { EXPECT_EQ(readFile(reserved), "theirs"); }
    }
}

} // namespace
