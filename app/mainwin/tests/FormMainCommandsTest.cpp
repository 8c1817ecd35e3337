// The main window's command handlers over the real document manager, WavIO.so and Quillet.so: File > New from its
// three sources, Save of an untitled document, paste to new without a clip, the undo switch reaching the manager,
// the play wait that gives up, the keys before the menus, the system mixer, printing to PDF through PRINT.so read
// back as text, a missing or refused library beside the program, and every enabled command of the catalogue having a
// handler.
#include "CriticalSections.h"
#include "FakeWaveBackend.h"
#include "FormMainFixture.h"
#include "ModalAnswer.h"
#include "PlaybackEngine.h"
#include "TCueListManager.h"
#include "TestFiles.h"
#include "TestProcess.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::test;

namespace fs = std::filesystem;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

bool runUntil(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QTest::qWait(2);
    return done();
}

class FormMainCommands : public ::testing::Test {
protected:
    TFormMain& window() { return *f.window; }
    QAction* command(const char* name) { return f.command(name); }
    TWaveObject* doc() { return window().Manager().ActiveWave(); }
    void select(int64_t start, int64_t end) {
        window().Manager().ChangeView([&](WaveObjectView& v) { return v.SetSelection(start, end); });
        window().RefreshCommandStates();
    }
    // Shortcuts of the window's context reach only the active window.
    // QWindow::isActive() also holds while a hidden transient dialog keeps the focus, so wait on the focus window.
    void showActive() {
        window().show();
        window().windowHandle()->requestActivate();
        ASSERT_TRUE(runUntil([&] { return QGuiApplication::focusWindow() == window().windowHandle(); }));
    }

    FormMainFixture f;
};

TEST_F(FormMainCommands, EveryEnabledCommandOfTheCatalogueRunsAHandler) {
    // Rows that carry a submenu or a text, not a command of their own.
    const QStringList noHandler = {"MItemFileRecentList", "MItemClipFormat"};
    for (const CommandRow& row : commandCatalogue()) {
        if (QString::fromUtf8(row.Caption) == "-" || noHandler.contains(row.Name)) continue;
        EXPECT_TRUE(window().HasHandler(row.Name)) << row.Name;
    }
    EXPECT_NE(command("MItemFileRecentList")->menu(), nullptr);
    // The tool button of File > New is its own command: it asks for the format only when the option says so.
    auto* newButton = window().findChild<QWidget*>("ToolButtonFileNew");
    ASSERT_NE(newButton, nullptr);
    EXPECT_TRUE(newButton->isEnabled());
}

// The menu and pop-up items always ask for the format; the tool button and Ctrl+N only with "ShowDialog".
TEST_F(FormMainCommands, FileNewAsksForTheFormatByItsSourceAndTheOption) {
    showActive();
    f.options->NewFileFormat = MakeWaveFormat(22050, 1, 8);
    enum Source { Menu, PopUp, Button, CtrlN };
    struct Case {
        Source source;
        bool showDialog;
        bool asks;
    };
    const Case cases[] = {{Menu, false, true}, {PopUp, false, true}, {Button, false, false}, {CtrlN, false, false},
                          {Menu, true, true},  {Button, true, true}, {CtrlN, true, true}};
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.source << ", ShowDialog " << c.showDialog);
        f.options->ShowDialog = c.showDialog;
        bool asked = false;
        if (c.asks)
            whenModal([&](QWidget* dialog) {
                asked = dialog->objectName() == "DlgNewFile";
                dialog->findChild<QLineEdit*>("EditNewFreq")->setText("11025");
                dialog->findChild<QPushButton*>("BtnOK")->click();
            });
        switch (c.source) {
        case Menu:
            command("MItemFileNew")->trigger();
            break;
        case PopUp:
            command("PPMItemNew")->trigger();
            break;
        case Button:
            QTest::mouseClick(window().findChild<QWidget*>("ToolButtonFileNew"), Qt::LeftButton);
            break;
        case CtrlN:
            QTest::keyClick(&window(), Qt::Key_N, Qt::ControlModifier);
            break;
        }
        ASSERT_TRUE(runUntil([&] { return window().Manager().GetActiveWave() == made + 1; }));
        ++made;
        EXPECT_EQ(asked, c.asks);
        EXPECT_EQ(doc()->FFormat.SamplesPerSec, c.asks ? 11025u : 22050u);
        showActive();
    }
    // Cancelled, nothing is made.
    whenModal([](QWidget* dialog) { dialog->findChild<QPushButton*>("BtnCancel")->click(); });
    command("MItemFileNew")->trigger();
    EXPECT_EQ(window().Manager().GetActiveWave(), made);
    // With "DoRecordWhenNewFile" every source opens the recording dialog instead; closed empty, nothing is made.
    f.options->DoRecordWhenNewFile = true;
    for (const Source source : {Menu, Button, CtrlN}) {
        SCOPED_TRACE(testing::Message() << "recording, source " << source);
        QString shown;
        whenModal([&](QWidget* dialog) {
            shown = dialog->objectName();
            dialog->findChild<QPushButton*>("ButtonClose")->click();
        });
        if (source == Menu) command("MItemFileNew")->trigger();
        if (source == Button) QTest::mouseClick(window().findChild<QWidget*>("ToolButtonFileNew"), Qt::LeftButton);
        if (source == CtrlN) QTest::keyClick(&window(), Qt::Key_N, Qt::ControlModifier);
        ASSERT_TRUE(runUntil([&] { return !shown.isEmpty(); }));
        EXPECT_EQ(shown, "DlgRecord");
        EXPECT_EQ(window().Manager().GetActiveWave(), made);
        // The keys work again as soon as the dialog has closed.
        ASSERT_TRUE(runUntil([&] { return QGuiApplication::focusWindow() == window().windowHandle(); }));
    }
}

