// The install's file work as tables: the licence page as text, the old settings merged into the new ones, the sweep of
// known files, the version note read as data, versions compared as numbers, the manifests and the uninstall's files.

#include "HtmlToText.h"
#include "IniFile.h"
#include "InstallFiles.h"
#include "TDialogUninstall.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

using namespace velmor;
using velmor::test::putFile;
namespace fs = std::filesystem;

namespace {

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

std::string iniValue(const fs::path& file, const char* section, const char* key) {
    return IniFile(file.string()).readString(section, key, "<none>");
}

} // namespace

TEST(ConvertHTMLFile, TagsBreakLinesAsTheLowerCaseTagsSayAndEntitiesDecodeOnce) {
    const struct {
        const char* html;
        QStringList lines;
    } cases[] = {
        {"a<br>b<p>c<br>", {"a", "b", "", "c"}},
        {"x<hr>y<br>", {"x", QString(60, '='), "y"}},
        {"<body bgcolor=\"w\">t<br>", {"", QString(70, '*'), "t"}},
        {"one<BR>two<br>", {"onetwo"}},
        {"&amp;lt; &quot;q&quot; &nbsp;a&gt;&b<br>", {"&lt; \"q\"  a>&b"}},
        {"a   b<b>bold</b><pre>c<br>", {"a bboldc"}},
        {"tail<br>dropped", {"tail"}},
        {"split<b\nr>\nnext<br\n>end<br>", {"split", "next", "end"}}, // lines join before tags are read
    };
    test::TestFolder folder;
    for (const auto& c : cases) {
        putFile(folder / "page.html", c.html);
        // The list is seeded with "old" to show that the conversion replaces it rather than
        // appending.
        QStringList lines{"old"};
        ASSERT_TRUE(ConvertHTMLFile(q(folder / "page.html"), lines, 60, 70));
        EXPECT_EQ(lines, c.lines) << c.html;
    }
    QStringList kept{"kept"};
    // A missing file returns false and leaves the list as it was.
    EXPECT_FALSE(ConvertHTMLFile(q(folder / "missing.html"), kept, 60, 70));
    EXPECT_EQ(kept, QStringList{"kept"});
}

