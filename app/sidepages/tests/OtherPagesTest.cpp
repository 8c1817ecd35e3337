// The file browser, favorites and workspace pages in the main window offscreen, over the real document manager,
// WavIO.so and real files in a temporary folder.
#include "FormMainFixture.h"
#include "IniFile.h"
#include "TFavoriteFilesManager.h"
#include "TProjectManager.h"
#include "TabSheetFavoriteFiles.h"
#include "TabSheetFileBrowser.h"
#include "TabSheetProject.h"
#include "TestFiles.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::test;

namespace fs = std::filesystem;

namespace {

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

class SidePages : public ::testing::Test {
protected:
    SidePages() { window().show(); }
    TFormMain& window() { return *f.window; }
    // Returns the first descendant of the window with this object name and type, or nullptr when
    // there is none; the browser test relies on the nullptr to see that a page has not built its
    // widgets yet.
    template <typename T = QWidget> T* child(const char* name) { return window().findChild<T*>(name); }
    // Lists, in the order they were asked, the dialogs of one kind that the scripted prompts
    // answered. For OpenFiles it keeps the folder the dialog started in, and for other kinds the
    // request text, so a test can see where File > Open was pointed.
    QStringList asked(ScriptedPrompts::Asked::Kind kind) {
        QStringList out;
        for (const auto& a : f.prompts.asked())
            if (a.kind == kind)
                out << (a.kind == ScriptedPrompts::Asked::Kind::OpenFiles ? a.file.folder : a.request.text);
        return out;
    }