// File > Information relabels the format as one undo step "文件信息" and keeps the edited lists.
TEST_F(FormMainCommands, FileInformationRelabelsTheFormatAsOneUndoStep) {
    f.open(f.wave("a.wav", {.rate = 8000, .channels = 2, .bits = 16, .frames = 800}));
    const std::vector<uint8_t> bytes(doc()->FData, doc()->FData + doc()->FDataLength);
    whenModal([](QWidget* dialog) {
        ASSERT_EQ(dialog->objectName(), "DlgSampleInfo");
        dialog->findChild<QRadioButton*>("RdoBtnMono")->click();
        dialog->findChild<QPushButton*>("BtnOK")->click();
    });
    command("MItemFileInfo")->trigger();
    EXPECT_EQ(doc()->FFormat.Channels, 1u);
    EXPECT_EQ(std::vector<uint8_t>(doc()->FData, doc()->FData + doc()->FDataLength), bytes) << "relabelled";
    EXPECT_EQ(window().StatusPanelText(5), "未保存");
    EXPECT_EQ(command("MItemEditUndo")->text(), "撤销(&U)[文件信息]");
    command("MItemEditUndo")->trigger();
    EXPECT_EQ(doc()->FFormat.Channels, 2u);
    command("MItemEditRedo")->trigger();
    EXPECT_EQ(doc()->FFormat.Channels, 1u);
}

TEST_F(FormMainCommands, SaveOnAnUntitledDocumentAsksForANameFirst) {
    showActive();
    QTest::keyClick(&window(), Qt::Key_N, Qt::ControlModifier); // Ctrl+N: the new-file format at once
    ASSERT_NE(doc(), nullptr);
    EXPECT_EQ(window().windowTitle(), QString::fromUtf8(kProgramTitle) + " - 未命名1");
    const fs::path target = f.root() / "named";
    f.prompts.answerFiles({QString::fromStdString(target.string())}, 0);
    command("MItemFileSave")->trigger();
    ASSERT_EQ(f.prompts.asked().size(), 1u);
    EXPECT_EQ(f.prompts.asked()[0].kind, ScriptedPrompts::Asked::Kind::SaveFile);
    EXPECT_EQ(f.prompts.asked()[0].file.fileName, "未命名1");
    EXPECT_TRUE(fs::exists(target.string() + ".wav"));
    EXPECT_EQ(window().windowTitle(),
              QString::fromUtf8(kProgramTitle) + " - " + QString::fromStdString(target.string()) + ".wav");
    // Saved under a name with an extension, Save writes there without asking.
    command("MItemFileSave")->trigger();
    EXPECT_EQ(f.prompts.asked().size(), 1u);
}

