// The backup kept beside a file while the file is replaced: what lies under the backup's name after each way a save
// can end, and the cases where no backup is made.
#include "FileOps.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace platform = velmor::platform;

namespace {

namespace fs = std::filesystem;
using platform::PendingBackup;
using namespace velmor::test;

class PendingBackupTest : public ::testing::Test {
protected:
    TestFolder folder{"backup"};
    const fs::path root = folder.path();
};

// Only a file replaced by a new one gives its old content to the backup; a file rewritten in place (the link would
// hold the new bytes) and a failed save leave the older backup as it was. No work file stays in any case.
TEST_F(PendingBackupTest, TheOlderBackupGoesOnlyForACompleteReplacement) {
    enum class End { Replaced, RewrittenInPlace, Failed };
    struct Case {
        const char* name;
        End end;
        const char* backupAfter;
    };
    const Case cases[] = {
        {"replaced by the safe writer", End::Replaced, "old"},
        {"rewritten in place", End::RewrittenInPlace, "older backup"},
        {"save failed", End::Failed, "older backup"},
    };
    const fs::path file = root / "song.wav", backup = root / "song.BAK";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, "old");
        writeFile(backup, "older backup");
        {
            PendingBackup pending;
            ASSERT_EQ(pending.prepare(file.string(), backup.string()), PendingBackup::Result::Ready);
            EXPECT_EQ(readFile(file), "old") << "the file keeps its name while the backup is prepared";
            if (c.end == End::Replaced) { ASSERT_TRUE(platform::writeFileAtomic(file.string(), "new")); }
            if (c.end == End::RewrittenInPlace) writeFile(file, "new");
            if (c.end != End::Failed) { EXPECT_EQ(pending.commit(), c.end == End::Replaced); }
        }
        EXPECT_EQ(readFile(backup), c.backupAfter);
        EXPECT_EQ(folderNames(root), (std::vector<std::string>{"song.BAK", "song.wav"}));
    }
}

// No backup where there is nothing to keep apart or nothing can replace the old one.
TEST_F(PendingBackupTest, NoBackupWhereTheNamesCannotBeKeptApart) {
    const fs::path file = root / "song.wav";
    writeFile(file, "old");
    fs::create_directory(root / "folder.BAK");
    fs::create_symlink(root / "linked.BAK", root / "linked.wav");
    writeFile(root / "linked.BAK", "the file itself");
    struct Case {
        const char* name;
        fs::path file, backup;
        PendingBackup::Result result;
    };
    const Case cases[] = {
        {"the backup name is a folder", file, root / "folder.BAK", PendingBackup::Result::Folder},
        {"the file is a link to its backup name", root / "linked.wav", root / "linked.BAK",
         PendingBackup::Result::SameFile},
        {"there is no file", root / "missing.wav", root / "missing.BAK", PendingBackup::Result::Failed},
        {"the file is a folder", root / "folder.BAK", root / "folder.bak", PendingBackup::Result::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PendingBackup pending;
        EXPECT_EQ(pending.prepare(c.file.string(), c.backup.string()), c.result);
        EXPECT_FALSE(pending.ready());
        EXPECT_FALSE(pending.commit());
    }
    EXPECT_EQ(readFile(root / "linked.BAK"), "the file itself");
    EXPECT_EQ(folderNames(root), (std::vector<std::string>{"folder.BAK", "linked.BAK", "linked.wav", "song.wav"}));
}

} // namespace