    // Owns the main window and the scripted prompts; window() dereferences f.window, so it is only
    // usable until a test resets that pointer.
    FormMainFixture f;
};

// ---- file browser

TEST(FileBrowserFilter, FoldersAlwaysShowFilesByTheirExtensionAsASubstringOfTheMasks) {
    const QString masks = "*.MP3;*.MP2";
    // Each row gives whether the entry is a folder, its name, the filter, and whether the browser
    // should show it.
    struct Case {
        bool folder;
        const char* name;
        const char* filter;
        bool shown;
    };
    // The comparison ignores case and matches the extension as a substring of the mask text, so
    // "x.mp" is shown because "MP" occurs in "*.MP3". A name with no extension shows only under
    // "*.*", and a name that starts with a dot is hidden. Folders are always shown, even "dir.wav"
    // under "*.MP3".
    const Case cases[] = {
        {false, "a.mp3", "*.MP3;*.MP2", true},    {false, "b.MP2", "*.MP3;*.MP2", true},
        {false, "c.wav", "*.MP3;*.MP2", false},   {false, "noext", "*.MP3;*.MP2", false},
        {true, "sub", "*.MP3;*.MP2", true},       {false, "x.mp", "*.MP3;*.MP2", true},
        {false, ".bashrc", "*.MP3;*.MP2", false}, {false, "noext", "*.*", true},
        {false, "歌.Mp3", "*.MP3", true},         {true, "dir.wav", "*.MP3", true},
    };
    // The name and filter are streamed into the failure message so a failing row can be found.
    for (const Case& c : cases)
        EXPECT_EQ(FileBrowserAccepts(c.folder, QString::fromUtf8(c.name), c.filter), c.shown) << c.name << c.filter;
}

TEST_F(SidePages, TheBrowserListsAFolderThroughItsFilterAndOpensADoubleClickedFile) {
    // Five entries in all: the sub-folder, three plain files and one wave made by the fixture. The
    // wait below counts to that number.
    const fs::path dir = f.root() / "浏览";
    fs::create_directories(dir / "子文件夹");
    for (const char* name : {"a.mp3", "b.MP2", "noext"}) writeFile(dir / name, "x");
    f.wave("浏览/c.wav", {});
    auto* page = window().FileBrowserPage();
    // Hidden at start, the page has made nothing yet.
    ASSERT_EQ(child<QTreeView>("ShellTreeView"), nullptr);
    // Setting a root folder is what makes the page build its tree view, which the next lookup
    // checks.
    page->SetRootFolder(q(dir));
    auto* tree = child<QTreeView>("ShellTreeView");
    ASSERT_NE(tree, nullptr);
    auto* files = page->findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    // The model reads folders on a thread of its own: wait until it has listed all five.
    const QModelIndex folder = files->index(q(dir));
    for (int i = 0; i < 200 && files->rowCount(folder) < 5; ++i) {
        if (files->canFetchMore(folder)) files->fetchMore(folder);
        QTest::qWait(20);
    }
    ASSERT_EQ(files->rowCount(folder), 5);
    // Reads the names under the tree's root index through tree->model(), which is the model the
    // view shows after filtering. The names are sorted so the check does not depend on the view's
    // order.
    auto shown = [&] {
        QStringList names;
        for (int i = 0; i < tree->model()->rowCount(tree->rootIndex()); ++i)
            names << tree->model()->index(i, 0, tree->rootIndex()).data().toString();
        names.sort();
        return names;
    };
    // The filter string alternates description and mask, separated by '|'. Three pairs give three
    // combo entries, and the first pair's mask becomes the active filter.
    page->SetFilters("MPEG 音频|*.MP3;*.MP2|WAV 音频|*.wav|所有文件|*.*");
    EXPECT_EQ(child<QComboBox>("ComboBoxFilters")->count(), 3);
    EXPECT_EQ(page->FileBrowserFilter, "*.MP3;*.MP2");
    // Under the MPEG masks, c.wav and the file with no extension are hidden and the folder still
    // shows.
    EXPECT_EQ(shown(), (QStringList{"a.mp3", "b.MP2", "子文件夹"}));
    // Entry 2 is "*.*", which shows every entry, including the file with no extension.
    child<QComboBox>("ComboBoxFilters")->setCurrentIndex(2);
    EXPECT_EQ(shown(), (QStringList{"a.mp3", "b.MP2", "c.wav", "noext", "子文件夹"}));

    // Entry 1 leaves only the wave and the folder.
    child<QComboBox>("ComboBoxFilters")->setCurrentIndex(1);
    ASSERT_EQ(shown(), (QStringList{"c.wav", "子文件夹"}));
    // The two visible rows are searched for c.wav rather than assumed to be in a given order.
    for (int i = 0; i < 2; ++i) {
        const QModelIndex index = tree->model()->index(i, 0, tree->rootIndex());
        if (index.data().toString() == "c.wav") tree->setCurrentIndex(index);
    }
    // The double-click handler opens the current file through the document manager, so the active
    // view must carry the file's full path.
    page->ShellTreeViewDblClick();
    ASSERT_FALSE(window().Manager().NoActiveWave());
    std::string name;
    window().Manager().ActiveView().GetFileName(name);
    EXPECT_EQ(name, (dir / "c.wav").string());
}

// ---- favorites

class Favorites : public SidePages {
protected:
    QListWidget* list() { return child<QListWidget>("LongCheckListBoxFavoriteFiles"); }
    QStringList rows() {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i) out << list()->item(i)->text();
        return out;
    }
    // Switches to the favorites tab first so the list has real geometry. It then clicks 5 px
    // inside the right edge of the row, on its text rather than its check box.
    void clickText(int row) {
        child<QTabWidget>("PageControlMultiFunction")->setCurrentWidget(window().FavoritesPage());
        const QRect r = list()->visualItemRect(list()->item(row));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 5, r.center().y()));
    }
};