// Save As onto a file that is there asks first, for the name the save will really use (the chosen filter's extension
// is added after the dialog, so the dialog cannot ask); No leaves the file and the document as they were.
TEST_F(FormMainCommands, SaveAsOntoAnExistingFileAsksBeforeReplacingIt) {
    f.open(f.wave("a.wav", {.frames = 100}));
    const fs::path target = f.root() / "b.wav";
    writeFile(target, "previous file");
    const QString question =
        QStringLiteral("文件：") + QString::fromStdString(target.string()) + QStringLiteral(" 已经存在，要替换它吗？");
    for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        SCOPED_TRACE(answer == PromptAnswer::Yes ? "yes" : "no");
        f.prompts.clear();
        f.prompts.answerFiles({QString::fromStdString((f.root() / "b").string())}, 0);
        f.prompts.answer(answer);
        command("MItemFileSaveAs")->trigger();
        ASSERT_EQ(f.prompts.asked().size(), 2u);
        EXPECT_FALSE(f.prompts.asked()[0].file.confirmOverwrite) << "one question, ours";
        EXPECT_EQ(f.prompts.asked()[1].request.text, question);
        EXPECT_EQ(f.prompts.asked()[1].request.caption, "提醒");
        EXPECT_EQ(f.prompts.asked()[1].request.buttons, PromptButtons::YesNo);
        EXPECT_EQ(f.prompts.asked()[1].request.defaultAnswer, PromptAnswer::No);
        const bool replaced = answer == PromptAnswer::Yes;
        EXPECT_EQ(readFile(target) == "previous file", !replaced);
        EXPECT_EQ(window().windowTitle(),
                  QString::fromUtf8(kProgramTitle) + " - " +
                      QString::fromStdString((f.root() / (replaced ? "b.wav" : "a.wav")).string()));
    }
    // A name nobody uses yet is saved without a question.
    f.prompts.clear();
    f.prompts.answerFiles({QString::fromStdString((f.root() / "c").string())}, 0);
    command("MItemFileSaveAs")->trigger();
    EXPECT_TRUE(f.prompts.texts().isEmpty()) << f.prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(fs::exists(f.root() / "c.wav"));
}

// On a first run there is no last folder and an untitled document has none: the open and save dialogs start in the
// documents folder, not in the folder the program was started from.
TEST_F(FormMainCommands, TheFileDialogsStartInTheDocumentsFolderOnAFirstRun) {
    const QString documents = QString::fromStdString((f.root() / "Documents").string());
    ASSERT_EQ(f.options->DefaultPath, documents) << "the default of a first run";
    ASSERT_TRUE(f.options->LastOpenPath.isEmpty());
    f.prompts.answerFiles({});
    command("MItemFileOpen")->trigger();
    ASSERT_EQ(f.prompts.asked().size(), 1u);
    EXPECT_EQ(f.prompts.asked()[0].file.folder, documents);

    window().MItemFileNewClick(false);
    ASSERT_NE(doc(), nullptr);
    f.prompts.clear();
    f.prompts.answerFiles({});
    command("MItemFileSaveAs")->trigger();
    ASSERT_EQ(f.prompts.asked().size(), 1u);
    EXPECT_EQ(f.prompts.asked()[0].file.folder, documents);
    EXPECT_EQ(f.prompts.asked()[0].file.fileName, "未命名1");

    // A last folder that has gone since is no start either.
    f.options->LastOpenPath = QString::fromStdString((f.root() / "gone").string());
    f.prompts.clear();
    f.prompts.answerFiles({});
    command("MItemFileOpen")->trigger();
    ASSERT_EQ(f.prompts.asked().size(), 1u);
    EXPECT_EQ(f.prompts.asked()[0].file.folder, documents);
}

// A right click on a document's tab selects that document and closes it.
TEST_F(FormMainCommands, ARightClickOnATabClosesItsDocument) {
    window().show();
    f.open(f.wave("a.wav", {.frames = 100}));
    f.open(f.wave("b.wav", {.frames = 300}));
    auto* tabs = window().findChild<QTabBar*>("PgCtrlFileList");
    ASSERT_EQ(tabs->count(), 2);
    emit tabs->customContextMenuRequested(tabs->tabRect(0).center());
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(window().Manager().GetActiveWave(), 2) << "the first document went";
}