TEST(MergeSettings, OldSettingsAndPresetsComeIntoTheNewFilesAndTheUnderscoreFilesGo) {
    test::TestFolder folder;
    const fs::path src = folder.path();
    // The underscore files hold the old install's settings, and the plain names are the new
    // delivery's.
    putFile(src / "_VELMOR.INI", "[General]\nDisplayPath=1\nEmpty=\n[CurrentVersion]\nVersion=old\n[Other]\nX=1\n"
                                 "[DefaultRIFFInfo]\nISFT=old soft\nIART=me\n"
                                 "[DialogFileNew]\nItemDefault=a|1\nItem0=Same|9\nItem1=Mine|5\nName=n\n");
    putFile(src / "velmor.ini", "[CurrentVersion]\nVersion=new\n[DialogFileNew]\nItem0=Same|1\nItem1=Theirs|2\n");
    putFile(src / "_FAVORITE.INI", "[Favorite]\n0=/old\n");
    putFile(src / "FAVORITE.INI", "[Favorite]\n0=/new\n");
    putFile(src / "_update.ini", "[VELMOR]\nx=1\n");
    putFile(src / "update.ini", "[VELMOR]\nx=2\n");
    putFile(src / "PlugIn/_VelmorFilter1.ini", "[Echo]\nItemDefault=d|1\nItem0=User|3\n");
    putFile(src / "PlugIn/VelmorFilter1.ini", "[Echo]\nItem0=Factory|1\n");

    MergeSettings(q(src), "1.6.9.9");
    EXPECT_TRUE(fs::exists(src / "_VELMOR.INI")) << "an older version merges nothing";

    MergeSettings(q(src), "1.10.0.0"); // newer than 1.7.0.7111 by number
    const fs::path ini = src / "velmor.ini";
    // General keeps a non-empty old value and drops an empty one. CurrentVersion and other
    // sections stay as in the new file, and DefaultRIFFInfo takes only IART.
    EXPECT_EQ(iniValue(ini, "General", "DisplayPath"), "1");
    EXPECT_EQ(iniValue(ini, "General", "Empty"), "<none>");
    EXPECT_EQ(iniValue(ini, "CurrentVersion", "Version"), "new");
    EXPECT_EQ(iniValue(ini, "Other", "X"), "<none>");
    EXPECT_EQ(iniValue(ini, "DefaultRIFFInfo", "ISFT"), "<none>");
    EXPECT_EQ(iniValue(ini, "DefaultRIFFInfo", "IART"), "me");
    EXPECT_EQ(iniValue(ini, "DialogFileNew", "ItemDefault"), "a|1");
    EXPECT_EQ(iniValue(ini, "DialogFileNew", "Item0"), "Same|1") << "the same preset keeps the new values";
    EXPECT_EQ(iniValue(ini, "DialogFileNew", "Item1"), "Mine|5") << "a user's preset replaces another name";
    EXPECT_EQ(iniValue(ini, "DialogFileNew", "Name"), "<none>");
    // FAVORITE.INI takes the old value while update.ini keeps the new one.
    EXPECT_EQ(iniValue(src / "FAVORITE.INI", "Favorite", "0"), "/old");
    EXPECT_EQ(iniValue(src / "update.ini", "VELMOR", "x"), "2");
    EXPECT_EQ(iniValue(src / "PlugIn/VelmorFilter1.ini", "Echo", "ItemDefault"), "d|1");
    EXPECT_EQ(iniValue(src / "PlugIn/VelmorFilter1.ini", "Echo", "Item0"), "User|3");
    // Every underscore copy is deleted after a merge, the plug-in folder's included.
    for (const char* gone : {"_VELMOR.INI", "_FAVORITE.INI", "_update.ini", "PlugIn/_VelmorFilter1.ini"})
        EXPECT_FALSE(fs::exists(src / gone)) << gone;
}

TEST(InstallVersions, VersionsCompareByNumberAndTheNoteIsReadAsData) {
    // Versions compare part by part as numbers, so 10 beats 7, and missing parts count as zero.
    EXPECT_GT(compareVersions("1.10.0.0", "1.7.0.7111"), 0);
    EXPECT_LT(compareVersions("1.7", "1.7.0.7111"), 0);
    EXPECT_EQ(compareVersions("2.0", "2.0.0.0"), 0);
    EXPECT_LT(compareVersions("", "1.7.0.7111"), 0);
    EXPECT_GT(compareVersions("2.0.0.5", "10beta"), 0) << "not numbers: compared as bytes";

    const fs::path bin = std::getenv("VELMOR_BIN_DIR");
    QString version = "unchanged";
    // The version is read from the note in the built program.
    GetFileVersionText(q(bin / "velmor"), version);
    EXPECT_EQ(version, "2.0.0.5");
    test::TestFolder folder;
    putFile(folder / "text", "not ELF");
    // A file that is not ELF sets an empty version; a missing file leaves the variable untouched.
    GetFileVersionText(q(folder / "text"), version);
    EXPECT_EQ(version, "");
    version = "unchanged";
    GetFileVersionText(q(folder / "missing"), version);
    EXPECT_EQ(version, "unchanged");
}