TEST_F(Favorites, AddRemoveAndOpenByTheCheckAndFocusRules) {
    const fs::path a = f.wave("甲.wav", {}), b = f.wave("乙.wav", {});
    // Each answerFiles queues the file list for the next Open Files dialog. The menu command adds
    // two rows, the popup command adds a duplicate of the first, and the folder command adds the
    // folder with a trailing "/".
    f.prompts.answerFiles({q(a), q(b)});
    f.command("MItemFavoriteAdd")->trigger();
    f.prompts.answerFiles({q(a)});
    f.command("PPMItemFavoriteAdd")->trigger();
    f.prompts.answerFolder(q(f.root() / "文件夹"));
    f.command("MItemFavoriteAddFolder")->trigger();
    f.command("MItemFavoriteAddFolder")->trigger(); // cancelled: nothing
    // Rows keep the order they were added in, duplicates included; a folder row ends in "/".
    EXPECT_EQ(rows(), (QStringList{q(a), q(b), q(a), q(f.root() / "文件夹") + "/"}));

    // A click on a row's text toggles its check as its box would.
    clickText(1);
    EXPECT_EQ(list()->item(1)->checkState(), Qt::Checked);
    clickText(1);
    EXPECT_EQ(list()->item(1)->checkState(), Qt::Unchecked);

    // Nothing checked: only the focused row goes.
    list()->setCurrentRow(2);
    f.command("MItemFavoriteRemoveSelected")->trigger();
    EXPECT_EQ(rows(), (QStringList{q(a), q(b), q(f.root() / "文件夹") + "/"}));

    // Checked rows and the focused one open; each is unchecked; the folder row starts File > Open there.
    list()->item(0)->setCheckState(Qt::Checked);
    list()->setCurrentRow(2);
    f.command("PPMItemFavoriteOpenSelected")->trigger();
    EXPECT_EQ(list()->item(0)->checkState(), Qt::Unchecked);
    std::string name;
    window().Manager().ActiveView().GetFileName(name);
    EXPECT_EQ(name, a.string());
    EXPECT_EQ(asked(ScriptedPrompts::Asked::Kind::OpenFiles).last(), q(f.root() / "文件夹") + "/");

    // Select-all checks every row and invert then clears them all. After checking row 1 and
    // inverting again, rows 0 and 2 are checked and row 1 is not.
    f.command("PPMItemFavoriteFilesSelectAll")->trigger();
    f.command("PPMItemFavoriteFilesSelectInvert")->trigger();
    list()->item(1)->setCheckState(Qt::Checked);
    f.command("PPMItemFavoriteFilesSelectInvert")->trigger();
    EXPECT_EQ(list()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list()->item(1)->checkState(), Qt::Unchecked);
}

TEST_F(Favorites, AddCurrentAndAllOpenDocumentsAndTheFileIsWrittenOnExit) {
    const fs::path a = f.wave("a.wav", {}), b = f.wave("b.wav", {});
    f.open(a);
    f.open(b);
    // The untitled document becomes active, so the first AddCurrent has no file to add and adds no
    // row.
    ASSERT_TRUE(window().Manager().NewFile(MakeWaveFormat(44100, 2, 16))); // untitled: not a file to keep
    // Brings the window's views up to date with the manager before the file list is clicked.
    window().RefreshAll();
    f.command("MItemFavoriteAddCurrent")->trigger();
    // Clicking file-list row 1 makes the first wave active, as the row added next shows. AddAll
    // then appends both named files, skips the untitled one and leaves document 1 active.
    window().FileListOnClick(1);
    f.command("MItemFavoriteAddCurrent")->trigger();
    f.command("MItemFavoriteAddAll")->trigger();
    EXPECT_EQ(rows(), (QStringList{q(a), q(a), q(b)}));
    EXPECT_EQ(window().Manager().GetActiveWave(), 1);
    // The favorites file the page saves to lives in the fixture's root folder.
    const std::string ini = (f.root() / "FAVORITE.INI").string();
    EXPECT_TRUE(window().FavoritesPage()->SaveFavorites());
    // readIniList returns the values of the section's numbered keys in order.
    EXPECT_EQ(readIniList(IniFile(ini), "FavoriteFiles"),
              (std::vector<std::string>{a.string(), a.string(), b.string()}));
}

// The favorites file holds bytes that are not INI text. Opening it shows exactly one message, and
// that message names its path.
TEST_F(Favorites, AFavoritesFileThatCannotBeReadIsReportedAndKept) {
    const fs::path bad = f.root() / "bad" / "FAVORITE.INI";
    fs::create_directories(bad.parent_path());
    writeFile(bad, "\x01\x02 binary\n");
    window().FavoritesPage()->OpenFavorites(bad.string());
    ASSERT_EQ(f.prompts.texts().size(), 1);
    EXPECT_TRUE(f.prompts.texts()[0].contains(q(bad)));
    // The added row exists only in memory: SaveFavorites refuses to write it.
    f.prompts.answerFiles({"/x.wav"});
    f.command("MItemFavoriteAdd")->trigger();
    EXPECT_FALSE(window().FavoritesPage()->SaveFavorites());
    // Destroying the window runs the manager's own save on exit, and the file's bytes must still
    // be unchanged afterwards.
    f.window.reset(); // the manager's own save on exit does not write either
    EXPECT_EQ(readFile(bad), "\x01\x02 binary\n");
}

// ---- workspace