TEST_F(FormMainCommands, PasteToNewWithAnEmptyClipSaysSoAndMakesNothing) {
    window().MItemEditPasteToNewClick();
    ASSERT_EQ(f.prompts.asked().size(), 1u);
    EXPECT_EQ(f.prompts.asked()[0].request.caption, "提示");
    EXPECT_EQ(f.prompts.asked()[0].request.text, "剪贴板中无数据！");
    EXPECT_EQ(doc(), nullptr);
}

// The switch in the Edit menu reaches the document manager: with undo off an edit leaves no step behind.
TEST_F(FormMainCommands, TheUndoSwitchTurnsTheManagersUndoOffAndOn) {
    f.open(f.wave("a.wav", {.channels = 1, .bits = 16, .frames = 1000}));
    ASSERT_EQ(command("MItemEditEnableURM")->text(), "关闭撤销/恢复");
    command("MItemEditEnableURM")->trigger();
    EXPECT_FALSE(f.options->EnableUndo);
    EXPECT_FALSE(window().Manager().FEnableUndo);
    EXPECT_EQ(command("MItemEditEnableURM")->text(), "开启撤销/恢复");
    select(0, 400);
    command("MItemEditCut")->trigger();
    EXPECT_EQ(doc()->FDataLength, 1600);
    EXPECT_FALSE(command("MItemEditUndo")->isEnabled());
    command("MItemEditEnableURM")->trigger();
    EXPECT_TRUE(window().Manager().FEnableUndo);
    select(0, 400);
    command("MItemEditCut")->trigger();
    EXPECT_TRUE(command("MItemEditUndo")->isEnabled());
}

// A long cut whose undo step is recorded shows the progress window, as an open or a save does: the main window's
// input is taken away while the window shows, and its event loop keeps turning meanwhile (a timer fires, the wave
// repaints). At the end the window goes, the input is back, and undo restores the audio. The window is asked for at
// the edit's first turn, so that nothing here depends on how fast the machine moves an hour of audio.
TEST_F(FormMainCommands, ALongCutWithUndoRecordedShowsTheProgressWindowWhileTheWindowKeepsTurning) {
    window().Manager().FThresholdOfMemoryOrDisk = 1024; // the document in a temporary file
    window().Manager().FEditProgressDelayMs = 0;
    window().resize(900, 600);
    showActive();
    const int rate = 8000;
    // An hour of one minute repeated: sox synthesises a whole hour slowly on a busy machine.
    const fs::path minute = f.wave("minute.wav", {.rate = rate, .channels = 2, .bits = 16, .frames = rate * 60});
    const fs::path hour = f.root() / "hour.wav";
    ASSERT_TRUE(run({"sox", "-V1", minute.string(), hour.string(), "repeat", "59"}));
    f.open(hour);
    ASSERT_NE(doc(), nullptr);
    ASSERT_FALSE(doc()->FInMemory);
    const fs::path data = doc()->FDataFileName;
    QWidget* progress = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "DlgProgress") progress = w;
    ASSERT_NE(progress, nullptr);
    ASSERT_FALSE(progress->isVisible());

    auto* box = window().findChild<QWidget*>("PaintBoxWaveShape");
    struct WhileShown : QObject {
        QWidget* progress = nullptr;
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint && progress->isVisible();
            return false;
        }
    } shownPaints;
    shownPaints.progress = progress;
    box->installEventFilter(&shownPaints);
    int ticks = 0;
    bool blocked = true;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!progress->isVisible()) return;
        ++ticks;
        blocked = blocked && !window().menuBar()->isEnabled() && QApplication::activeModalWidget() == progress;
        box->update();
    });
    timer.start();
    const int64_t minuteBytes = int64_t(rate) * 60 * 4;
    select(5 * minuteBytes, 35 * minuteBytes);
    f.prompts.answerNoMore(PromptAnswer::Yes, false);
    command("MItemEditCut")->trigger();
    timer.stop();
    box->removeEventFilter(&shownPaints);

    EXPECT_GT(ticks, 0) << "the timer fires while the progress window shows";
    EXPECT_GT(shownPaints.paints, 0) << "the wave repaints while the progress window shows";
    EXPECT_TRUE(blocked) << "the main window takes no input meanwhile";
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(window().menuBar()->isEnabled());
    EXPECT_EQ(doc()->FDataLength, 30 * minuteBytes);
    EXPECT_EQ(command("MItemEditUndo")->text(), "撤销(&U)[剪切]");
    command("MItemEditUndo")->trigger();
    EXPECT_FALSE(progress->isVisible());
    ASSERT_EQ(doc()->FDataLength, 60 * minuteBytes);
    EXPECT_TRUE(run({"cmp", "-i", "44:0", hour.string(), data.string()})) << "undo restores the audio";
}

