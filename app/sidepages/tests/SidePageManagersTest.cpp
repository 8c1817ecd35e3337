// The favorites and workspace managers over real files: round trips with Chinese names, the list rules of both file
// formats, and files that are damaged or cannot be read.
#include "IniFile.h"
#include "TFavoriteFilesManager.h"
#include "TProjectManager.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace velmor;
using namespace velmor::test;

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// ---- favorites

TEST(FavoriteFiles, RoundTripKeepsChineseNamesFoldersAndDuplicatesInOrder) {
    TestFolder dir("favorites");
    const std::string ini = dir.str("FAVORITE.INI");
    // The items include a duplicate, a folder with a trailing "/" and a name containing "=" and
    // ";". All must come back unchanged and in order.
    const Strings items{"/音乐/第一首 歌.mp3", "/音乐/第一首 歌.mp3", "/录音/会议/", "/a=b;c.wav"};
    {
        // The inner scope makes the destructor's save run before the file is read again.
        TFavoriteFilesManager m(ini);
        for (const auto& item : items) EXPECT_TRUE(m.Add(item));
    } // the destructor saves
    TFavoriteFilesManager again(ini);
    EXPECT_EQ(again.Items(), items);
    IniFile raw(ini);
    // Keys are numbered from 0, so key "2" is the third item, the folder.
    EXPECT_EQ(raw.readString("FavoriteFiles", "2", ""), "/录音/会议/");
}

TEST(FavoriteFiles, LoadStopsAtTheFirstMissingKeyAndSaveDropsWhatLiesBeyond) {
    TestFolder dir("favorites");
    const std::string ini = dir.str("FAVORITE.INI");
    // Key 2 is missing, so loading stops after key 1 and "/d.wav" is never read.
    writeFile(ini, "[FavoriteFiles]\n0=/a.wav\n1=/b.wav\n3=/d.wav\n");
    {
        TFavoriteFilesManager m(ini);
        EXPECT_EQ(m.Items(), (Strings{"/a.wav", "/b.wav"}));
        // Delete takes an index. Index 5 is out of range and fails, and the destructor's save
        // leaves only key 0, which then holds "/b.wav".
        EXPECT_TRUE(m.Delete(0));
        EXPECT_FALSE(m.Delete(5));
    }
    IniFile raw(ini);
    EXPECT_EQ(raw.readSection("FavoriteFiles"), (Strings{"0"}));
    EXPECT_EQ(raw.readString("FavoriteFiles", "0", ""), "/b.wav");
}

// A missing file loads as an empty list and still counts as writable.
TEST(FavoriteFiles, AMissingFileIsAnEmptyListThatTheFirstSaveCreates) {
    TestFolder dir("favorites");
    const std::string ini = dir.str("FAVORITE.INI");
    TFavoriteFilesManager m(ini);
    EXPECT_TRUE(m.Items().empty());
    EXPECT_TRUE(m.Writable());
    m.Add("/x.wav");
    EXPECT_TRUE(m.Save());
    EXPECT_TRUE(fs::exists(ini));
}

