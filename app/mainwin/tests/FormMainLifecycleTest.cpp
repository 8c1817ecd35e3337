// The main window's start-up and end offscreen, made as the program makes it, over the real document manager and
// WavIO.so: command-line files and socket lines in their order, the one extension dispatcher, the queue that holds
// lines while the window is busy, the after-open steps, drops, closing and the end of a session.

#include "FileNameText.h"
#include "FormMainFixture.h"
#include "MacroLine.h"
#include "ModalAnswer.h"
#include "TCueListManager.h"
#include "TRecentList.h"
#include "TestFiles.h"

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <system_error>

using namespace velmor;
using namespace velmor::test;

namespace fs = std::filesystem;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class FormLifecycle : public ::testing::Test {
protected:
    TFormMain& window() { return *f.window; }
    QString path(const fs::path& p) { return QString::fromStdString(p.string()); }
    QString wav(const std::string& name) { return path(f.wave(name, {.frames = 800})); }
    bool load(const QString& file) { return window().DDESCqzcoExecuteMacro(makeLoadMacro(file)); }
    // The file names of the open documents, by number.
    QStringList openFiles() {
        QStringList files;
        for (int n = 1; n <= kMaxWaves; ++n)
            if (TWaveObject* w = window().Manager().Wave(n)) files.append(QString::fromStdString(w->FFileName));
        return files;
    }
    void settle() {
        QTRY_COMPARE_WITH_TIMEOUT(window().QueuedFileCount(), 0, 5000);
        QTest::qWait(30);
    }
    // As a drag from a file manager: entering makes the window the target, then the drop.
    void drop(const QMimeData& data) {
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window(), &drop);
        settle();
    }

    FormMainFixture f{true};
};

TEST_F(FormLifecycle, CommandLineFilesOpenInOrderThenTheLinesThatCameBeforeTheFirstShowing) {
    const QString a = wav("a.wav"), b = wav("b.wav"), c = wav("c.wav");
    ASSERT_TRUE(load(c));
    QTest::qWait(50);
    EXPECT_TRUE(openFiles().isEmpty()) << "lines wait for the first showing";
    window().FormShow({a, b});
    settle();
    EXPECT_EQ(openFiles(), QStringList({a, b, c}));
    EXPECT_EQ(window().RecentFileList->files(), QStringList({c, b, a}));
    EXPECT_TRUE(f.prompts.asked().empty());
}

TEST_F(FormLifecycle, OnlyExactLoadLinesOfTheCatalogueAreTaken) {
    window().FormShow({});
    const QString a = wav("a.wav");
    EXPECT_FALSE(window().DDESCqzcoExecuteMacro("[OPEN(\"" + a + "\")]"));
    EXPECT_FALSE(window().DDESCqzcoExecuteMacro("[LOAD(\"" + a + "\")"));
    EXPECT_FALSE(window().DDESCqzcoExecuteMacro("[LOAD(\"" + a + "\")] "));
    EXPECT_FALSE(window().DDESCqzcoExecuteMacro("[LOAD(\"\")]"));
    settle();
    EXPECT_TRUE(openFiles().isEmpty());
    EXPECT_TRUE(load(a));
    settle();
    EXPECT_EQ(openFiles(), QStringList({a}));
}