// Sound through a fake device whose clock only the test moves.
class FormMainPlayback : public FormMainCommands {
protected:
    void SetUp() override {
        platform::wave::SetWaveBackend(fake_);
        window().SetPlayEngine(&engine_);
        f.options->DeviceNumber = 0;
    }
    void TearDown() override {
        if (doc() && doc()->FPlaying && !doc()->FStopping) doc()->Stop();
        for (int i = 0; i < 200 && engine_.Busy(); ++i) {
            fake_->advance(8000);
            QTest::qWait(5);
        }
        engine_.StopAndWait(5000);
        window().SetPlayEngine(nullptr);
        // The window goes before the engine, as in the program: its documents ask the engine to the end.
        f.window.reset();
        platform::wave::SetWaveBackend(nullptr);
    }

    std::shared_ptr<platform::wave::FakeWaveBackend> fake_ = std::make_shared<platform::wave::FakeWaveBackend>(1);
    ScriptedPrompts enginePrompts_;
    PlaybackEngine engine_{enginePrompts_};
};

TEST_F(FormMainPlayback, SpacePlaysAndPausesEscapeStops) {
    f.open(f.wave("a.wav", {.rate = 8000, .channels = 1, .bits = 16, .frames = 80000}));
    showActive(); // after the open's progress window
    QTest::keyClick(&window(), Qt::Key_Space);
    // The play-state event, queued from the playback's threads, turns Stop on.
    ASSERT_TRUE(runUntil([&] { return doc()->FPlaying && command("MItemMediaStop")->isEnabled(); }));
    EXPECT_FALSE(command("MItemMediaRecord")->isEnabled());
    QTest::keyClick(&window(), Qt::Key_Space);
    EXPECT_TRUE(doc()->FPaused);
    EXPECT_TRUE(command("MItemMediaPause")->isChecked()) << "the pause button is down";
    // While it plays, the play position in the time text becomes a cue and the end of the selection.
    window().findChild<QLabel*>("STTCurrentTime")->setText("4000");
    command("MItemMediaAddPositionToCue")->trigger();
    TCueList cues;
    ASSERT_TRUE(window().Manager().CueListManager()->GetList(cues));
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].StartPos, 4000);
    EXPECT_EQ(cues[0].EndPos, 4000);
    EXPECT_EQ(cues[0].Kind, "普通");
    command("MItemMediaSelectEnd")->trigger();
    EXPECT_EQ(doc()->FRegion.SelStart, 0u);
    EXPECT_EQ(doc()->FRegion.SelEnd, 4000u);
    EXPECT_EQ(doc()->FView.ViewEnd, uint32_t(doc()->FDataLength)) << "the view goes to the end";
    QTest::keyClick(&window(), Qt::Key_Space);
    EXPECT_FALSE(doc()->FPaused);
    EXPECT_FALSE(command("MItemMediaPause")->isChecked());
    QTest::keyClick(&window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] {
        fake_->advance(800);
        return !doc()->FPlaying && !engine_.Busy() && command("MItemMediaPlay")->isEnabled() &&
               !command("MItemMediaStop")->isEnabled();
    }));
    EXPECT_TRUE(command("MItemMediaPlay")->isEnabled());
    EXPECT_FALSE(command("MItemMediaStop")->isEnabled());
}

// Closing is refused while a document plays; the window then going as at the end of a session stops the playback
// and frees the document while the playback's calls for the window are still on their way.
TEST_F(FormMainPlayback, TheWindowGoingWhileADocumentPlaysStopsItBeforeTheDocumentGoes) {
    f.open(f.wave("a.wav", {.rate = 8000, .channels = 1, .bits = 16, .frames = 80000}));
    showActive();
    QTest::keyClick(&window(), Qt::Key_Space);
    ASSERT_TRUE(runUntil([&] { return doc()->FPlaying && engine_.Busy(); }));
    fake_->advance(800);
    EXPECT_FALSE(window().close()) << "refused while playing";
    EXPECT_TRUE(doc()->FPlaying);
    window().FormDestroy();
    EXPECT_FALSE(engine_.Busy());
    EXPECT_EQ(window().Manager().GetActiveWave(), 0);
    QCoreApplication::processEvents();
}

