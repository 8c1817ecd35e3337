/*
 * Tests temporary file creation and file moving with real files in a per-test folder.
 * MakeTempFileName joins the folder, a prefix, random capital letters and an extension into a
 * name, creates that file empty with mode 0600 and returns the name. SeedTempFileNameGenerator
 * makes the draws repeatable, which lets a test learn a name first and then block it with a file,
 * folder or link. DefaultTempFolder derives a private folder from XDG_CACHE_HOME or HOME and is
 * used when the folder argument is empty. MoveFolderFiles moves the top-level regular files of one
 * folder into another.
 */
#include "TempFileNameGen.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

using velmor::DefaultTempFolder;
using velmor::MakeTempFileName;
using velmor::MoveFolderFiles;
using velmor::SeedTempFileNameGenerator;

namespace fs = std::filesystem;

namespace {

class TempFileNameGenTest : public ::testing::Test {
protected:
    std::string sub(const std::string& name) const { return (dir_ / name).string(); }
    // Returns the permission bits including setuid, setgid and sticky. lstat reports on a link
    // itself, and 0xFFFF marks a path that could not be examined, which no real mode matches.
    static unsigned modeOf(const fs::path& p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFFu;
    }

    velmor::test::TestFolder folder_{"tmpname"};
    // folder_ is declared first, so its path exists when dir_ is initialised.
    const fs::path dir_ = folder_.path();
    velmor::test::ScopedEnvironment env_;
};

TEST_F(TempFileNameGenTest, NameHasThePartsFormatAndTheFileIsReservedPrivately) {
    struct Case {
        std::string prefix, extension;
        int letters;
    };
    // Each case gives a prefix, an extension and a letter count. The name is folder + "/" + prefix
    // + that many letters A to Z + "." + extension, so "QZ_" with 5 letters and "TMP" gives QZ_,
    // then five letters, then .TMP.
    for (const Case& c : {Case{"QZ_", "TMP", 5}, Case{"UDC", "TMP", 5}, Case{"UDD", "TMP", 5}, Case{"FE_", "raw", 5},
                          Case{"", "", 3}, Case{"X", "TMP", 0}}) {
        std::string name = "stale";
        ASSERT_TRUE(MakeTempFileName(dir_.string(), c.prefix, c.extension, c.letters, name)) << c.prefix;
        const std::string head = dir_.string() + "/" + c.prefix;
        // The dot is kept even for an empty extension, so the {"", "", 3} case ends in ".".
        const std::string tail = "." + c.extension;
        ASSERT_EQ(name.size(), head.size() + c.letters + tail.size()) << name;
        EXPECT_EQ(name.substr(0, head.size()), head);
        EXPECT_EQ(name.substr(name.size() - tail.size()), tail);
        for (int i = 0; i < c.letters; ++i) {
            const char letter = name[head.size() + i];
            EXPECT_TRUE(letter >= 'A' && letter <= 'Z') << name;
        }
        EXPECT_TRUE(fs::is_regular_file(name));
        EXPECT_EQ(fs::file_size(name), 0u);
        // The name is reserved by creating the file: it is regular, empty, and readable and
        // writable by its owner only.
        EXPECT_EQ(modeOf(name), 0600u);
    }
    // A folder given with its trailing "/" gives the same form (no doubled separator).
    std::string name;
    ASSERT_TRUE(MakeTempFileName(dir_.string() + "/", "QZ_", "TMP", 5, name));
    EXPECT_EQ(fs::path(name).parent_path(), dir_);
    EXPECT_EQ(name.find("//"), std::string::npos);
}

TEST_F(TempFileNameGenTest, ManyNamesAreDistinctAndUseEveryLetter) {
    std::set<std::string> names;
    std::set<char> letters;
    for (int i = 0; i < 2000; ++i) {
        std::string name;
        ASSERT_TRUE(MakeTempFileName(dir_.string(), "QZ_", "TMP", 5, name));
        EXPECT_TRUE(names.insert(name).second) << name;
        // stem() drops ".TMP" and substr(3) drops the "QZ_" prefix, leaving only the drawn
        // letters.
        for (char c : fs::path(name).stem().string().substr(3)) letters.insert(c);
    }
    EXPECT_EQ(letters.size(), 26u);
    // Two thousand entries show that every call left its file in place.
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})), 2000u);
}

