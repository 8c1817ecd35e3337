/*
 * Tests how external tools are found and started: findToolProgram's search of PATH, the real
 * xdg-open start of web links, startTool handing documents and folders to the shell-open layer,
 * and how desktop entries give a program's icon. The fixture replaces the shell opener with a
 * recorder that appends each program and its arguments to opened, so most tests start nothing. Its
 * destructor restores the real opener and the current folder the tests change.
 */
#include "ToolStart.h"
#include "DesktopEntryIcon.h"
#include "ScopedEnvironment.h"
#include "ShellOpen.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace platform = velmor::platform;

namespace fs = std::filesystem;
using velmor::test::TestFolder;
using velmor::test::writeFile;

namespace {

// Converts a filesystem path to the QString form the platform functions take and return.
QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

// Writes a tiny shell script; executable gives the owner read, write and execute, otherwise only
// read and write, so the search can tell the two apart.
void makeFile(const fs::path& file, bool executable) {
    fs::create_directories(file.parent_path());
    writeFile(file, "#!/bin/sh\nexit 0\n");
    fs::permissions(file, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
}

class ToolStartTest : public ::testing::Test {
protected:
    ToolStartTest() {
        platform::setShellOpener([this](const QString& program, const QStringList& args) {
            opened << (QStringList{program} + args);
            return true;
        });
    }
    ~ToolStartTest() override {
        platform::resetShellOpener();
        QDir::setCurrent(previous_);
    }
    TestFolder folder{"toolstart"};
    QList<QStringList> opened;
    velmor::test::ScopedEnvironment env;

private:
    // Taken when the fixture is built, before any test changes the current folder.
    QString previous_ = QDir::currentPath();
};

TEST_F(ToolStartTest, ABareNameIsSearchedInTheAbsolutePathEntriesOnly) {
    makeFile(folder / "here/mytool", true); // the current folder
    makeFile(folder / "bin/plain", false);  // not executable
    makeFile(folder / "bin2/plain", true);  // the first executable one
    makeFile(folder / "bin2/mytool.sh", true);
    ASSERT_TRUE(QDir::setCurrent(q(folder / "here")));
    // PATH mixes empty entries, "." and the relative "here" with two absolute folders; only the
    // absolute ones are searched, so mytool in the current folder is not found.
    const QString path = QStringLiteral("::.:here:") + q(folder / "bin") + ":" + q(folder / "bin2");
    env.set("PATH", path.toStdString());

    EXPECT_EQ(platform::findToolProgram("mytool"), QString()) << "found in the current folder";
    // bin/plain lacks execute permission and is passed over; bin2/plain is the first executable
    // match.
    EXPECT_EQ(platform::findToolProgram("plain"), q(folder / "bin2/plain"));
    EXPECT_EQ(platform::findToolProgram("mytool.sh"), q(folder / "bin2/mytool.sh"));
    // With a folder part the entry stands as named, relative ones against the current folder.
    EXPECT_EQ(platform::findToolProgram("./mytool"), q(folder / "here/mytool"));
    EXPECT_EQ(platform::findToolProgram(q(folder / "bin/plain")), q(folder / "bin/plain"));
    // A named file that does not exist and an empty name both give an empty result.
    EXPECT_EQ(platform::findToolProgram(q(folder / "bin/none")), QString());
    EXPECT_EQ(platform::findToolProgram(QString()), QString());
}

TEST_F(ToolStartTest, TheShellOpenHelperIsFoundOnPathButNeverInTheCurrentFolder) {
    // Drops the fixture's recorder, so shellOpenWebLink below starts a real program.
    platform::resetShellOpener(); // the real start
    // Each xdg-open leaves a mark of its own with the address it was given.
    const auto helper = [&](const fs::path& file, const std::string& mark) {
        // Each script writes its first argument to a .part file and then moves it onto the mark,
        // so the mark only ever appears complete while the test polls for it.
        makeFile(file, true);
        writeFile(file, "#!/bin/sh\nprintf '%s' \"$1\" > '" + folder.str(mark) + ".part'\n/bin/mv '" +
                            folder.str(mark) + ".part' '" + folder.str(mark) + "'\n");
    };
    helper(folder / "here/xdg-open", "ran-from-current-folder");
    helper(folder / "bin/xdg-open", "ran-from-path");
    ASSERT_TRUE(QDir::setCurrent(q(folder / "here")));

    env.set("PATH", ".:here:");
    // The only xdg-open reachable through "." or "here" is in the current folder, which must not
    // be used, so the call fails.
    EXPECT_FALSE(platform::shellOpenWebLink("https://example.invalid/a")) << "no helper but the current folder's";
    env.set("PATH", ".:" + folder.str("bin"));
    ASSERT_TRUE(platform::shellOpenWebLink("https://example.invalid/b"));
    // Polls every 20 ms for up to 30 seconds, since the helper runs apart from the test.
    for (int waited = 0; !fs::exists(folder / "ran-from-path") && waited < 30000; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(velmor::test::readFile(folder / "ran-from-path"), "https://example.invalid/b");
    EXPECT_FALSE(fs::exists(folder / "ran-from-current-folder"));
}

TEST_F(ToolStartTest, ADocumentGoesToTheShellOpenLayerAndAMissingOneNowhere) {
    makeFile(folder / "notes.txt", false);
    EXPECT_TRUE(platform::startTool(q(folder / "notes.txt"), QStringLiteral("-x --y"), q(folder.path())));
    ASSERT_EQ(opened.size(), 1);
    // A document is opened with a single argument, its file URL; the parameters "-x --y" are
    // dropped.
    EXPECT_EQ(opened[0].size(), 2) << "the parameters go nowhere";
    EXPECT_EQ(QUrl(opened[0][1]).toLocalFile(), q(folder / "notes.txt"));

    EXPECT_TRUE(platform::startTool(q(folder.path()), {}, {})) << "a folder opens in the file manager";
    // A missing document, or a working folder that does not exist, fails before anything is
    // opened, so opened still holds two calls: the document and the folder.
    EXPECT_FALSE(platform::startTool(q(folder / "missing.txt"), {}, {}));
    EXPECT_FALSE(platform::startTool(q(folder / "notes.txt"), {}, q(folder / "no-such-folder")));
    EXPECT_EQ(opened.size(), 2);
}

struct EntryCase {
    const char* name;
    const char* body;    // the [Desktop Entry] lines
    const char* program; // below the test folder
    bool matches;
};

class DesktopEntryIconTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(DesktopEntryIconTest, TheEntryNamingTheProgramGivesItsIcon) {
    TestFolder folder("desktop");
    const EntryCase& c = GetParam();
    makeFile(folder / "bin/mytool", true);
    makeFile(folder / "bin/other", true);
    fs::create_directories(folder / "data/applications/vendor");
    // The entry also has a localized Icon key and a [Desktop Action] section naming the same
    // program; both must be ignored, and reading either would give "wrong".
    writeFile(folder / "data/applications/vendor/tool.desktop",
              std::string("[Desktop Entry]\nType=Application\nName=Tool\nIcon[zh_CN]=wrong\n") + c.body +
                  "\n[Desktop Action New]\nIcon=wrong\nExec=mytool\n");
    const QString program = q(folder / c.program);
    // A folder that does not exist is listed too and must not stop the search.
    const QStringList folders{q(folder / "data/applications"), q(folder / "missing/applications")};
    EXPECT_EQ(platform::desktopEntryIconFor(program, folders), c.matches ? QStringLiteral("tool-icon") : QString());
}

// Each case is named by its name field. Matches need an Exec or TryExec naming the program, an
// Icon key and no Hidden=true; "TryExec" matches although its Exec starts with env.
INSTANTIATE_TEST_SUITE_P(
    Entries, DesktopEntryIconTest,
    ::testing::Values(EntryCase{"BareExec", "Exec=mytool %F\nIcon=tool-icon", "bin/mytool", true},
                      EntryCase{"QuotedExec", "Exec=\"mytool\" %u\nIcon=tool-icon", "bin/mytool", true},
                      EntryCase{"TryExec", "TryExec=mytool\nExec=env X=1 mytool\nIcon=tool-icon", "bin/mytool", true},
                      EntryCase{"OtherProgram", "Exec=mytool\nIcon=tool-icon", "bin/other", false},
                      EntryCase{"Hidden", "Exec=mytool\nIcon=tool-icon\nHidden=true", "bin/mytool", false},
                      EntryCase{"NoIcon", "Exec=mytool", "bin/mytool", false}),
    [](const auto& info) { return std::string(info.param.name); });

// a.desktop's quoted Exec names a different file that is also called mytool; b.desktop's path goes
// through .. but reaches the program itself, so only its icon b is returned.
TEST(DesktopEntryIcon, AnExecWithAFolderMustBeTheSameFile) {
    TestFolder folder("desktop");
    makeFile(folder / "bin/mytool", true);
    makeFile(folder / "elsewhere/mytool", true);
    fs::create_directories(folder / "apps");
    writeFile(folder / "apps/a.desktop", "[Desktop Entry]\nExec=\"" + folder.str("elsewhere/mytool") + "\"\nIcon=a\n");
    writeFile(folder / "apps/b.desktop", "[Desktop Entry]\nExec=" + folder.str("bin/../bin/mytool") + " -x\nIcon=b\n");
    EXPECT_EQ(platform::desktopEntryIconFor(q(folder / "bin/mytool"), {q(folder / "apps")}), QStringLiteral("b"));
}

// The relative entry in XDG_DATA_DIRS is dropped and XDG_DATA_HOME comes first; once XDG_DATA_DIRS
// is unset, /usr/local/share and /usr/share follow the home entry.
TEST(DesktopEntryIcon, TheFoldersFollowTheXdgVariablesInOrder) {
    velmor::test::ScopedEnvironment env;
    env.set("XDG_DATA_HOME", "/home/u/data");
    env.set("XDG_DATA_DIRS", "/a/share:relative:/b/share");
    EXPECT_EQ(platform::desktopEntryFolders(),
              (QStringList{"/home/u/data/applications", "/a/share/applications", "/b/share/applications"}));
    env.unset("XDG_DATA_DIRS");
    EXPECT_EQ(platform::desktopEntryFolders().mid(1),
              (QStringList{"/usr/local/share/applications", "/usr/share/applications"}));
}

} // namespace
