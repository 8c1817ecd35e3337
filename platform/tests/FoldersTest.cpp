/*
 * Tests the user-folder helpers. It checks the XDG base-folder rule two ways: as a pure function
 * of a variable's value and a home, and as read from the live environment, with the password
 * database as the fallback home. It also covers the private-folder maker, which builds a chain of
 * mode-0700 folders below a base and refuses links, files, other users' folders and malformed
 * names. The remaining tests cover the default temporary folder and the status and same-file
 * queries, each with and without following links. The PlatformFiles fixture gives each test its
 * own scratch TestFolder and names entries in it through path().
 */
#include "Folders.h"
#include "FileStatus.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace platform = velmor::platform;

namespace fs = std::filesystem;
using platform::FileKind;
using platform::XdgBase;
using velmor::test::ScopedEnvironment;
using velmor::test::writeFile;

namespace {

class PlatformFiles : public ::testing::Test {
protected:
    // Joins name onto the fixture's scratch folder, so every entry a test makes stays inside that
    // folder.
    std::string path(const std::string& name) const { return folder_.str(name); }
    // Uses lstat, so a link reports its own mode and not its target's. Masking with 07777 keeps
    // the set-id and sticky bits, so 02777 is seen as set. On failure it returns 0xFFFF, which no
    // masked mode can equal, so a missing path fails every mode comparison.
    static unsigned modeOf(const std::string& p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFFu;
    }

    velmor::test::TestFolder folder_{"folders"};
    // Declared after folder_ because members are initialised in declaration order, so folder_
    // exists when path() is called.
    const fs::path& dir_ = folder_.path();
};

// Home from the password database for the effective user, independent of HOME; empty when there is
// no entry or no home field.
std::string passwordHome() {
    const passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

} // namespace

// Value and home are passed in directly, so no environment is touched. Trailing slashes are
// trimmed, but a bare "/" stays "/". "/home/u/" plus the cache default gives "/home/u/.cache" with
// no doubled slash. A value counts only when absolute; otherwise the home's default subfolder is
// used, and an empty or relative home gives an empty result.
TEST(XdgBaseFolderRule, AbsoluteVariableElseTheHomeFoldersDefault) {
    struct Case {
        XdgBase base;
        const char* value;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {XdgBase::Config, "/xdg/config", "/home/u", "/xdg/config"},
        {XdgBase::Data, "/xdg/data//", "/home/u", "/xdg/data"}, // no trailing "/"
        {XdgBase::Cache, "/", "/home/u", "/"},
        {XdgBase::Config, "", "/home/u", "/home/u/.config"}, // empty counts as unset
        {XdgBase::Data, "", "/home/u", "/home/u/.local/share"},
        {XdgBase::Cache, "", "/home/u/", "/home/u/.cache"},
        {XdgBase::Cache, "relative/cache", "/home/u", "/home/u/.cache"}, // a relative value is ignored
        {XdgBase::Config, "~/.config", "/home/u", "/home/u/.config"},    // no shell expansion either
        {XdgBase::Config, "", "/", "/.config"},
        {XdgBase::Config, "", "", ""},                 // no home at all
        {XdgBase::Config, "relative", "home/u", ""},   // nor a relative one
        {XdgBase::Data, "/xdg/data", "", "/xdg/data"}, // the variable alone is enough
    };
    // The streamed message names the failing case, since the table entries carry no names.
    for (const Case& c : cases)
        EXPECT_EQ(platform::xdgBaseFolderFrom(c.base, c.value, c.home), c.expected)
            << "value \"" << c.value << "\", home \"" << c.home << "\"";
}

// HOME's trailing slash is trimmed by userHome. An absolute XDG_CONFIG_HOME is used as it stands,
// while a relative XDG_DATA_HOME and an unset XDG_CACHE_HOME both fall back to the home's
// defaults.
TEST(XdgBaseFolderRule, ReadsTheEnvironmentAndFallsBackToThePasswordDatabase) {
    ScopedEnvironment env;
    env.set("HOME", "/home/tester/");
    env.set("XDG_CONFIG_HOME", "/xdg/config");
    env.set("XDG_DATA_HOME", "not/absolute");
    env.unset("XDG_CACHE_HOME");
    EXPECT_EQ(platform::userHome(), "/home/tester");
    EXPECT_EQ(platform::xdgBaseFolder(XdgBase::Config), "/xdg/config");
    EXPECT_EQ(platform::xdgBaseFolder(XdgBase::Data), "/home/tester/.local/share");
    EXPECT_EQ(platform::xdgBaseFolder(XdgBase::Cache), "/home/tester/.cache");

    const std::string fromDatabase = passwordHome();
    // The second half needs a database entry for the effective user. With HOME unset, empty or
    // relative, each loop pass expects userHome and the cache base to fall back to that entry.
    ASSERT_FALSE(fromDatabase.empty());
    // The null pointer stands for unset; the cast gives the braced list the single element type
    // const char*.
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        if (home)
            env.set("HOME", home);
        else
            env.unset("HOME");
        EXPECT_EQ(platform::userHome(), fromDatabase) << (home ? home : "(unset)");
        // Compared with the pure rule given an empty value, so the expectation does not hang on
        // the exact text of the database home.
        EXPECT_EQ(platform::xdgBaseFolder(XdgBase::Cache),
                  platform::xdgBaseFolderFrom(XdgBase::Cache, "", fromDatabase));
    }
}