TEST_F(FormLifecycle, TheDispatcherSendsWorkspacesCueListsAndSchedulesToTheirOwners) {
    QStringList workspaces, cueOffers, schedules;
    window().Hooks.LoadWorkspace = [&](const QString& file) {
        workspaces.append(file);
        return true;
    };
    window().Hooks.OfferCueList = [&](const QString& file) { cueOffers.append(file); };
    window().Hooks.RunSchedule = [&](const QString& file) { schedules.append(file); };
    const QString a = wav("a.wav");
    const QString project = path(f.root() / "p.vwk"), cues = a + ".vmk", orphanCues = path(f.root() / "gone.wav.vmk");
    const QString early = path(f.root() / "early.vrs"), late = path(f.root() / "late.VRS");
    window().FormShow({project, early, orphanCues});
    EXPECT_EQ(workspaces, QStringList({project}));
    EXPECT_EQ(window().ScheduleFileArgument, early) << "a schedule waits for the first activation";
    EXPECT_TRUE(schedules.isEmpty());
    EXPECT_TRUE(openFiles().isEmpty()) << "a cue list whose audio file is missing opens nothing";
    window().FormActivate();
    EXPECT_EQ(schedules, QStringList({early}));
    EXPECT_TRUE(window().ScheduleFileArgument.isEmpty());

    // The same dispatcher for lines from the socket: a workspace is never opened as audio.
    ASSERT_TRUE(load(project));
    ASSERT_TRUE(load(cues));
    ASSERT_TRUE(load(late));
    settle();
    EXPECT_EQ(workspaces, QStringList({project, project}));
    EXPECT_EQ(openFiles(), QStringList({a}));
    EXPECT_EQ(cueOffers, QStringList({a}));
    EXPECT_EQ(window().findChild<QTabWidget*>("PageControlMultiFunction")->currentWidget()->objectName(),
              "TabSheetCueList");
    EXPECT_EQ(schedules, QStringList({early, late}));
    EXPECT_TRUE(f.prompts.asked().empty()) << f.prompts.texts().join(" | ").toStdString();
}

TEST_F(FormLifecycle, AFileThatDoesNotOpenLetsTheNextOne) {
    window().FormShow({});
    const QString b = wav("b.wav");
    ASSERT_TRUE(load(path(f.root() / "missing.wav")));
    ASSERT_TRUE(load(b));
    settle();
    EXPECT_EQ(openFiles(), QStringList({b}));
    EXPECT_EQ(f.prompts.asked().size(), 1u) << "the missing file is reported once";
}

TEST_F(FormLifecycle, LinesArrivingWhileTheWindowIsBusyRunAfterwardsInOrder) {
    window().FormShow({});
    const QString a = wav("a.wav"), b = wav("b.wav"), c = wav("c.wav"), d = wav("d.wav");
    // A line comes in while the after-open steps of a run a nested event loop.
    QStringList openDuringNestedLoop;
    window().Hooks.OfferCueList = [&](const QString& file) {
        if (file != a) return;
        load(b);
        QTest::qWait(100);
        openDuringNestedLoop = openFiles();
    };
    ASSERT_TRUE(load(a));
    settle();
    EXPECT_EQ(openDuringNestedLoop, QStringList({a}));
    EXPECT_EQ(openFiles(), QStringList({a, b}));

    // An open, a save or a plug-in run holds the busy cursor; the lines wait for it.
    window().SetBusyCursor(true);
    ASSERT_TRUE(load(c));
    ASSERT_TRUE(load(d));
    QTest::qWait(100);
    EXPECT_EQ(window().QueuedFileCount(), 2);
    window().SetBusyCursor(false);
    settle();
    EXPECT_EQ(openFiles(), QStringList({a, b, c, d}));
}

TEST_F(FormLifecycle, TheRawFormatCheckFiresForRawAndForExtensionsTheOpenFilterLacks) {
    QStringList raw;
    window().Hooks.ShowRawFormat = [&](const QString& file) { raw.append(file); };
    const struct {
        const char* file;
        bool raw;
    } cases[] = {{"/m/a.wav", false}, {"/m/a.WAV", false}, {"/m/a.raw", true}, {"/m/a.RAW", true},
                 {"/m/a.", true},     {"/m/a", true},      {"/m.d/a", true},   {"/m/a.xyz", true}};
    for (const auto& c : cases) {
        raw.clear();
        window().AfterOpen(c.file);
        EXPECT_EQ(!raw.isEmpty(), c.raw) << c.file;
    }
    EXPECT_EQ(window().RecentFileList->files().value(0), "/m/a.xyz");
    f.options->RememberLastPath = true;
    window().AfterOpen("/music/x.wav");
    EXPECT_EQ(f.options->LastOpenPath, "/music");
}

