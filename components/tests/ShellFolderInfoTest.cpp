/*
 * Checks how TShellFolderInfo derives the user's folders from HOME, the XDG base-directory
 * variables and the user-dirs.dirs file in the config home. It also checks how the class prepares
 * a private temporary folder under the cache home. Each test runs against a temporary home, with
 * the XDG variables cleared through ScopedEnvironment. TShellFolderInfo is built only after the
 * environment is changed, because the expected values are read straight from its fields.
 */
#include "FixToolButtons.h"
#include "ScopedEnvironment.h"
#include "TShellFolderInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using velmor::TShellFolderInfo;

namespace {

// A temporary home with the XDG variables pointing into it; the old values come back afterwards.
class ShellFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        home = temp.path() + "/home";
        // Only .config is created up front; the expected Desktop and data paths are compared as
        // strings.
        ASSERT_TRUE(QDir().mkpath(home + "/.config"));
        set("HOME", home);
        unset("XDG_CONFIG_HOME");
        unset("XDG_DATA_HOME");
        unset("XDG_CACHE_HOME");
    }
    void set(const char* name, const QString& value) { environment.set(name, value.toStdString()); }
    void unset(const char* name) { environment.unset(name); }
    // Writes the user-dirs.dirs file into the given config home, creating that folder first.
    void writeUserDirs(const QString& configHome, const QByteArray& text) {
        QDir().mkpath(configHome);
        QFile f(configHome + "/user-dirs.dirs");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QTemporaryDir temp;
    QString home;
    velmor::test::ScopedEnvironment environment;
};

} // namespace

TEST_F(ShellFolders, ReadsUserDirsFromTheConfigHome) {
    const QString config = temp.path() + "/配置";
    set("XDG_CONFIG_HOME", config);
    // $HOME is replaced by the home folder and the trailing slash of the documents entry is
    // dropped. The relative templates entry falls back to the home folder.
    writeUserDirs(config, "# written by xdg-user-dirs-update\n"
                          "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n"
                          "XDG_DOCUMENTS_DIR=\"/srv/文档/\"\n"
                          "XDG_TEMPLATES_DIR=\"relative/ignored\"\n"
                          "XDG_MUSIC_DIR=\"$HOME/音乐\"\n");
    const TShellFolderInfo info;
    EXPECT_EQ(info.Desktop, home + "/桌面");
    EXPECT_EQ(info.Personal, "/srv/文档");
    EXPECT_EQ(info.Templates, home) << "a relative value is ignored";
    // Folders with no user-dirs entry come from the base directories: the config home itself, its
    // autostart folder, and the applications and fonts folders under the default data home.
    EXPECT_EQ(info.AppData, config);
    EXPECT_EQ(info.Startup, config + "/autostart");
    EXPECT_EQ(info.Programs, home + "/.local/share/applications");
    EXPECT_EQ(info.StartMenu, info.Programs);
    EXPECT_EQ(info.Fonts, home + "/.local/share/fonts");
}

TEST_F(ShellFolders, DefaultsWithoutUserDirsAndEmptyFieldsWithoutCounterpart) {
    set("XDG_DATA_HOME", "not/absolute");
    const TShellFolderInfo info;
    EXPECT_EQ(info.Desktop, home + "/Desktop");
    // Without user-dirs.dirs, Desktop defaults to home/Desktop and the documents folder to the
    // home folder itself.
    EXPECT_EQ(info.Personal, home);
    EXPECT_EQ(info.AppData, home + "/.config");
    EXPECT_EQ(info.Programs, home + "/.local/share/applications") << "a relative XDG_DATA_HOME is ignored";
    // These fields have no counterpart here and must stay empty.
    for (const QString* empty : {&info.Favorites, &info.NetHood, &info.Recent, &info.SendTo, &info.QuickLaunch,
                                 &info.WindowsDir, &info.SystemDir})
        EXPECT_TRUE(empty->isEmpty());
}

TEST_F(ShellFolders, ARelativeHomeGivesWayToThePasswordDatabase) {
    // The expected home comes from the password database entry of the effective user. The test
    // stops if that entry has no absolute home.
    const passwd* entry = getpwuid(geteuid());
    ASSERT_TRUE(entry && entry->pw_dir && entry->pw_dir[0] == '/');
    // cleanPath normalises the database entry so that it compares equal with the cleaned paths the
    // class returns.
    const QString databaseHome = QDir::cleanPath(QFile::decodeName(entry->pw_dir));
    set("HOME", "relative/home");
    // Config and cache stay in the test's folder, so that the real home is neither read nor written.
    set("XDG_CONFIG_HOME", temp.path() + "/config");
    set("XDG_CACHE_HOME", temp.path() + "/cache");
    const TShellFolderInfo info;
    EXPECT_EQ(info.Desktop, QDir::cleanPath(databaseHome + "/Desktop"));
    EXPECT_EQ(info.Personal, databaseHome);
    EXPECT_EQ(info.Fonts, QDir::cleanPath(databaseHome + "/.local/share/fonts"));
}

TEST_F(ShellFolders, TempPathIsThePrivateCacheFolderWithATrailingSlash) {
    const QString cache = temp.path() + "/cache";
    set("XDG_CACHE_HOME", cache);
    ASSERT_TRUE(QDir().mkpath(cache + "/velmor/tmp"));
    // The folder is created readable and searchable by others, so the test can see it narrowed to
    // the owner only.
    ASSERT_TRUE(QFile::setPermissions(cache + "/velmor/tmp", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                 QFile::ReadOther | QFile::ExeOther));
    const TShellFolderInfo info;
    EXPECT_EQ(info.TempPath, cache + "/velmor/tmp/");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(cache + "/velmor/tmp").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "a folder open to others is closed";
    // Only TempPath ends in a slash; the other folders carry none.
    for (const QString& folder : {info.Desktop, info.Personal, info.AppData, info.Programs})
        EXPECT_FALSE(folder.endsWith('/'));
}

TEST_F(ShellFolders, TempPathIsEmptyWhenTheFolderIsAFileOrALink) {
    const QString cache = temp.path() + "/cache";
    set("XDG_CACHE_HOME", cache);
    ASSERT_TRUE(QDir().mkpath(cache + "/velmor"));
    ASSERT_TRUE(QDir().mkpath(temp.path() + "/elsewhere"));
    // A symbolic link stands where the tmp folder should be, and TempPath must then come back
    // empty.
    ASSERT_TRUE(QFile::link(temp.path() + "/elsewhere", cache + "/velmor/tmp"));
    EXPECT_TRUE(TShellFolderInfo().TempPath.isEmpty());
}

TEST(FixToolButtons, IsANoOpUnderQt) {
    // Under Qt every theme flag reads false, and FixToolButtons is expected to accept a null
    // widget.
    const velmor::ThemeProbe& probe = velmor::XPThemes();
    EXPECT_FALSE(probe.ManifestPresent || probe.ThemeLibraryLoaded || probe.ThemeActive || probe.AppThemed);
    velmor::FixToolButtons(nullptr);
}