// Every folder made, from the first missing one ("base") down to the leaf, must be a real folder
// with mode 0700, and the base's trailing "/" must not appear doubled in the result.
TEST_F(PlatformFiles, PrivateFolderIsMadeWithMode0700AllTheWay) {
    const std::string base = path("base/cache");
    EXPECT_EQ(platform::privateFolder(base + "/", "velmor/tmp"), base + "/velmor/tmp");
    for (const std::string& folder : {path("base"), base, base + "/velmor", base + "/velmor/tmp"}) {
        // linkStatus does not follow links, so a link made in place of a folder would show as Link
        // and fail here.
        EXPECT_EQ(platform::linkStatus(folder).kind, FileKind::Folder) << folder;
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    }

    // Again on the folders that are there: a leaf open to others is closed, a folder on the way keeps its mode.
    fs::permissions(base + "/velmor", fs::perms(0755), fs::perm_options::replace);
    // 02777 also sets set-group-id, so the 0700 check below shows the special bits are cleared
    // along with the access for others.
    fs::permissions(base + "/velmor/tmp", fs::perms(02777), fs::perm_options::replace);
    EXPECT_EQ(platform::privateFolder(base, "velmor/tmp"), base + "/velmor/tmp");
    EXPECT_EQ(modeOf(base + "/velmor/tmp"), 0700u);
    // The middle folder already existed, so its 0755 is kept; only the leaf is forced back to
    // 0700.
    EXPECT_EQ(modeOf(base + "/velmor"), 0755u);

    // The base may itself be a link (the user's own choice); only the folders below it may not.
    fs::create_directory_symlink(base, path("cache-link"));
    // The result keeps the link's own name and does not resolve it to the base it points at.
    EXPECT_EQ(platform::privateFolder(path("cache-link"), "velmor/tmp"), path("cache-link") + "/velmor/tmp");
}

// Each base sets up one hazard: a leaf that is a link (a), a middle folder that is a link (c), a
// leaf that is a regular file (d), and a dangling link in the middle (e). Under f the names are
// empty, absolute, or contain an empty, "." or ".." part. A relative or empty base is refused as
// well.
TEST_F(PlatformFiles, PrivateFolderRefusesLinksFilesAndBadNames) {
    fs::create_directories(path("elsewhere"));
    fs::create_directories(path("a/velmor"));
    fs::create_directory_symlink(path("elsewhere"), path("a/velmor/tmp")); // the leaf is a link
    fs::create_directory_symlink(path("elsewhere"), path("b"));
    fs::create_directories(path("c"));
    fs::create_directory_symlink(path("elsewhere"), path("c/velmor")); // a folder on the way is a link
    fs::create_directories(path("d/velmor"));
    writeFile(path("d/velmor/tmp"), "a file");
    fs::create_directories(path("e"));
    fs::create_symlink(path("nowhere"), path("e/velmor")); // a dangling link is not followed to make its target

    for (const auto& [base, below] : std::initializer_list<std::pair<std::string, std::string>>{
             {path("a"), "velmor/tmp"},
             {path("c"), "velmor/tmp"},
             {path("d"), "velmor/tmp"},
             {path("e"), "velmor/tmp"},
             {path("f"), ""},
             {path("f"), "/"},
             {path("f"), "velmor//tmp"},
             {path("f"), "../tmp"},
             {path("f"), "velmor/.."},
             {path("f"), "./tmp"},
             {"relative/base", "velmor/tmp"},
             {"", "velmor/tmp"},
         })
        EXPECT_EQ(platform::privateFolder(base, below), "") << base << " + " << below;
    // Nothing may have been made through a link: elsewhere stays empty and the dangling link's
    // target is not created.
    EXPECT_TRUE(fs::is_empty(path("elsewhere")));
    EXPECT_FALSE(fs::exists(path("nowhere")));
    EXPECT_FALSE(fs::exists(path("f"))) << "bad names are refused before anything is made";
    // b links to elsewhere, so this call creates velmor inside elsewhere; it has to run after the
    // emptiness check above.
    EXPECT_EQ(platform::privateFolder(path("b"), "velmor"), path("b") + "/velmor") << "the base may be a link";
}