// The clip's preview buttons: play while the clip holds data, then pause (down) and stop.
TEST_F(FormMainPlayback, TheClipPreviewButtonsFollowThePreview) {
    f.open(f.wave("a.wav", {.rate = 8000, .channels = 1, .bits = 16, .frames = 8000}));
    auto* play = window().findChild<QAction*>("ToolButtonClipboardMediaPlay");
    auto* pause = window().findChild<QAction*>("ToolButtonClipboardMediaPause");
    auto* stop = window().findChild<QAction*>("ToolButtonClipboardMediaStop");
    EXPECT_FALSE(play->isEnabled()) << "no clip yet";
    select(0, 8000);
    command("MItemEditCopy")->trigger();
    ASSERT_TRUE(play->isEnabled());
    EXPECT_FALSE(pause->isEnabled());
    play->trigger();
    ASSERT_TRUE(runUntil([&] { return stop->isEnabled(); }));
    EXPECT_FALSE(play->isEnabled());
    pause->trigger();
    EXPECT_TRUE(pause->isChecked());
    stop->trigger();
    ASSERT_TRUE(runUntil([&] {
        fake_->advance(800);
        return play->isEnabled();
    }));
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_FALSE(pause->isChecked());
}

// A playback that never lets go: Play waits its thousand rounds, resets the play state and starts nothing. Play
// pressed again during the wait returns at once instead of waiting inside the wait.
TEST_F(FormMainPlayback, ThePlayWaitGivesUpOnAPlaybackThatNeverEndsAndDoesNotNest) {
    f.open(f.wave("a.wav", {.rate = 8000, .channels = 1, .bits = 16, .frames = 800}));
    doc()->FPlaying = true; // a playback whose thread has gone astray
    SetPlayState(plsPlaying);
    qint64 innerMs = -1;
    QTimer::singleShot(20, &window(), [&] {
        QElapsedTimer inner;
        inner.start();
        command("MItemMediaPlay")->trigger();
        innerMs = inner.elapsed();
    });
    window().RefreshMediaStates();
    window().MItemMediaPlayClick();
    EXPECT_GE(innerMs, 0) << "the second press came during the wait";
    EXPECT_LT(innerMs, 500) << "and did not wait on its own";
    EXPECT_EQ(PlayState.load(), plsFinished);
    EXPECT_FALSE(engine_.Busy()) << "nothing started";
    EXPECT_EQ(fake_->control().writes, 0);
    doc()->FPlaying = false;
}