TEST_F(FormLifecycle, WithoutItsOwnerTheRawCheckShowsTheFileInformationOnItsFormatPage) {
    window().FormShow({});
    const QString a = wav("a.wav");
    ASSERT_TRUE(load(a));
    settle();
    QString page;
    test::whenModal([&](QWidget* dialog) {
        page = dialog->findChild<QTabWidget*>("PageControl")->currentWidget()->objectName();
        static_cast<QDialog*>(dialog)->reject();
    });
    window().AfterOpen(a + ".raw");
    EXPECT_EQ(page, "TabSheetFormatInfo");
    EXPECT_TRUE(window().Manager().ActiveView().IsSaved()) << "a cancelled dialog changes nothing";
}

TEST_F(FormLifecycle, DropsOpenLocalFilesInTheirOrderThroughTheDispatcher) {
    window().FormShow({});
    window().show();
    QStringList workspaces;
    window().Hooks.LoadWorkspace = [&](const QString& file) {
        workspaces.append(file);
        return true;
    };
    const QString a = wav("a.wav"), b = wav("b.wav"), project = path(f.root() / "p.vwk");
    QMimeData data;
    data.setUrls(
        {QUrl::fromLocalFile(b), QUrl("http://127.0.0.1/x.wav"), QUrl::fromLocalFile(project), QUrl::fromLocalFile(a)});
    ASSERT_NO_FATAL_FAILURE(drop(data));
    EXPECT_EQ(openFiles(), QStringList({b, a}));
    EXPECT_EQ(workspaces, QStringList({project}));
}