class Workspace : public SidePages {
protected:
    QTreeWidget* tree() { return child<QTreeWidget>("TreeViewProject"); }
    // The label shows "*" while the workspace has unsaved changes and is empty once it is saved.
    QString saved() { return child<QLabel>("LabelProjectSaved")->text(); }
    // The tree as lines of "depth:text".
    QStringList shape() {
        QStringList out;
        // Held in a std::function so the lambda can call itself.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* node, int depth) {
            out << QString::number(depth) + ":" + node->text(0);
            for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), depth + 1);
        };
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) walk(tree()->topLevelItem(i), 0);
        return out;
    }
    QTreeWidgetItem* node(const QString& text) {
        // MatchRecursive searches every level; the first match is returned, or nullptr when none
        // matches.
        const auto found = tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
};

// With no workspace open, only New and Open are enabled, and the tree and the name edit are
// disabled. The tree still shows the bare root.
TEST_F(Workspace, StartsClosedWithOnlyNewAndOpen) {
    for (const char* name : {"MItemProjectNew", "MItemProjectOpen", "PPMItemProjectNew", "PPMItemProjectOpen"})
        EXPECT_TRUE(f.command(name)->isEnabled()) << name;
    for (const char* name : {"MItemProjectSave", "MItemProjectClose", "MItemProjectAddGroup", "PPMItemProjectAdd",
                             "PPMItemProjectOpenSelected"})
        EXPECT_FALSE(f.command(name)->isEnabled()) << name;
    EXPECT_FALSE(tree()->isEnabled());
    EXPECT_FALSE(child("EditProjectName")->isEnabled());
    EXPECT_EQ(shape(), QStringList{"0:/"});
}

TEST_F(Workspace, NewGroupsEntriesSaveAsAndReopen) {
    const fs::path a = f.wave("采访.wav", {});
    f.open(a);
    // A new workspace starts unsaved and enables the group commands.
    f.command("MItemProjectNew")->trigger();
    EXPECT_TRUE(f.command("MItemProjectAddGroup")->isEnabled());
    EXPECT_EQ(saved(), "*");
    f.prompts.answerText("第一天");
    f.command("MItemProjectAddGroup")->trigger();
    // The prompt text is compared exactly, trailing blanks included.
    EXPECT_EQ(f.prompts.asked().back().request.text, "请输入分组名：      ");
    // New leaves the root selected, so the active document becomes an entry under the root. It is
    // listed at depth 0 after the root's groups.
    f.command("MItemProjectAddCurrent")->trigger(); // root selected: a root entry
    tree()->setCurrentItem(node("第一天"));
    f.prompts.answerText("上午");
    // The popup command adds the group under the selected one. The same name again is refused with
    // the message checked below.
    f.command("PPMItemProjectAddGroup")->trigger();
    f.prompts.answerText("上午");
    f.command("MItemProjectAddGroup")->trigger(); // a duplicate is refused
    EXPECT_EQ(f.prompts.texts().last(), "重复的分组名或使用了／作为组名！");
    tree()->setCurrentItem(node("上午"));
    f.prompts.answerFolder(q(f.root() / "素材"));
    // The folder entry gets a trailing "/". The second AddCurrent is ignored because a group holds
    // each file once.
    f.command("MItemProjectAddFolder")->trigger();
    f.command("MItemProjectAddCurrent")->trigger();
    f.command("MItemProjectAddCurrent")->trigger(); // once per group
    EXPECT_EQ(shape(),
              (QStringList{"0:/", "1:第一天", "2:上午", "3:" + q(f.root() / "素材") + "/", "3:" + q(a), "0:" + q(a)}));
    // While an entry is selected the group commands do nothing.
    tree()->setCurrentItem(node(q(f.root() / "素材") + "/"));
    f.command("MItemProjectAddGroup")->trigger();
    // The group path stays the entry's own group. Normalize strips the trailing separator that
    // SelectedGroupPath can return.
    EXPECT_EQ(TProjectManager::Normalize(window().ProjectPage()->SelectedGroupPath().toStdString()), "/|第一天|上午");

    child<QLineEdit>("EditProjectName")->setText("节目");
    const fs::path vwk = f.root() / "节目.vwk";
    // The answer has no extension, and the saved file appears with ".vwk" added. The saved mark
    // clears and the name edit's text is written as ProjectName.
    f.prompts.answerFiles({q(f.root() / "节目")});
    f.command("MItemProjectSave")->trigger(); // untitled: Save as
    EXPECT_EQ(saved(), "");
    ASSERT_TRUE(fs::exists(vwk));
    EXPECT_EQ(IniFile(vwk.string()).readString("General", "ProjectName", ""), "节目");

    // Closing empties the tree to the bare root and disables Save. Reopening restores the name and
    // all six lines, and Save is enabled again.
    f.command("MItemProjectClose")->trigger();
    EXPECT_EQ(shape(), QStringList{"0:/"});
    EXPECT_FALSE(f.command("MItemProjectSave")->isEnabled());
    f.prompts.answerFiles({q(vwk)});
    f.command("PPMItemProjectOpen")->trigger();
    EXPECT_EQ(child<QLineEdit>("EditProjectName")->text(), "节目");
    EXPECT_EQ(shape().size(), 6);
    EXPECT_TRUE(f.command("MItemProjectSave")->isEnabled());

    // Remove an entry, then a group with its sub-group; Save writes back to the file without a dialog.
    tree()->setCurrentItem(node("第一天"));
    // Removing a group also removes its sub-group and their entries; only the root and its own
    // entry remain.
    f.command("MItemProjectRemoveItem")->trigger();
    EXPECT_EQ(shape(), (QStringList{"0:/", "0:" + q(a)}));
    // Save on a workspace that already has a file asks no dialog, so the count of prompts stays
    // the same.
    const size_t dialogs = f.prompts.asked().size();
    f.command("MItemProjectSave")->trigger();
    EXPECT_EQ(f.prompts.asked().size(), dialogs);
    EXPECT_EQ(readIniList(IniFile(vwk.string()), "Group"), std::vector<std::string>{"/"});

    // Opening the selected entry opens the document; a folder entry starts File > Open there.
    f.command("MItemFileCloseAll")->trigger();
    tree()->setCurrentItem(node(q(a)));
    f.command("PPMItemProjectOpenSelected")->trigger();
    EXPECT_FALSE(window().Manager().NoActiveWave());
}