TEST_F(TempFileNameGenTest, AnExistingFileMakesItDrawAgainAndStaysUntouched) {
    SeedTempFileNameGenerator(20261214);
    std::string first;
    ASSERT_TRUE(MakeTempFileName(dir_.string(), "QZ_", "TMP", 5, first));
    velmor::test::writeFile(first, "someone's data");

    // Reseeding repeats the first draw, which now collides with the file written above, so a
    // second draw must be made.
    SeedTempFileNameGenerator(20261214); // the same first draw again
    std::string second;
    ASSERT_TRUE(MakeTempFileName(dir_.string(), "QZ_", "TMP", 5, second));
    EXPECT_NE(second, first);
    EXPECT_EQ(velmor::test::readFile(first), "someone's data");

    // The same with a folder of that name in the way.
    SeedTempFileNameGenerator(77);
    std::string probe;
    // The probe folder learns the first name for seed 77 without creating anything in withfolder.
    ASSERT_TRUE(MakeTempFileName(sub("probe"), "QZ_", "TMP", 5, probe));
    const std::string base = fs::path(probe).filename().string();
    fs::create_directories(dir_ / "withfolder" / base);
    SeedTempFileNameGenerator(77);
    std::string third;
    ASSERT_TRUE(MakeTempFileName(sub("withfolder"), "QZ_", "TMP", 5, third));
    EXPECT_NE(fs::path(third).filename().string(), base);
}

TEST_F(TempFileNameGenTest, APlantedSymlinkIsNeverFollowed) {
    // Find out which name the seeded generator draws first, then plant links under that name.
    SeedTempFileNameGenerator(4242);
    std::string probe;
    ASSERT_TRUE(MakeTempFileName(sub("probe"), "QZ_", "TMP", 5, probe));
    const std::string base = fs::path(probe).filename().string();

    fs::create_directories(dir_ / "attack");
    const fs::path victim = dir_ / "victim.txt";
    velmor::test::writeFile(victim, "precious");
    const fs::path missingVictim = dir_ / "would-be-created.txt";

    // Both a link to an existing file and a dangling link are tried. Each round recreates the link
    // and reseeds the generator, so the first draw hits the link again.
    for (const fs::path& target : {victim, missingVictim}) {
        const fs::path link = dir_ / "attack" / base;
        fs::remove(link);
        fs::create_symlink(target, link);
        SeedTempFileNameGenerator(4242);
        std::string name;
        ASSERT_TRUE(MakeTempFileName(sub("attack"), "QZ_", "TMP", 5, name));
        EXPECT_NE(fs::path(name).filename().string(), base);
        // The link stays a link and its target keeps its content, so the file was not opened
        // through the link.
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(velmor::test::readFile(victim), "precious");
        EXPECT_FALSE(fs::exists(missingVictim)); // a dangling link is not followed to create its target
        EXPECT_FALSE(fs::is_symlink(name));
    }
}