// A name keeps its bytes wherever the window passes it on, whatever they are: a file manager's drop opens the file and
// finds its cue list, the recent list stores it and reopens the same file, and the last folders are stored and offered
// to the open dialog again. UTF-8 names are stored as they always were.
TEST_F(FormLifecycle, FileNamesKeepTheirBytesFromADropThroughTheRecentListTheLastFoldersAndTheCueList) {
    const struct {
        const char* folder;
        const char* file;
    } names[] = {
        {"乐 谱", "声 音.wav"},       // UTF-8
        {"\xff\xfe", "\xfe\xff.wav"}, // no UTF-8 at all
        {"a\xe4\xb9", "b\xc3(.wav"},  // cut and broken sequences beside valid ones
        {"\xe9t\xe9", "%FF.wav"},     // Latin-1, and text that looks like an escape
    };
    window().FormShow({});
    window().show();
    f.options->RememberLastPath = true;
    f.options->UseDefaultPathElseLastPath = false;
    // The cue list beside a file opens without a question, and goes back where it came from on a close.
    f.options->NoMoreCueListOpenSaveTips = true;
    f.options->NoMoreCueListOpenSaveTipsAction = 1;
    const fs::path ini = fs::path(f.options->IniFileName().toStdString());
    for (const auto& name : names) {
        const std::string folder = (f.root() / name.folder).string(), file = folder + "/" + name.file;
        SCOPED_TRACE(QByteArray::fromStdString(file).toHex().toStdString());
        std::error_code error;
        fs::create_directory(folder, error);
        if (error == std::errc::illegal_byte_sequence || error == std::errc::invalid_argument)
            GTEST_SKIP() << "the temporary folder's file system refuses names that are not UTF-8: " << error.message();
        ASSERT_FALSE(error) << error.message();
        // sox is handed its names as text; the file is copied to the name.
        fs::copy_file(f.wave("source.wav", {.frames = 800}), file, fs::copy_options::overwrite_existing);
        writeFile(file + ".vmk", "[Cue List]\nLastNumber=1\n0-0=标记\n0-1=10\n0-2=20\n0-3=10\n0-4=普通\n0-5=\n");

        QMimeData data;
        data.setData("text/uri-list", "file://" + QByteArray::fromStdString(file).toPercentEncoding("/") + "\r\n");
        ASSERT_NO_FATAL_FAILURE(drop(data));
        ASSERT_EQ(openFiles().size(), 1) << "the dropped file opens";
        EXPECT_EQ(window().Manager().Wave(window().Manager().GetActiveWave())->FFileName, file);
        ASSERT_TRUE(window().Manager().CueListManager());
        EXPECT_EQ(window().Manager().CueListManager()->GetCount(), 1) << "its cue list is found";
        EXPECT_EQ(fileNameBytes(window().RecentFileList->files().value(0)), file);
        EXPECT_EQ(fileNameBytes(f.options->LastOpenPath), folder);

        // Reload finds the file under its own name and goes back to it.
        window().Manager().ChangeView([](WaveObjectView& v) { return v.SetSaved(false); });
        f.prompts.clear();
        f.prompts.answer(PromptAnswer::Yes);
        window().MItemFileReloadClick();
        ASSERT_EQ(f.prompts.asked().size(), 1u) << "reload asks before it goes back";
        ASSERT_EQ(openFiles().size(), 1);
        EXPECT_EQ(window().Manager().Wave(window().Manager().GetActiveWave())->FFileName, file);

        f.options->LastSavePath.clear();
        window().MItemFileSaveClick();
        EXPECT_EQ(fileNameBytes(f.options->LastSavePath), folder);
        ASSERT_TRUE(f.options->Save());
        ASSERT_TRUE(window().RecentFileList->Save());
        const std::vector<std::string> lines = readLines(ini);
        for (const std::string& line : {"LastOpenPath=" + folder, "LastSavePath=" + folder, "0=" + file})
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << "stored as the name's bytes";
        f.options->LastOpenPath.clear();
        ASSERT_TRUE(f.options->Load());
        EXPECT_EQ(fileNameBytes(f.options->LastOpenPath), folder);
        f.prompts.clear();
        window().MItemFileOpenClick();
        ASSERT_EQ(f.prompts.asked().size(), 1u);
        EXPECT_EQ(fileNameBytes(f.prompts.asked()[0].file.folder), folder) << "the open dialog starts there";

        window().MItemFileCloseAllClick();
        ASSERT_TRUE(openFiles().isEmpty());
        TRecentList stored;
        stored.setIniFileName(f.options->IniFileName());
        stored.Load();
        ASSERT_FALSE(stored.entries().isEmpty());
        QObject::connect(&stored, &TRecentList::OnItemClick,
                         [&](QObject*, const QString& chosen) { window().RecentFileListItemClick(chosen); });
        stored.entries().first()->trigger();
        ASSERT_EQ(openFiles().size(), 1) << "the stored entry reopens the file";
        EXPECT_EQ(window().Manager().Wave(window().Manager().GetActiveWave())->FFileName, file);
        window().MItemFileCloseAllClick();
    }
}

// Fresh settings: the pane starts collapsed to one pixel and its button opens it at the width the window is designed
// with, not at whatever the splitter measured before its first layout.
TEST_F(FormLifecycle, OnAFirstRunTheSidePaneIsCollapsedAndOpensAtItsDesignWidth) {
    ASSERT_EQ(f.options->PageControlMultiFunctionWidth, 1);
    window().resize(1000, 700);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    auto* pane = window().findChild<QTabWidget*>("PageControlMultiFunction");
    auto* button = window().findChild<QPushButton*>("ButtonMaxWaveShape");
    EXPECT_EQ(pane->width(), 1);
    EXPECT_EQ(button->text(), "|--->");
    button->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->width(), TFormMain::kSidePaneDesignWidth);
    EXPECT_EQ(f.options->PageControlMultiFunctionWidth, TFormMain::kSidePaneDesignWidth);
}