// An unsaved workspace is never dropped: when the save the user asked for does not happen, the command stops.
TEST_F(Workspace, ASaveThatIsCancelledOrFailsStopsNewOpenCloseAndTheWindowsClose) {
    // One group gives the workspace unsaved content to protect.
    f.command("MItemProjectNew")->trigger();
    f.prompts.answerText("保留");
    f.command("MItemProjectAddGroup")->trigger();
    const QStringList before = shape();
    struct Step {
        const char* command;
        QString saveAs; // "" cancels the dialog
    };
    // A folder named like a workspace file, so that saving to it fails.
    const fs::path folder = f.root() / "目录.vwk";
    fs::create_directory(folder);
    // Each step answers Yes to the save question. The first three then cancel Save As because no
    // file answer is queued; the last one names the folder, and that save fails. Each time the
    // command must leave the tree, the unsaved mark and Save as they were.
    const Step steps[] = {
        {"MItemProjectNew", ""}, {"MItemProjectOpen", ""}, {"MItemProjectClose", ""}, {"MItemProjectClose", q(folder)}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        f.prompts.answer(PromptAnswer::Yes);
        if (!s.saveAs.isEmpty()) f.prompts.answerFiles({s.saveAs});
        f.command(s.command)->trigger();
        EXPECT_EQ(shape(), before);
        EXPECT_EQ(saved(), "*");
        EXPECT_TRUE(f.command("MItemProjectSave")->isEnabled());
    }
    EXPECT_TRUE(f.prompts.texts().last().contains(q(folder))); // the failed save named its file
    // With Yes and no file answer queued, closing the window cancels the save, so the workspace
    // survives. Answering No to Close then drops it.
    f.prompts.answer(PromptAnswer::Yes);
    window().close();
    EXPECT_EQ(shape(), before);
    f.prompts.answer(PromptAnswer::No);
    f.command("MItemProjectClose")->trigger();
    EXPECT_EQ(shape(), QStringList{"0:/"});
}