// A favorites file that could not be read is never written over: not by Save, not by the destructor.
TEST(FavoriteFiles, AFileThatCannotBeReadOrIsNoIniTextIsNamedAndNeverOverwritten) {
    TestFolder dir("favorites");
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"a folder in its place", [](const fs::path& p) { fs::create_directory(p); }},
        {"binary bytes", [](const fs::path& p) { writeFile(p, std::string("\x89PNG\r\n\x1a\n\0\0\x01", 11)); }},
        {"plain text", [](const fs::path& p) { writeFile(p, "这不是配置文件\n只是几行字\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / (std::string(c.what) + ".INI");
        c.make(file);
        // A folder has no contents to compare, so its expected text is empty and its comparison is
        // skipped below.
        const std::string before = fs::is_directory(file) ? "" : readFile(file);
        {
            // Scoped so the destructor runs, and would write, before the contents are compared.
            TFavoriteFilesManager m(file.string());
            EXPECT_FALSE(m.Writable());
            EXPECT_NE(m.LastError().find(file.string()), std::string::npos) << m.LastError();
            m.Add("/new.wav");
            EXPECT_FALSE(m.Save());
            EXPECT_NE(m.LastError().find(file.string()), std::string::npos);
        }
        if (!fs::is_directory(file)) { EXPECT_EQ(readFile(file), before); }
    }
}

// Loading from a folder fails but keeps the items and the file that was read before, so saving is
// still allowed.
TEST(FavoriteFiles, AFailedLoadKeepsTheListItHad) {
    TestFolder dir("favorites");
    writeFile(dir / "good.INI", "[FavoriteFiles]\n0=/a.wav\n");
    fs::create_directory(dir / "bad.INI");
    TFavoriteFilesManager m(dir.str("good.INI"));
    EXPECT_FALSE(m.Load(dir.str("bad.INI")));
    EXPECT_EQ(m.Items(), (Strings{"/a.wav"}));
    EXPECT_TRUE(m.Writable()); // the remembered file was read
}

// ---- workspaces

TEST(Workspace, NormalisingTrimsBlanksAndSeparatorsAtBothEndsRepeatedly) {
    // Blanks and '|' are stripped from both ends until neither remains, and inner blanks are kept.
    // A string of only separators becomes empty.
    const std::pair<const char*, const char*> cases[] = {
        {"  |/|A||  ", "/|A"}, {"/", "/"}, {"| | /|甲|乙 |", "/|甲|乙"}, {"|||", ""}, {"/|A B", "/|A B"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(TProjectManager::Normalize(in), out) << in;
}

TEST(Workspace, RoundTripKeepsNameGroupsSubGroupsFilesAndFolders) {
    TestFolder dir("workspace");
    const std::string vwk = dir.str("节目.vwk");
    TProjectManager p;
    p.New();
    p.ProjectName = "周末 节目";
    EXPECT_TRUE(p.AddGroup("/|采访"));
    EXPECT_TRUE(p.AddGroup("/|采访|第二天"));
    EXPECT_TRUE(p.AddGroup("/|音乐"));
    // Group paths start at "/" and are joined by '|', and a trailing separator is accepted. The
    // same path twice in one group is refused, and so is a group that does not exist. Paths
    // differing only in case are distinct.
    EXPECT_TRUE(p.AddFile("/", "/根/开场.wav"));
    EXPECT_TRUE(p.AddFile("/|采访|", "/录音/张三.mp3"));
    EXPECT_TRUE(p.AddFile("/|采访|第二天", "/录音/李四/"));
    EXPECT_TRUE(p.AddFile("/|音乐", "/音乐/A.wav"));
    EXPECT_TRUE(p.AddFile("/|音乐", "/音乐/a.wav")); // another file on Linux
    EXPECT_FALSE(p.AddFile("/|音乐", "/音乐/A.wav"));
    EXPECT_FALSE(p.AddFile("/|没有", "/x.wav"));
    // Until SaveToFile is given a name the workspace is untitled and unsaved; after a successful
    // save it is neither.
    EXPECT_FALSE(p.Saved());
    EXPECT_TRUE(p.Untitled());
    ASSERT_TRUE(p.SaveToFile(vwk));
    EXPECT_TRUE(p.Saved());
    EXPECT_FALSE(p.Untitled());

    IniFile raw(vwk);
    EXPECT_EQ(raw.readString("General", "ProjectName", ""), "周末 节目");
    // Groups are written in the order they were added, root first. Each FileN section holds the
    // files of group N, so File2 belongs to the second sub-group.
    EXPECT_EQ(readIniList(raw, "Group"), (Strings{"/", "/|采访", "/|采访|第二天", "/|音乐"}));
    EXPECT_EQ(readIniList(raw, "File2"), (Strings{"/录音/李四/"}));

    // The constructor taking a path loads it and leaves the workspace marked saved.
    TProjectManager q(vwk);
    EXPECT_EQ(q.FileName(), vwk);
    EXPECT_EQ(q.ProjectName, "周末 节目");
    EXPECT_EQ(q.Groups(), p.Groups());
    EXPECT_EQ(q.GroupFiles(), p.GroupFiles());
    EXPECT_TRUE(q.Saved());
}

TEST(Workspace, GroupKeysStopAtTheFirstGapAndSkipTheRoot) {
    TestFolder dir("workspace");
    struct Case {
        const char* text;
        Strings groups;
        std::vector<Strings> files;
    };
    // With no key 0 the group list stops at once, yet the root is always present and File0 is
    // still read. A repeated root is skipped, so "/|B" becomes group 2 and takes File2. An empty
    // value ends a list: in the last case the group "/|B" and the file after the empty key 1 are
    // never read.
    const Case cases[] = {
        {"[General]\nProjectName=x\n[Group]\n1=/|A\n[File0]\n0=/r.wav\n", {"/"}, {{"/r.wav"}}},
        {"[Group]\n0=/\n1=/|A\n2=/\n3=/|B\n[File1]\n0=/a.wav\n[File2]\n0=/b.wav\n",
         {"/", "/|A", "/|B"},
         {{}, {"/a.wav"}, {"/b.wav"}}},
        {"[Group]\n0=/\n1=/|A\n2=\n3=/|B\n[File1]\n0=/a1.wav\n1=\n2=/a3.wav\n", {"/", "/|A"}, {{}, {"/a1.wav"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeFile(dir / "w.vwk", c.text);
        TProjectManager p;
        ASSERT_TRUE(p.LoadFromFile(dir.str("w.vwk"))) << p.LastError();
        EXPECT_EQ(p.Groups(), c.groups);
        EXPECT_EQ(p.GroupFiles(), c.files);
    }
}

TEST(Workspace, ManyGroupsLoadInFileOrderWithRepeatsOnceAndTheirOwnFiles) {
    // Thousands of groups, each named twice (the second time in another spelling of the same path): the first
    // place wins, and the file sections follow the groups as loaded.
    TestFolder dir("workspace");
    constexpr int kGroups = 6000;
    std::string text = "[Group]\n0=/\n";
    Strings groups{"/"};
    std::vector<Strings> files{{}};
    for (int i = 1; i <= kGroups; ++i) {
        // Every third group is a sub-group of the group before it; for example i = 3 gives
        // "/|g2|s".
        const std::string path = i % 3 ? "/|g" + std::to_string(i) : "/|g" + std::to_string(i - 1) + "|s";
        // Key 2i-1 holds the path and key 2i holds it wrapped in " |" and "| ", which normalises
        // to the same path. Only the first occurrence is kept, so group i sits at index i.
        text += std::to_string(2 * i - 1) + "=" + path + "\n" + std::to_string(2 * i) + "= |" + path + "| \n";
        groups.push_back(path);
        files.push_back({"/take" + std::to_string(i) + ".wav"});
    }
    for (int i = 1; i <= kGroups; ++i)
        text += "[file" + std::to_string(i) + "]\n0=/take" + std::to_string(i) + ".wav\n";
    writeFile(dir / "many.vwk", text);
    TProjectManager p;
    ASSERT_TRUE(p.LoadFromFile(dir.str("many.vwk"))) << p.LastError();
    EXPECT_EQ(p.Groups(), groups);
    EXPECT_EQ(p.GroupFiles(), files);
    // The argument normalises to "/|g5", which is group 5.
    EXPECT_EQ(p.IndexOfGroup("|/|g5|"), 5);
}

TEST(Workspace, RemovingGroupsTakesTheirSubGroupsAndNeverTheRootsEntries) {
    TProjectManager p;
    p.New();
    p.AddGroup("/|A");
    p.AddGroup("/|A|B");
    p.AddGroup("/|AB");
    p.AddFile("/", "/root.wav");
    p.AddFile("/|A|B", "/b.wav");
    EXPECT_TRUE(p.RemoveGroup("/|A|B"));
    EXPECT_EQ(p.Groups(), (Strings{"/", "/|A", "/|AB"}));
    p.AddGroup("/|A|B");
    // The trailing separator is ignored; the sub-group "/|A|B" goes with "/|A".
    EXPECT_TRUE(p.RemoveGroup("/|A|"));
    EXPECT_EQ(p.Groups(), (Strings{"/", "/|AB"})); // "/|AB" is not inside "/|A"
    // Removing the root clears every group, but the files filed under the root stay, and neither
    // "/" nor a path of blanks and separators can be added as a group.
    EXPECT_TRUE(p.RemoveGroup("/"));
    EXPECT_EQ(p.Groups(), (Strings{"/"}));
    EXPECT_EQ(p.GroupFiles(), (std::vector<Strings>{{"/root.wav"}}));
    EXPECT_FALSE(p.AddGroup("/"));
    EXPECT_FALSE(p.AddGroup("  |  "));
}

TEST(Workspace, RemoveFileTakesTheFirstExactMatchOnlyAndAnEmptyGroupIsTheRoot) {
    TProjectManager p;
    p.New();
    p.AddFile("/", "/x/A.wav");
    p.AddFile("/", "/x/a.wav");
    // Matching is exact, so the upper-case path removes nothing. An empty group name means the
    // root.
    EXPECT_FALSE(p.RemoveFile("", "/X/A.WAV"));
    EXPECT_TRUE(p.RemoveFile("", "/x/a.wav"));
    EXPECT_EQ(p.GroupFiles()[0], (Strings{"/x/A.wav"}));
}

// Sections of groups that are gone stay in the file but are not read back: the group count decides.
TEST(Workspace, AnOlderSavesHigherFileSectionIsLeftInTheFileAndIgnored) {
    TestFolder dir("workspace");
    const std::string vwk = dir.str("w.vwk");
    TProjectManager p;
    p.New();
    p.AddGroup("/|A");
    p.AddGroup("/|B");
    p.AddFile("/|B", "/b.wav");
    ASSERT_TRUE(p.SaveToFile(vwk));
    p.RemoveGroup("/|B");
    ASSERT_TRUE(p.SaveToFile());
    // The second save leaves File2 from the first save in the file.
    EXPECT_EQ(readIniList(IniFile(vwk), "File2"), (Strings{"/b.wav"}));
    TProjectManager q(vwk);
    EXPECT_EQ(q.Groups(), (Strings{"/", "/|A"}));
    q.AddGroup("/|C");
    // The new group at index 2 starts empty instead of picking up the old section.
    EXPECT_TRUE(q.GroupFiles()[2].empty());
}

TEST(Workspace, ALoadThatFailsNamesTheFileAndChangesNothing) {
    TestFolder dir("workspace");
    fs::create_directory(dir / "folder.vwk");
    writeFile(dir / "binary.vwk", std::string("\0\x01\x02garbage\xff\xfe", 12));
    writeFile(dir / "text.vwk", "只是一段文字\n");
    writeFile(dir / "other.vwk", "[Settings]\nA=1\n");
    TProjectManager p;
    p.New();
    p.ProjectName = "mine";
    p.AddGroup("/|keep");
    p.AddFile("/|keep", "/k.wav");
    const auto groups = p.Groups();
    const auto files = p.GroupFiles();
    // The cases are a folder, binary bytes, plain text, an INI file without the workspace sections
    // and a file that does not exist. Each must fail with an error naming the path and leave the
    // name, groups, files and file name untouched.
    for (const char* name : {"folder.vwk", "binary.vwk", "text.vwk", "other.vwk", "missing.vwk"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(p.LoadFromFile(dir.str(name)));
        EXPECT_NE(p.LastError().find(dir.str(name)), std::string::npos) << p.LastError();
        EXPECT_EQ(p.Groups(), groups);
        EXPECT_EQ(p.GroupFiles(), files);
        EXPECT_EQ(p.ProjectName, "mine");
        EXPECT_TRUE(p.Untitled());
        EXPECT_FALSE(p.Saved());
        EXPECT_EQ(p.FileName(), "");
    }
}

TEST(Workspace, ASaveThatFailsKeepsTheWorkspaceUnsavedAndTheOldFile) {
    TestFolder dir("workspace");
    fs::create_directory(dir / "folder.vwk");
    writeFile(dir / "text.vwk", "只是一段文字\n");
    TProjectManager p;
    p.New();
    p.AddGroup("/|A");
    // The cases are a folder, an existing file that is not INI text, and a folder that does not
    // exist. Each fails, names its path, and leaves the workspace unsaved and untitled; the text
    // file keeps its contents.
    for (const char* name : {"folder.vwk", "text.vwk", "no/such/folder.vwk"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(p.SaveToFile(dir.str(name)));
        EXPECT_NE(p.LastError().find(dir.str(name)), std::string::npos) << p.LastError();
        EXPECT_FALSE(p.Saved());
        EXPECT_TRUE(p.Untitled());
    }
    EXPECT_EQ(readFile(dir / "text.vwk"), "只是一段文字\n");
    // A manager that was never given a file name fails to save or load without a name. Unlike one
    // after New(), it counts as saved and not untitled.
    TProjectManager none;
    EXPECT_FALSE(none.SaveToFile());
    EXPECT_FALSE(none.LoadFromFile());
    EXPECT_TRUE(none.Saved());
    EXPECT_FALSE(none.Untitled());
}

} // namespace
