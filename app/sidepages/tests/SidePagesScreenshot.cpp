// Shoots the main window under a display with each side page in front: the cue list with cues of an open WAV and
// its edit area, the file browser over a folder of sample files, the favorites and a workspace with groups. Run by
// scripts/screenshot-sidepages under Xvfb, not by ctest.
#include "FormMainFixture.h"
#include "ScreenshotMain.h"
#include "TabSheetFileBrowser.h"
#include "TestFiles.h"

#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>

using namespace velmor;
using namespace velmor::test;

namespace {

// Brings the page with the given object name to the front of the side tab control, lets the window
// settle, then grabs it to the file.
void shoot(TFormMain& window, const char* page, const QString& file) {
    auto* pages = window.findChild<QTabWidget*>("PageControlMultiFunction");
    pages->setCurrentWidget(window.findChild<QWidget*>(page));
    settle(8);
    saveGrab(window, file);
}

} // namespace

// Each page is shot after the steps that fill it, in this order: the cues need the open wave, and
// the browser, favorites and workspace reuse the sample folder made for the browser.
int velmor::test::takeScreenshots(const QString& out) {
    FormMainFixture f;
    TFormMain& window = *f.window;
    window.resize(1260, 760);
    window.show();
    auto* splitter = window.findChild<QSplitter*>("SplitterMain");
    splitter->setSizes({420, 840});

    // Six seconds at 22050 frames per second, two channels.
    const auto wave = f.wave("访谈 第一集.wav", {.rate = 22050, .channels = 2, .frames = 22050 * 6});
    f.open(wave);
    // The unit that each cue bound below is multiplied by.
    const int64_t second = 22050 * 4;
    // Three cues as start and end pairs in that unit; each pair ends where the next one starts.
    const std::pair<int64_t, int64_t> cues[] = {{0, 1}, {1, 3}, {3, 5}};
    for (const auto& [a, b] : cues) {
        // The add command takes the view's selection, so the selection is set before each trigger.
        window.Manager().ChangeView([&](WaveObjectView& v) { return v.SetSelection(a * second, b * second); });
        f.command("MItemCueListAdd")->trigger();
    }
    // The second cue (index 1) gets a name and a description through a copy that is read, changed
    // and written back, then is selected and the view refreshed before the edit command runs.
    TCueListManager& list = *window.Manager().CueListManager();
    TCueItem item;
    list.GetItem(1, item);
    item.Name = "主持人开场";
    item.Description = "第一段";
    list.SetItem(1, item);
    list.SetSelected(1);
    window.RefreshCueView();
    f.command("MItemCueListEdit")->trigger();
    // setCurrentItem emits no click, so itemClicked is emitted by hand for whatever reacts to
    // clicks.
    auto* cueList = window.findChild<QTreeWidget*>("ListViewCueList");
    cueList->setCurrentItem(cueList->topLevelItem(1));
    emit cueList->itemClicked(cueList->topLevelItem(1), 0);
    shoot(window, "TabSheetCueList", out + "/sidepages-cuelist.png");

    // Two subfolders, files with differing extensions and letter case, one without extension, and
    // a wave made by the fixture.
    const auto folder = f.root() / "素材";
    std::filesystem::create_directories(folder / "采访");
    std::filesystem::create_directories(folder / "音乐");
    for (const char* name : {"片头.mp3", "旁白.MP2", "说明", "笔记.txt"}) writeFile(folder / name, "x");
    f.wave("素材/结尾.wav", {});
    window.FileBrowserPage()->SetRootFolder(QString::fromStdString(folder.string()));
    shoot(window, "TabSheetFileBrowser", out + "/sidepages-browser.png");

    // Each prompt is answered before its command triggers, since the command asks for the files or
    // folder while it runs.
    f.prompts.answerFiles(
        {QString::fromStdString(wave.string()), QString::fromStdString((folder / "片头.mp3").string())});
    f.command("MItemFavoriteAdd")->trigger();
    f.prompts.answerFolder(QString::fromStdString((folder / "音乐").string()));
    f.command("MItemFavoriteAddFolder")->trigger();
    shoot(window, "TabSheetFavoriteFiles", out + "/sidepages-favorites.png");

    // Each AddGroup takes its name from the text answered just before it.
    f.command("MItemProjectNew")->trigger();
    f.prompts.answerText("采访");
    f.command("MItemProjectAddGroup")->trigger();
    f.command("MItemProjectAddCurrent")->trigger();
    auto* tree = window.findChild<QTreeWidget*>("TreeViewProject");
    // Searches the whole tree for the exact text; first() takes the group just made.
    tree->setCurrentItem(tree->findItems("采访", Qt::MatchExactly | Qt::MatchRecursive).first());
    f.prompts.answerText("第二天");
    f.command("MItemProjectAddGroup")->trigger();
    f.command("MItemProjectAddCurrent")->trigger();
    tree->setCurrentItem(tree->findItems("第二天", Qt::MatchExactly | Qt::MatchRecursive).first());
    f.prompts.answerFolder(QString::fromStdString((folder / "采访").string()));
    f.command("MItemProjectAddFolder")->trigger();
    window.findChild<QLineEdit*>("EditProjectName")->setText("周末节目");
    shoot(window, "TabSheetProject", out + "/sidepages-workspace.png");
    return 0;
}