TEST_F(PlatformFiles, PrivateFolderRefusesAFolderOfAnotherUser) {
    // Changing a folder's owner needs root, so without it the test is skipped rather than failed.
    if (geteuid() != 0) GTEST_SKIP() << "only root can make a folder that belongs to another user";
    fs::create_directories(path("base/velmor/tmp"));
    // Only the middle folder gets a different owner, and privateFolder must still refuse even
    // though the leaf belongs to the caller.
    ASSERT_EQ(::chown(path("base/velmor").c_str(), 65534, 65534), 0);
    EXPECT_EQ(platform::privateFolder(path("base"), "velmor/tmp"), "") << "a folder on the way";
    // The middle folder goes back to root, the caller here, so only the leaf is foreign. Its 0755
    // must then survive, showing the mode is not forced onto a folder the caller does not own.
    ASSERT_EQ(::chown(path("base/velmor").c_str(), 0, 0), 0);
    ASSERT_EQ(::chown(path("base/velmor/tmp").c_str(), 65534, 65534), 0);
    fs::permissions(path("base/velmor/tmp"), fs::perms(0755), fs::perm_options::replace);
    EXPECT_EQ(platform::privateFolder(path("base"), "velmor/tmp"), "") << "the folder itself";
    EXPECT_EQ(modeOf(path("base/velmor/tmp")), 0755u) << "another user's folder is left as it is";
}

// An absolute XDG_CACHE_HOME is used directly. A relative one is ignored, HOME's .cache is used
// instead, and that newly made .cache gets mode 0700 like the rest of the chain.
TEST_F(PlatformFiles, DefaultTempFolderIsTheCacheBasesPrivateFolder) {
    ScopedEnvironment env;
    env.set("XDG_CACHE_HOME", path("cache"));
    EXPECT_EQ(platform::defaultTempFolder(), path("cache") + "/velmor/tmp");
    env.set("XDG_CACHE_HOME", "relative");
    env.set("HOME", path("home"));
    EXPECT_EQ(platform::defaultTempFolder(), path("home") + "/.cache/velmor/tmp");
    EXPECT_EQ(modeOf(path("home") + "/.cache"), 0700u);
}

// Kinds are checked both following links (fileStatus) and not (linkStatus). A link to a file is
// Regular or Link, and a dangling link is Missing or Link. A FIFO is Other either way, and a path
// that passes through a regular file is Missing either way.
TEST_F(PlatformFiles, FileStatusTellsKindSizeModeAndOwner) {
    writeFile(path("file"), "12345");
    fs::permissions(path("file"), fs::perms(0640), fs::perm_options::replace);
    fs::create_directories(path("folder"));
    fs::create_symlink(path("file"), path("link"));
    fs::create_symlink(path("missing"), path("dangling"));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);

    struct Case {
        std::string name;
        FileKind followed, unfollowed;
    };
    for (const Case& c :
         {Case{"file", FileKind::Regular, FileKind::Regular}, Case{"folder", FileKind::Folder, FileKind::Folder},
          Case{"link", FileKind::Regular, FileKind::Link}, Case{"dangling", FileKind::Missing, FileKind::Link},
          Case{"fifo", FileKind::Other, FileKind::Other}, Case{"missing", FileKind::Missing, FileKind::Missing},
          Case{"file/below", FileKind::Missing, FileKind::Missing}}) {
        EXPECT_EQ(platform::fileStatus(path(c.name)).kind, c.followed) << c.name;
        EXPECT_EQ(platform::linkStatus(path(c.name)).kind, c.unfollowed) << c.name;
    }
    // Read through the link, so size, mode and owner are the target's: 5 bytes, the 0640 set
    // above, and the effective user.
    const platform::FileStatus file = platform::fileStatus(path("link"));
    EXPECT_EQ(file.size, 5);
    EXPECT_EQ(file.mode, 0640u);
    EXPECT_EQ(file.owner, geteuid());
    EXPECT_FALSE(platform::fileStatus("").exists());
}

// Identity, not name or content, decides. The same file reached through ".", a hard link or a
// symbolic link matches, while two files with equal bytes do not. A missing or empty path never
// matches, not even itself.
TEST_F(PlatformFiles, SameFileMeansOneFileUnderAnyName) {
    writeFile(path("a"), "same");
    writeFile(path("b"), "same");
    fs::create_hard_link(path("a"), path("hard"));
    fs::create_symlink(path("a"), path("soft"));
    EXPECT_TRUE(platform::sameFile(path("a"), path("a")));
    EXPECT_TRUE(platform::sameFile(path("a"), (dir_ / "." / "a").string()));
    EXPECT_TRUE(platform::sameFile(path("a"), path("hard")));
    EXPECT_TRUE(platform::sameFile(path("soft"), path("a")));
    EXPECT_FALSE(platform::sameFile(path("a"), path("b"))) << "equal content is not the same file";
    EXPECT_FALSE(platform::sameFile(path("missing"), path("missing")));
    EXPECT_FALSE(platform::sameFile(path("a"), ""));
}
