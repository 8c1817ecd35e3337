// Replacing a file with content written piece by piece, committed while the caller keeps pumping: the slow part runs
// beside the caller, whose waiting work runs on its own thread only, and the outcome is that of a plain commit.
#include "FileOps.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace platform = velmor::platform;

namespace {

namespace fs = std::filesystem;
using namespace velmor::test;

TEST(SafeFileWriter, ACommitWhileWaitingReplacesTheFileAndWaitsOnTheCallingThread) {
    TestFolder folder{"safewriter"};
    const fs::path file = folder.path() / "a.wav";
    writeFile(file, "old");
    std::string content(4 << 20, 'x'); // enough for the flush to take a moment
    content.back() = 'y';
    platform::SafeFileWriter writer(file.string());
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.file().writeAt(0, content.data(), int64_t(content.size())));
    EXPECT_EQ(readFile(file), "old") << "untouched until the commit";
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    std::string error;
    ASSERT_TRUE(writer.commit([&] { elsewhere = elsewhere || std::this_thread::get_id() != caller; }, &error)) << error;
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(readFile(file), content);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1) << "no work file";
}

} // namespace