// A plug-in run (an open, a save, an effect) takes the input away and shows its dialogs, which have no parent;
// afterwards the window is active again and the keys go to the wave without a click into it.
TEST_F(FormLifecycle, AfterAPlugInsDialogTheKeysGoToTheWaveAgain) {
    window().FormShow({});
    window().resize(1000, 700);
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    ASSERT_TRUE(load(path(f.wave("tone.wav", {.bits = 16, .frames = 8000}))));
    settle();
    ASSERT_NE(window().Manager().ActiveWave(), nullptr);
    auto* box = window().findChild<QWidget*>("PaintBoxWaveShape");
    box->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), box);

    window().SetInputEnabled(false);
    EXPECT_NE(QApplication::focusWidget(), box) << "the disabled wave gave the focus away";
    QDialog dialog;
    whenModal([](QWidget* shown) { static_cast<QDialog*>(shown)->accept(); });
    dialog.exec();
    window().SetInputEnabled(true);

    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &window(), 5000);
    EXPECT_EQ(QApplication::focusWidget(), box);
    // A key that moves the cursor, through the window's shortcuts.
    const int64_t before = window().Manager().ActiveWave()->FRegion.SelStart;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    EXPECT_NE(window().Manager().ActiveWave()->FRegion.SelStart, before);
}

TEST_F(FormLifecycle, ClosingIsRefusedWhilePlayingAndSavesTheOptionsAfterwards) {
    window().FormShow({});
    window().show();
    f.open(f.wave("a.wav", {.frames = 800}));
    window().Manager().ActiveWave()->FPlaying = true;
    EXPECT_FALSE(window().close());
    EXPECT_EQ(openFiles().size(), 1);
    window().Manager().ActiveWave()->FPlaying = false;
    f.options->FirstRun = false;
    EXPECT_TRUE(window().close());
    EXPECT_TRUE(openFiles().isEmpty());
    TOptions reread(TOptionsEnvironment{f.options->IniFileName(), {}, nullptr, nullptr, {}});
    reread.Load();
    EXPECT_FALSE(reread.FirstRun);
}

TEST_F(FormLifecycle, AFailedSaveOfTheOptionsIsShownAndClosingGoesOn) {
    window().FormShow({});
    fs::create_directories(f.root() / "velmor.ini"); // no file can be written in its place
    EXPECT_TRUE(window().FormClose());
    ASSERT_EQ(f.prompts.texts().size(), 1);
    EXPECT_TRUE(f.prompts.texts()[0].startsWith("设置无法保存")) << f.prompts.texts()[0].toStdString();
}

TEST_F(FormLifecycle, TheSessionEndDeletesDataAndClipFilesWithoutAskingAndKeepsTheRecentList) {
    window().FormShow({});
    f.options->KeepRecentFiles = true;
    window().Manager().FThresholdOfMemoryOrDisk = 1; // KB: documents live in temporary files
    const QString a = wav("a.wav");
    ASSERT_TRUE(load(a));
    settle();
    ASSERT_EQ(openFiles().size(), 1);
    window().Manager().Copy();
    window().Manager().ChangeView([](WaveObjectView& v) { return v.SetSaved(false); });
    ASSERT_FALSE(fs::is_empty(f.root() / "tmp")) << "the document's data lies in the temporary folder";
    window().EndSession();
    EXPECT_TRUE(window().SessionEnding());
    EXPECT_FALSE(load(wav("late.wav"))) << "nothing is taken once the session ends";
    window().DeleteSessionFiles();
    window().FormDestroy();
    EXPECT_TRUE(fs::is_empty(f.root() / "tmp"));
    EXPECT_TRUE(f.prompts.asked().empty());
    TRecentList stored;
    stored.setIniFileName(f.options->IniFileName());
    stored.Load();
    EXPECT_EQ(stored.files(), QStringList({a}));
}

} // namespace