TEST(DeleteKnownFiles, KnownNamesInAnyCaseGoSettingsMoveAndOnlyWhatTheOldManifestListsIsDeleted) {
    test::TestFolder folder;
    const fs::path t = folder / "target", s = folder / "source";
    fs::create_directories(s);
    // Known names planted in mixed case, next to names that are not known.
    for (const char* name : {"readme.HTML", "velmor", "VELMOR.INI", "Mirrow.so", "COPYING", "notes.txt", "update.ini"})
        putFile(t / name, name);
    putFile(s / "_update.ini", "mine");
    fs::create_symlink("/usr/bin/true", t / "flac");
    std::vector<int> steps;
    // Only listed names are deleted. Settings are handled apart from the list: they move into the
    // source with the "_" prefix.
    const QSet<QString> listed{"velmor", "readme.HTML", "flac"};
    DeleteKnownFiles(
        q(t), q(s) + "/_", true, [&](int position) { steps.push_back(position); }, &listed);
    EXPECT_FALSE(fs::exists(t / "readme.HTML"));
    EXPECT_FALSE(fs::exists(t / "velmor"));
    EXPECT_FALSE(fs::is_symlink(t / "flac"));
    // Deleting the flac link must not touch /usr/bin/true, the file it points to.
    EXPECT_TRUE(fs::exists("/usr/bin/true")) << "a link goes, never what it points to";
    EXPECT_TRUE(fs::exists(t / "Mirrow.so")) << "a known name the old install did not list stays";
    EXPECT_TRUE(fs::exists(t / "COPYING"));
    EXPECT_TRUE(fs::exists(t / "notes.txt"));
    EXPECT_TRUE(fs::exists(s / "_VELMOR.INI"));
    // update.ini stays because _update.ini already exists in the source, and that file keeps its
    // "mine".
    EXPECT_TRUE(fs::exists(t / "update.ini")) << "an existing moved file is not replaced";
    std::ifstream kept(s / "_update.ini");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine");
    // Positions in the list, in the folder's name order: Mirrow.so, VELMOR.INI, flac, readme.HTML, update.ini, velmor.
    std::vector<int> expected;
    // Each step reports the 1-based position of the name in knownFileNames. readme.HTML is looked
    // up as readme.html, its spelling in the list.
    for (const char* name : {"Mirrow.so", "VELMOR.INI", "flac", "readme.html", "update.ini", "velmor"})
        expected.push_back(int(knownFileNames().indexOf(name, 0)) + 1);
    EXPECT_EQ(steps, expected);

    // Without a prefix or a list, every remaining known name is deleted, settings included.
    DeleteKnownFiles(q(t), {}, false, nullptr);
    EXPECT_FALSE(fs::exists(t / "Mirrow.so"));
    EXPECT_FALSE(fs::exists(t / "update.ini"));
    EXPECT_TRUE(fs::exists(t / "COPYING")) << "generic names are no longer known";
}

TEST(InstallManifests, AManifestThatClimbsOutIsRefusedAndMovesKeepLinksAsLinks) {
    test::TestFolder folder;
    // Blank lines in a manifest are skipped.
    putFile(folder / "m1", "velmor\nPlugIn/a.so\n\n");
    EXPECT_EQ(readManifest(q(folder / "m1")), QStringList({"velmor", "PlugIn/a.so"}));
    // One entry that climbs out of the folder, or that is absolute, empties the whole manifest.
    putFile(folder / "m2", "velmor\n../../etc/passwd\n");
    EXPECT_TRUE(readManifest(q(folder / "m2")).isEmpty());
    putFile(folder / "m3", "/etc/passwd\n");
    EXPECT_TRUE(readManifest(q(folder / "m3")).isEmpty());

    const fs::path s = folder / "s", t = folder / "t";
    putFile(s / "velmor", "p");
    putFile(s / "Help/0.html", "h");
    fs::create_directories(s / "BACKEND");
    fs::create_symlink("/usr/bin/flac", s / "BACKEND/flac");
    // moveFiles creates the subfolders it needs and moves a link as a link.
    ASSERT_TRUE(moveFiles(q(s), q(t), {"velmor", "Help/0.html", "BACKEND/flac"}));
    EXPECT_EQ(fs::read_symlink(t / "BACKEND/flac"), "/usr/bin/flac");
    EXPECT_FALSE(fs::exists(s / "velmor"));
    // A listed file missing from the source makes moveFiles return false.
    EXPECT_FALSE(moveFiles(q(s), q(t), {"missing"}));

    putFile(t / "mine.txt", "user");
    // The listed files go and so do the folders they leave empty; the user's file keeps t.
    removeInstalledFiles(q(t), {"velmor", "Help/0.html", "BACKEND/flac"});
    EXPECT_FALSE(fs::exists(t / "Help"));
    EXPECT_FALSE(fs::exists(t / "BACKEND"));
    EXPECT_TRUE(fs::exists(t / "mine.txt")) << "a user's file keeps its folder";
    fs::remove(t / "mine.txt");
    // An empty list still prunes empty folders, t itself included.
    removeInstalledFiles(q(t), {});
    EXPECT_FALSE(fs::exists(t));
}