TEST_F(Workspace, TheTreeFindsEachGroupByItsParentAndNameWhateverTheOrder) {
    // A sub-group before its parent, one name under two parents, a root entry named like a group, a group outside
    // the root, and a repeated path.
    const fs::path vwk = f.root() / "树.vwk";
    // Group 1 names a sub-group before its parent at key 3, and "a" appears under the root and
    // under "b". Key 5 lies outside the root and key 6 repeats key 1. File0 holds a root entry
    // named like a group, File2 belongs to "/|a" and File4 is a folder under "/|b|a".
    writeFile(vwk, "[General]\nProjectName=树\n[Group]\n0=/\n1=/|x|y\n2=/|a\n3=/|x\n4=/|b|a\n5=q\n6=/|x|y\n"
                   "[File0]\n0=a\n[File2]\n0=/m/a.wav\n[File4]\n0=/m/b/\n");
    f.prompts.answerFiles({q(vwk)});
    f.command("MItemProjectOpen")->trigger();
    // "y" still lands under "x" and the repeated path adds nothing. The group outside the root is
    // a top-level item after the root's entries.
    EXPECT_EQ(shape(), (QStringList{"0:/", "1:x", "2:y", "1:a", "2:/m/a.wav", "1:b", "2:a", "3:/m/b/", "0:a", "0:q"}));
    // Child 2 of the root is "b" and its child 0 is "a"; the selected group path ends with a
    // separator.
    tree()->setCurrentItem(tree()->topLevelItem(0)->child(2)->child(0));
    EXPECT_EQ(window().ProjectPage()->SelectedGroupPath(), "/|b|a|");
}

TEST_F(Workspace, AWorkspaceFileThatCannotBeReadIsNamedAndThePageStaysAsItWas) {
    f.command("MItemProjectNew")->trigger();
    f.prompts.answerText("甲");
    f.command("MItemProjectAddGroup")->trigger();
    const QStringList before = shape();
    const fs::path bad = f.root() / "坏.vwk";
    // The length is given because the bytes contain NULs, and construction from a plain char
    // pointer would stop at the first one.
    writeFile(bad, std::string("\0\0\x7f", 3));
    // No declines saving the unsaved workspace before the open. The failed read must name the file
    // and leave the tree and the unsaved mark untouched.
    f.prompts.answer(PromptAnswer::No);
    f.prompts.answerFiles({q(bad)});
    f.command("MItemProjectOpen")->trigger();
    EXPECT_TRUE(f.prompts.texts().last().contains(q(bad)));
    EXPECT_EQ(shape(), before);
    EXPECT_EQ(saved(), "*");
}

// ---- files named on the command line, in LOAD lines or dropped

TEST_F(SidePages, AWorkspaceOrCueFileArgumentLoadsItsPageAndAnythingElseIsLeftToTheCaller) {
    const fs::path vwk = f.root() / "w.vwk";
    // A workspace file loads its page, shows its name, brings the workspace tab forward and
    // enables Close, and reports it as handled.
    writeFile(vwk, "[General]\nProjectName=演示\n[Group]\n0=/\n1=/|甲\n");
    const fs::path wave = f.wave("a.wav", {});
    // The cue file is the wave's path with ".vmk" added, and it holds a single cue.
    const std::string vmk = wave.string() + ".vmk";
    writeFile(vmk, "[Cue List]\n0-0=一\n0-1=0\n0-2=2\n0-3=2\n");
    auto* pages = child<QTabWidget>("PageControlMultiFunction");
    bool handled = false;
    EXPECT_TRUE(window().OpenSidePageFile(q(vwk), &handled));
    EXPECT_TRUE(handled);
    EXPECT_EQ(child<QLineEdit>("EditProjectName")->text(), "演示");
    EXPECT_EQ(pages->currentWidget()->objectName(), "TabSheetProject");
    EXPECT_TRUE(f.command("MItemProjectClose")->isEnabled());

    f.prompts.answerNoMore(PromptAnswer::Yes, false);
    EXPECT_TRUE(window().OpenSidePageFile(QString::fromStdString(vmk)));
    EXPECT_EQ(window().Manager().CueListManager()->GetCount(), 1);
    EXPECT_EQ(pages->currentWidget()->objectName(), "TabSheetCueList");

    // A missing cue file is still claimed by its extension, so handled is true although the open
    // fails. A plain wave is not claimed and is left to the caller.
    EXPECT_FALSE(window().OpenSidePageFile(q(f.root() / "missing.wav.vmk"), &handled));
    EXPECT_TRUE(handled);
    EXPECT_FALSE(window().OpenSidePageFile(q(wave), &handled));
    EXPECT_FALSE(handled);
}

} // namespace