TEST_F(TempFileNameGenTest, UnsafePrefixesAndExtensionsAreRefused) {
    struct Case {
        std::string prefix, extension;
        int letters;
    };
    // Prefixes and extensions that contain a slash, equal "..", or hold an embedded NUL are
    // refused, as are letter counts of -1 and 201.
    for (const Case& c : {Case{"../QZ_", "TMP", 5}, Case{"a/b", "TMP", 5}, Case{"..", "TMP", 5}, Case{"QZ_", "..", 5},
                          Case{"QZ_", "x/y", 5}, Case{"QZ_", "/", 5}, Case{std::string("Q\0Z", 3), "TMP", 5},
                          Case{"QZ_", std::string("T\0", 2), 5}, Case{"QZ_", "TMP", -1}, Case{"QZ_", "TMP", 201}}) {
        std::string name = "stale";
        EXPECT_FALSE(MakeTempFileName(dir_.string(), c.prefix, c.extension, c.letters, name))
            << c.prefix << c.extension;
        // On refusal the output string is cleared and no file is created.
        EXPECT_TRUE(name.empty());
    }
    EXPECT_TRUE(fs::is_empty(dir_));
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "QZ_")); // nothing escaped upwards
    std::string ok;
    EXPECT_TRUE(MakeTempFileName(dir_.string(), "..x", "x..", 5, ok)); // dots inside a name are fine
}

TEST_F(TempFileNameGenTest, EmptyFolderMeansThePrivateDefaultFolder) {
    env_.set("XDG_CACHE_HOME", sub("cache"));
    const std::string folder = DefaultTempFolder();
    EXPECT_EQ(folder, sub("cache") + "/velmor/tmp");
    // Both the tmp folder and its parent are created with mode 0700.
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(sub("cache") + "/velmor"), 0700u);

    std::string name;
    ASSERT_TRUE(MakeTempFileName("", "QZ_", "TMP", 5, name));
    EXPECT_EQ(fs::path(name).parent_path(), fs::path(folder));

    // A folder that became too open is made private again.
    fs::permissions(folder, fs::perms(0755), fs::perm_options::replace);
    // Calling again after the folder was opened to 0755 returns the same path and sets the mode
    // back to 0700.
    EXPECT_EQ(DefaultTempFolder(), folder);
    EXPECT_EQ(modeOf(folder), 0700u);

    // A relative XDG_CACHE_HOME is ignored (XDG base directory rules): HOME/.cache is used.
    env_.set("HOME", sub("home"));
    env_.set("XDG_CACHE_HOME", "relative/cache");
    const std::string fromHome = DefaultTempFolder();
    EXPECT_EQ(fromHome, sub("home") + "/.cache/velmor/tmp");
    // The .cache folder made under HOME is private as well.
    EXPECT_EQ(modeOf(sub("home") + "/.cache"), 0700u);
}

TEST_F(TempFileNameGenTest, ADefaultFolderReplacedByALinkIsRefused) {
    env_.set("XDG_CACHE_HOME", sub("cache"));
    fs::create_directories(dir_ / "cache" / "velmor");
    fs::create_directories(dir_ / "elsewhere");
    fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "cache" / "velmor" / "tmp");
    // tmp is a link to another folder, so no folder is returned and nothing is written into the
    // link's target.
    EXPECT_EQ(DefaultTempFolder(), "");
    std::string name = "stale";
    EXPECT_FALSE(MakeTempFileName("", "QZ_", "TMP", 5, name));
    EXPECT_TRUE(name.empty());
    EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));

    // A link one folder higher is refused as well: the private folder would be made wherever it points.
    env_.set("XDG_CACHE_HOME", sub("cache2"));
    fs::create_directories(dir_ / "cache2");
    fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "cache2" / "velmor");
    EXPECT_EQ(DefaultTempFolder(), "");
    EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
}

TEST_F(TempFileNameGenTest, MissingFoldersAreCreatedAndAnImpossibleOneFallsBackToTheCurrentFolder) {
    std::string name;
    ASSERT_TRUE(MakeTempFileName(sub("a/b/c"), "QZ_", "TMP", 5, name));
    EXPECT_EQ(fs::path(name).parent_path(), dir_ / "a" / "b" / "c");

    velmor::test::writeFile(dir_ / "plainfile", "x");
    const fs::path previous = fs::current_path();
    fs::create_directories(dir_ / "cwd");
    fs::current_path(dir_ / "cwd");
    // plainfile is a regular file, so plainfile/sub cannot be created and the name falls back to
    // the current folder.
    const bool ok = MakeTempFileName(sub("plainfile/sub"), "QZ_", "TMP", 5, name);
    // The old current folder is restored before any assertion, so a failing one does not leave the
    // process in another folder.
    fs::current_path(previous);
    ASSERT_TRUE(ok);
    EXPECT_EQ(fs::path(name).parent_path(), dir_ / "cwd");
}