TEST(UninstallFiles, InstalledAndSettingsFilesGoAndTheFolderWithThemUnlessAUsersFileIsLeft) {
    for (const bool usersFile : {true, false}) {
        test::TestFolder folder;
        const fs::path p = folder / "Velmor";
        for (const char* file : {"velmor", "license.html", "Help/0.html", "PlugIn/Quillet.so",
                                 "PlugIn/QuilletHelp/1.html", "velmor.ini", "FAVORITE.INI", "PlugIn/VelmorFilter1.ini"})
            putFile(p / file, "x");
        fs::create_directories(p / "BACKEND");
        fs::create_symlink("/usr/bin/true", p / "BACKEND/flac");
        ASSERT_TRUE(
            writeManifest(q(p / kInstallManifestName), {"velmor", "license.html", "Help/0.html", "PlugIn/Quillet.so",
                                                        "PlugIn/QuilletHelp/1.html", "BACKEND/flac"}));
        // COPYING is neither in the manifest nor a known name, so uninstall leaves it.
        putFile(p / "COPYING", "not ours: no install listed it");
        if (usersFile) putFile(p / "PlugIn/mine.txt", "mine");
        // A null step callback is accepted.
        uninstallFiles(q(p), nullptr);
        if (usersFile) {
            std::vector<std::string> left;
            for (const auto& e : fs::recursive_directory_iterator(p))
                left.push_back(fs::relative(e.path(), p).string());
            std::sort(left.begin(), left.end());
            // COPYING keeps the program folder and mine.txt keeps PlugIn; Help and BACKEND go.
            EXPECT_EQ(left, (std::vector<std::string>{"COPYING", "PlugIn", "PlugIn/mine.txt"}));
        } else {
            fs::remove(p / "COPYING");
            // The first run already removed the manifest. Once COPYING is gone the folder is
            // empty, so this second run removes it.
            uninstallFiles(q(p), nullptr);
            EXPECT_FALSE(fs::exists(p));
        }
        // The flac link's target outside the folder is never deleted.
        EXPECT_TRUE(fs::exists("/usr/bin/true"));
    }
}

TEST(UninstallFiles, AFolderOfOursReplacedByALinkGoesAsTheLinkAndWhatItPointsToStays) {
    for (const std::string sub : {"PlugIn", "BACKEND"}) {
        test::TestFolder folder, elsewhere("elsewhere");
        const fs::path p = folder / "Velmor";
        putFile(p / "velmor", "x");
        // CORVAND.INI has a settings-style name and sits behind the link, where the sweep must not
        // reach it.
        for (const char* name : {"Corvand.so", "CORVAND.INI", "flac", "QuilletHelp/1.html"})
            putFile(elsewhere / name, name);
        fs::create_symlink(elsewhere.path(), p / sub);
        // The manifest names files through the linked subfolder.
        ASSERT_TRUE(writeManifest(q(p / kInstallManifestName), {"velmor", QString::fromStdString(sub) + "/Corvand.so",
                                                                QString::fromStdString(sub) + "/flac",
                                                                QString::fromStdString(sub) + "/QuilletHelp/1.html"}));
        uninstallFiles(q(p), nullptr);
        // Nothing behind the link is deleted, whether listed or a settings name.
        EXPECT_EQ(test::folderNames(elsewhere.path()),
                  (std::vector<std::string>{"CORVAND.INI", "Corvand.so", "QuilletHelp", "flac"}))
            << sub;
        EXPECT_TRUE(fs::exists(elsewhere / "QuilletHelp/1.html")) << sub;
        // The link itself is removed, which leaves the program folder empty, so that goes too.
        EXPECT_FALSE(fs::exists(fs::symlink_status(p / sub))) << sub << ": the link itself goes";
        EXPECT_FALSE(fs::exists(p)) << sub;
    }
}