TEST_F(FormMainCommands, TheMixerRunsTheProgramOfTheSettingWithoutArgumentsOrSaysItIsMissing) {
    const fs::path record = f.root() / "argv.txt";
    const fs::path script = f.root() / "mixer.sh";
    writeFile(script, "#!/bin/sh\necho \"$#:$*\" > '" + record.string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    struct Case {
        std::string path;
        const char* message; // nullptr: it ran
    };
    const Case cases[] = {{script.string(), nullptr},
                          {(f.root() / "gone.sh").string(), "找不到混音器，请在选项中进行设置。"},
                          {"", "找不到混音器，请在选项中进行设置。"},
                          {f.root().string(), "找不到混音器，请在选项中进行设置。"}};
    for (const Case& c : cases) {
        f.prompts.clear();
        f.options->MixerPath = QString::fromStdString(c.path);
        command("MItemOptionsMixer")->trigger();
        if (!c.message) {
            EXPECT_TRUE(f.prompts.asked().empty()) << c.path;
            ASSERT_TRUE(runUntil([&] { return fs::exists(record) && fs::file_size(record) > 0; })) << c.path;
            EXPECT_EQ(readFile(record), "0:\n") << "no arguments";
        } else {
            ASSERT_EQ(f.prompts.asked().size(), 1u) << c.path;
            EXPECT_EQ(f.prompts.asked()[0].request.caption, "错误");
            EXPECT_EQ(f.prompts.asked()[0].request.text, QString::fromUtf8(c.message)) << c.path;
        }
    }
}

// Printing to a PDF file through PRINT.so beside the program: the file name, length and format lines and one
// numbered page per copy. The printer is the library's and keeps what it was given between calls: chosen in a
// cancelled dialog, it is the one the next dialog prints on.
TEST_F(FormMainCommands, PrintingToPdfGivesOnePagePerCopyWithTheDocumentsTexts) {
    const fs::path bin = std::getenv("VELMOR_BIN_DIR");
    fs::copy_file(bin / "PRINT.so", f.root() / "PRINT.so");
    window().resize(900, 600);
    window().show();
    const fs::path file = f.wave("print.wav", {.rate = 8000, .channels = 2, .bits = 16, .frames = 8000});
    f.open(file);
    QTest::qWait(20); // the wave drawn once, as the printed picture
    QPrinter* kept = nullptr;
    for (const int copies : {1, 2}) {
        const fs::path pdf = f.root() / ("out" + std::to_string(copies) + ".pdf");
        QPrinter* printer = nullptr;
        whenModal([&](QWidget* dialog) {
            printer = static_cast<QAbstractPrintDialog*>(dialog)->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(pdf.string()));
            printer->setCopyCount(copies);
            static_cast<QDialog*>(dialog)->reject();
        });
        command("MItemFilePrint")->trigger();
        ASSERT_NE(printer, nullptr);
        EXPECT_FALSE(fs::exists(pdf)) << "cancelled, nothing is printed";
        if (kept) { EXPECT_EQ(printer, kept) << "one printer for the run"; }
        kept = printer;
        whenModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
        command("MItemFilePrint")->trigger();
        ASSERT_TRUE(fs::exists(pdf)) << copies;
        const ProcessResult text = runProcess({"pdftotext", "-layout", pdf.string(), "-"});
        ASSERT_TRUE(text.ok()) << text.errors.toStdString();
        const QString out = QString::fromUtf8(text.output);
        EXPECT_EQ(out.count('\f'), copies) << out.toStdString();
        EXPECT_TRUE(out.contains(QString::fromStdString(file.string())));
        EXPECT_TRUE(out.contains("介质长度：32000字节,32000秒"));
        EXPECT_TRUE(out.contains("音频格式：8000赫兹, 16位, 立体声"));
        for (int page = 1; page <= copies; ++page)
            EXPECT_TRUE(out.contains(QStringLiteral("PAGE - %1").arg(page))) << page;
        EXPECT_FALSE(out.contains(QStringLiteral("PAGE - %1").arg(copies + 1)));
        EXPECT_EQ(printer->copyCount(), 1) << "the driver repeats nothing";
    }
    for (const auto& asked : f.prompts.asked()) EXPECT_NE(asked.request.caption, "错误") << "cancelled is no failure";
}

// Without its library beside the program, or with one that others may write, a command says so plainly and does
// nothing else.
TEST_F(FormMainCommands, ACommandWhoseLibraryIsMissingOrRefusedSaysSoAndDoesNothing) {
    const fs::path bin = std::getenv("VELMOR_BIN_DIR");
    f.open(f.wave("print.wav", {.rate = 8000, .channels = 1, .bits = 16, .frames = 800}));
    struct Case {
        const char* command;
        const char* library;
        bool untrusted; // present, but others may write it
        const char* message;
    } cases[] = {
        {"MItemFilePrintSetup", "PRINT.so", false, "无法加载打印模块"},
        {"MItemFilePrint", "PRINT.so", true, "无法加载打印模块"},
        {"MItemHelpCheckUpdate", "UPDATE.so", false, "无法加载更新模块"},
        {"MItemHelpCheckUpdate", "UPDATE.so", true, "无法加载更新模块"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << (c.untrusted ? ", untrusted" : ", missing"));
        const fs::path library = f.root() / c.library;
        fs::remove(library);
        if (c.untrusted) {
            fs::copy_file(bin / c.library, library);
            fs::permissions(library, fs::perms::group_write, fs::perm_options::add);
        }
        f.prompts.clear();
        command(c.command)->trigger(); // a dialog shown here would never return
        ASSERT_EQ(f.prompts.asked().size(), 1u);
        EXPECT_EQ(f.prompts.asked()[0].request.caption, "错误");
        EXPECT_EQ(f.prompts.asked()[0].request.text, QString::fromUtf8(c.message));
        EXPECT_EQ(f.prompts.asked()[0].request.icon, PromptIcon::Error);
    }
}

} // namespace
