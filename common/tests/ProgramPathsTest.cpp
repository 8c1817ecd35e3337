/*
 * Tests how ProgramPaths finds the program folder and decides where settings live. The pure
 * helpers folderOf and chooseSettingsFolder are checked against tables first. Whole ProgramPaths
 * objects are then built from a program folder, a writability check and a config home. When the
 * check reports the program folder writable, settings stay beside the program; otherwise they move
 * under the config home, while the plug-in and backend folders stay with the program. Later tests
 * use the real writability check, the running binary's location and the config home taken from the
 * environment, and end with two machine facts from SystemInfo.
 */
#include "ProgramPaths.h"

#include "ScopedEnvironment.h"
#include "SystemInfo.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

using velmor::ProgramPaths;
namespace platform = velmor::platform;

namespace fs = std::filesystem;

namespace {

class ProgramPathsTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir_ / "prog"); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    velmor::test::TestFolder folder_{"paths"};
    // Declared after folder_, so folder_ is constructed first and its path is ready when this
    // member is initialised.
    const fs::path dir_ = folder_.path();
};

TEST(ProgramPathsPure, FolderOfPath) {
    struct Case {
        const char* path;
        const char* folder;
    };
    // Root keeps its slash ("/velmor" gives "/"), a bare name or an empty path has no folder, and
    // a trailing slash is dropped before the last part is cut off.
    const Case cases[] = {
        {"/opt/velmor/velmor", "/opt/velmor"}, {"/velmor", "/"}, {"velmor", ""}, {"", ""},
        {"/opt/velmor/", "/opt/velmor"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgramPaths::folderOf(c.path), c.folder) << c.path;
}

TEST(ProgramPathsPure, SettingsFolderDecision) {
    struct Case {
        bool writable;
        const char* configHome;
        const char* expected;
    };
    // A writable program folder wins; otherwise the config home gets the program's own subfolder,
    // and a trailing slash on the config home yields no doubled separator.
    const Case cases[] = {
        {true, "/home/u/.config", "/opt/velmor"},
        {false, "/home/u/.config", "/home/u/.config/velmor"},
        {false, "/home/u/.config/", "/home/u/.config/velmor"},
        // Nowhere else to go: stay beside the program, where the save then fails visibly.
        {false, "", "/opt/velmor"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramPaths::chooseSettingsFolder("/opt/velmor", c.writable, c.configHome), c.expected)
            << c.writable << " " << c.configHome;
}

TEST_F(ProgramPathsTest, WritableProgramFolderKeepsSettingsBesideIt) {
    const ProgramPaths paths(
        path("prog"), [](const std::string&) { return true; }, path("config"));
    EXPECT_TRUE(paths.settingsBesideProgram());
    EXPECT_EQ(paths.programIniFile(), path("prog") + "/velmor.ini");
    EXPECT_EQ(paths.settingsFile("PlugIn/VelmorFilter1.ini"), path("prog") + "/PlugIn/VelmorFilter1.ini");
    EXPECT_EQ(paths.plugInFolder(), path("prog") + "/PlugIn");
    EXPECT_EQ(paths.backendFolder(), path("prog") + "/BACKEND");
    // Choosing the program folder leaves the config home untouched: nothing is created there.
    EXPECT_FALSE(fs::exists(path("config")));
}

TEST_F(ProgramPathsTest, ReadOnlyProgramFolderMovesSettingsToConfigFolderWithSameSubfolders) {
    std::string checked;
    const ProgramPaths paths(
        path("prog"),
        [&](const std::string& folder) {
            // Recording the argument shows that the check is asked about the program folder
            // itself.
            checked = folder;
            return false;
        },
        path("config"));
    EXPECT_EQ(checked, path("prog"));
    EXPECT_FALSE(paths.settingsBesideProgram());
    EXPECT_EQ(paths.settingsFolder(), path("config") + "/velmor");
    EXPECT_EQ(paths.programIniFile(), path("config") + "/velmor/velmor.ini");
    // settingsFile also creates the file's parent folder under the settings folder, as the next
    // check shows.
    const std::string plugInIni = paths.settingsFile("PlugIn/VelmorFilter1.ini");
    EXPECT_EQ(plugInIni, path("config") + "/velmor/PlugIn/VelmorFilter1.ini");
    EXPECT_TRUE(fs::is_directory(path("config") + "/velmor/PlugIn")) << "the folder must exist for a save";
    // Plug-ins and tools stay beside the program.
    EXPECT_EQ(paths.plugInFolder(), path("prog") + "/PlugIn");
    EXPECT_EQ(paths.backendFolder(), path("prog") + "/BACKEND");
}

TEST_F(ProgramPathsTest, RealWritabilityCheck) {
    velmor::test::writeFile(path("file"), "x");
    EXPECT_TRUE(platform::folderWritable(path("prog")));
    EXPECT_FALSE(platform::folderWritable(path("missing")));
    EXPECT_FALSE(platform::folderWritable(path("file")));
    EXPECT_FALSE(platform::folderWritable(""));
    if (geteuid() != 0) { // root may write into any folder of a writable file system
        // Owner read and execute only: the folder can be listed but not written, so the real check
        // must report false.
        fs::permissions(path("prog"), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(platform::folderWritable(path("prog")));
        const ProgramPaths paths(path("prog"), ProgramPaths::defaultWritableCheck(), path("config"));
        EXPECT_EQ(paths.settingsFolder(), path("config") + "/velmor");
    }
}

TEST(ProgramPathsRunning, ProgramFolderIsTheFolderOfTheRunningFile) {
    const char* testBin = std::getenv("VELMOR_TEST_BIN_DIR");
    ASSERT_NE(testBin, nullptr);
    const ProgramPaths paths = ProgramPaths::ofRunningProgram();
    // Both sides are canonicalised so that a relative or linked form of the same folder still
    // compares equal; whoever runs the tests must set this variable.
    EXPECT_EQ(fs::canonical(paths.programFolder()), fs::canonical(testBin));
    // A plug-in is handed the host program's path.
    EXPECT_EQ(ProgramPaths::ofHostProgram("/opt/velmor/velmor").programFolder(), "/opt/velmor");
    // An empty host path falls back to the running program's folder.
    EXPECT_EQ(ProgramPaths::ofHostProgram("").programFolder(), paths.programFolder());
}

TEST(ProgramPathsRunning, ConfigHomeFromEnvironment) {
    std::string withoutHome;
    {
        velmor::test::ScopedEnvironment env;
        env.set("HOME", "/home/tester");
        env.set("XDG_CONFIG_HOME", "/xdg/config");
        EXPECT_EQ(ProgramPaths::userConfigHome(), "/xdg/config");
        env.set("XDG_CONFIG_HOME", "relative/config"); // not absolute: ignored, as the base-directory rules say
        EXPECT_EQ(ProgramPaths::userConfigHome(), "/home/tester/.config");
        env.unset("XDG_CONFIG_HOME");
        EXPECT_EQ(ProgramPaths::userConfigHome(), "/home/tester/.config");
        // Without HOME the password database names the home folder, as for the temporary folder.
        env.unset("HOME");
        withoutHome = ProgramPaths::userConfigHome();
    }
    const passwd* entry = getpwuid(geteuid());
    ASSERT_TRUE(entry && entry->pw_dir && entry->pw_dir[0] == '/');
    const std::string passwordHome = entry->pw_dir;
    // A home of "/" gives "/.config" rather than "//.config". The value was read inside the block
    // while HOME was unset.
    EXPECT_EQ(withoutHome, (passwordHome == "/" ? "" : passwordHome) + "/.config");
}

TEST(SystemInfo, MachineFacts) {
    EXPECT_GT(platform::physicalMemoryBytes(), 0u);
    const velmor::test::TestFolder folder("space");
    const auto free = platform::freeDiskSpace(folder.str());
    ASSERT_TRUE(free.has_value());
    // A folder that does not exist yields an empty optional rather than a size of zero.
    EXPECT_FALSE(platform::freeDiskSpace("/no/such/folder/here").has_value());
}

} // namespace