TEST_F(TempFileNameGenTest, MoveFolderFilesMovesRegularFilesOnly) {
    const fs::path src = dir_ / "src";
    const fs::path dst = dir_ / "dst";
    fs::create_directories(src / "subfolder");
    fs::create_directories(dst);
    velmor::test::writeFile(src / "a.dll", "A");
    velmor::test::writeFile(src / ".hidden", "H");
    velmor::test::writeFile(src / "noext", "N");
    velmor::test::writeFile(src / "velmor", "#!/bin/sh\n");
    fs::permissions(src / "velmor", fs::perms(0755), fs::perm_options::replace);
    velmor::test::writeFile(src / "subfolder" / "inner.txt", "I");
    velmor::test::writeFile(dst / "a.dll", "old");
    velmor::test::writeFile(dir_ / "outside.txt", "O");
    // A link in src points outside it; neither the link nor its target may be moved.
    fs::create_symlink(dir_ / "outside.txt", src / "link.txt");

    // The trailing slash on the destination is accepted.
    EXPECT_TRUE(MoveFolderFiles(src.string(), dst.string() + "/"));
    EXPECT_EQ(velmor::test::readFile(dst / "a.dll"), "A"); // replaced
    EXPECT_EQ(velmor::test::readFile(dst / ".hidden"), "H");
    EXPECT_EQ(velmor::test::readFile(dst / "noext"), "N");
    EXPECT_EQ(modeOf(dst / "velmor"), 0755u); // the program stays executable
    EXPECT_FALSE(fs::exists(src / "a.dll"));
    EXPECT_FALSE(fs::exists(src / ".hidden"));
    EXPECT_TRUE(fs::exists(src / "subfolder" / "inner.txt")); // folders are not walked
    EXPECT_FALSE(fs::exists(dst / "subfolder"));
    EXPECT_TRUE(fs::is_symlink(src / "link.txt")); // links are left alone
    EXPECT_FALSE(fs::exists(dst / "link.txt"));
    EXPECT_EQ(velmor::test::readFile(dir_ / "outside.txt"), "O");
    size_t inDest = 0;
    for (const auto& e : fs::directory_iterator(dst)) {
        (void)e;
        ++inDest;
    }
    EXPECT_EQ(inDest, 4u); // no work files left behind
}

TEST_F(TempFileNameGenTest, MoveFolderFilesEdgeCases) {
    fs::create_directories(dir_ / "empty");
    EXPECT_TRUE(MoveFolderFiles(sub("empty"), sub("dest"))); // nothing matched
    // A missing source folder counts as success, just like an empty one.
    EXPECT_TRUE(MoveFolderFiles(sub("missing"), sub("dest")));

    fs::create_directories(dir_ / "same");
    velmor::test::writeFile(dir_ / "same" / "f", "data");
    // Using the same folder as source and destination succeeds without touching the file.
    EXPECT_TRUE(MoveFolderFiles(sub("same"), sub("same")));
    EXPECT_EQ(velmor::test::readFile(dir_ / "same" / "f"), "data"); // a file is never moved onto itself

    // A destination that does not exist: nothing can be copied, the sources stay, the failure is reported.
    EXPECT_FALSE(MoveFolderFiles(sub("same"), sub("no/such/dest")));
    EXPECT_EQ(velmor::test::readFile(dir_ / "same" / "f"), "data");
}

} // namespace
