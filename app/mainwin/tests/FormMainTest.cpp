// The main window offscreen over the real document manager with the real WavIO.so and Quillet.so: the refresh
// tables, the command catalogue against the Parts' captions and shortcuts, open/save/close, selection with the
// mouse, an effect from the plug-in menu with undo and redo, and the drawn wave.
#include "FormMainFixture.h"
#include "PaintBox.h"
#include "TestFiles.h"
#include "WaveSummary.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

using namespace velmor;
using namespace velmor::test;

namespace fs = std::filesystem;

// Readable failure output for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Each test gets a fresh FormMainFixture, so its window, document manager and prompt recorder
// start clean. The helpers below reach the window, its commands, the text of named labels, the
// active document and a copy of that document's bytes.
class FormMain : public ::testing::Test {
protected:
    TFormMain& window() { return *f.window; }
    QAction* command(const char* name) { return f.command(name); }
    // Reads the shown text of a label found by object name, such as the time fields and the
    // clipboard format labels.
    QString text(const char* name) { return window().findChild<QLabel*>(name)->text(); }
    // Dereferences the manager's active wave, so a test calls it only after opening or making a
    // document.
    TWaveObject& doc() { return *window().Manager().ActiveWave(); }
    // Selection bounds are byte offsets, not frames: on a stereo 16-bit wave of 2000 frames,
    // select(0, 4000) covers every byte. The two refreshes run after the view change so that
    // enabled states and time labels match the new selection before the test reads them.
    void select(int64_t start, int64_t end) {
        window().Manager().ChangeView([&](WaveObjectView& v) { return v.SetSelection(start, end); });
        window().RefreshCommandStates();
        window().RefreshTimeFields();
    }
    // Snapshots FDataLength bytes from FData, so a later edit, undo or reload can be compared byte
    // for byte against an earlier state.
    std::vector<uint8_t> data() { return std::vector<uint8_t>(doc().FData, doc().FData + doc().FDataLength); }

    FormMainFixture f;
};

// With no document open, only commands that need no wave stay enabled, and most menus are hidden.
TEST_F(FormMain, WithoutADocumentOnlyTheCommandsThatNeedNoneAreOn) {
    EXPECT_EQ(window().windowTitle(), QString::fromUtf8(kProgramTitle));
    // Undo and redo captions carry the name of the pending step in brackets, with a placeholder
    // when there is none. The repeat item starts with empty brackets.
    EXPECT_EQ(command("MItemEditUndo")->text(), "撤销(&U)[无]");
    EXPECT_EQ(command("MItemEditUndo")->toolTip(), "撤销(Ctrl+Z)[无]");
    EXPECT_EQ(command("MItemEditRedo")->text(), "恢复撤销(&R)[无]");
    EXPECT_EQ(command("MItemEditRepeatFilter")->text(), "重复(&T)[]");
    // Saving, closing, editing, zooming and playing all need a document, in both the main menus
    // and the pop-up copies.
    for (const char* name :
         {"MItemFileSave", "MItemFileSaveAs", "MItemFileClose", "MItemFileCloseAll", "PPMItemSave", "PPMItemClose",
          "MItemEditCut", "PPMItemUndo", "MItemViewZoomIn", "PPMHRullerZoomIn", "MItemMediaPlay"})
        EXPECT_FALSE(command(name)->isEnabled()) << name;
    for (const char* name : {"MItemFileNew", "MItemFileOpen", "PPMItemOpen", "MItemFileExit"})
        EXPECT_TRUE(command(name)->isEnabled()) << name;
    // The edit, view, plug-in and window-list menus hide their menu action without a document,
    // while the cue list menu stays visible.
    for (const char* name : {"MenuEdit", "MenuView", "MenuPlugIn", "MenuFileList"})
        EXPECT_FALSE(window().findChild<QMenu*>(name)->menuAction()->isVisible()) << name;
    EXPECT_TRUE(window().findChild<QMenu*>("MenuCueList")->menuAction()->isVisible());
    EXPECT_FALSE(window().findChild<QTabWidget*>("PgCtrlEffectButtons")->isEnabled());
    // Panels 1 to 5 are blank and panel 6 shows only its label, with no size after it.
    for (int panel = 1; panel <= 5; ++panel) EXPECT_EQ(window().StatusPanelText(panel), "") << panel;
    EXPECT_EQ(window().StatusPanelText(6), "当前文件大小：");
    EXPECT_EQ(text("STTSelBegin"), "0");
    EXPECT_EQ(text("STTCurrentTimeName"), "字节");
}

// Captions and shortcuts as the Parts give them; the undo and redo items keep their design captions in the
// catalogue and take the refreshed ones on screen.
TEST_F(FormMain, EveryCommandOfTheCatalogueHasThePartsCaptionShortcutAndPlaces) {
    // One expected catalogue entry. An empty caption means the caption is not checked, and an
    // empty shortcut means the action has none.
    struct Row {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    const Row rows[] = {
        {"MItemFileNew", "新建(&N)...", "Ctrl+N"},
        {"MItemFileOpen", "打开(&O)...", "Ctrl+O"},
        {"MItemFileSave", "保存(&S)", "Ctrl+S"},
        {"MItemFileSaveAs", "另存为(&A)...", "F12"},
        {"MItemFileClose", "关闭(&C)", "Ctrl+F4"},
        {"MItemFileCloseAllExceptCurrent", "关闭其它(&H)", ""},
        {"MItemFileCloseAll", "全部关闭(&L)", ""},
        {"MItemFileReload", "重新打开(&E)", ""},
        {"MItemFileInfo", "文件信息(&I)...", "Ctrl+I"},
        {"MItemFilePrintSetup", "打印设置(&T)...", ""},
        {"MItemFilePrint", "打印(&P)...", ""},
        {"MItemFileRecentList", "最近文件(&R)", ""},
        {"MItemFileExit", "退出(&X)", ""},
        {"MItemEditUndo", "撤消(&U)", "Ctrl+Z"},
        {"MItemEditRedo", "恢复撤消(&R)", "Ctrl+R"},
        {"MItemEditRepeatFilter", "重复(&T)[]", "F2"},
        {"MItemEditClipboard1", "剪贴板&1", "Ctrl+1"},
        {"MItemEditClipboard10", "剪贴板1&0", "Ctrl+0"},
        {"MItemEditCut", "剪切(&T)", "Ctrl+X"},
        {"MItemEditCopy", "复制(&C)", "Ctrl+C"},
        {"MItemEditPaste", "粘贴(&P)", "Ctrl+V"},
        {"MItemEditPasteMix", "混合粘贴(&M)", "Ctrl+M"},
        {"MItemEditDelete", "删除(&D)", "Del"},
        {"MItemEditTrimLeft", "删左(&L)", "Ctrl+Shift+L"},
        {"MItemEditTrimRight", "删右(&R)", "Ctrl+Shift+R"},
        {"MItemEditPasteToNew", "粘贴为新文件(&N)", "Ctrl+Shift+V"},
        {"MItemEditCopyToNew", "复制为新文件(&W)", "Ctrl+Shift+C"},
        {"MItemEditSelectAll", "全选", "Ctrl+A"},
        {"MItemEditSelectView", "选择浏览窗", "Ctrl+Shift+A"},
        {"MItemEditSelectInvert", "反选", "Shift+I"},
        {"MItemEditFlushClipboard", "清空剪贴板(&F)", ""},
        {"MItemEditFlushURMData", "清空撤销数据(&E)", ""},
        {"MItemEditPositionLeft", "左移", "Left"},
        {"MItemEditPositionRight", "右移", "Right"},
        {"MItemEditPositionHome", "到开头", "Home"},
        {"MItemEditPositionEnd", "到结尾", "End"},
        {"MItemEditSelectLeft", "向左选定", "Shift+Left"},
        {"MItemEditSelectRight", "向右选定", "Shift+Right"},
        {"MItemEditSelectHome", "选到开头", "Shift+Home"},
        {"MItemEditSelectEnd", "选到结尾", "Shift+End"},
        {"MItemMediaPlay", "播放(&P)", "Ctrl+P"},
        {"MItemMediaPause", "暂停播放(&U)", "Ctrl+U"},
        {"MItemMediaStop", "停止播放(&S)", "Ctrl+T"},
        {"MItemMediaRecord", "录音(&R)...", ""},
        {"MItemMediaSelectEnd", "选择到播放位置(&C)", "`"},
        {"MItemMediaAddPositionToCue", "播放位置作为标记(&M)", "F4"},
        {"MItemViewZoomIn", "", "Num++"},
        {"MItemViewZoomOut", "", "Num+-"},
        {"MItemViewDisplayAll", "", "Ins"},
        {"MItemViewFitScreen", "", "Num+*"},
        {"MItemVerticalZoomIn", "", "PgUp"},
        {"MItemVerticalZoomOut", "", "PgDown"},
        {"MItemViewToBegin", "", "Ctrl+Home"},
        {"MItemViewToEnd", "", "Ctrl+End"},
        {"MItemViewPanLeft", "", "Ctrl+Left"},
        {"MItemViewPanRight", "", "Ctrl+Right"},
        {"MItemViewPanUp", "", "Ctrl+Up"},
        {"MItemViewPanDown", "", "Ctrl+Down"},
        {"MItemViewScale1", "10:1", ""},
        {"MItemViewScale6", "1:1000", ""},
        {"MItemOptionsMixer", "系统混音器(&M)", "F11"},
        {"MItemToolsConfigure", "配置菜单内容(&C)...", ""},
        {"MItemOptionsSettings", "设置(&S)...", ""},
        {"MItemOptionsDeviceInfo", "音频设备选择(&I)...", ""},
        {"MItemOptionsInstall", "软件安装(&F)...", ""},
        {"MItemOptionsClearRecentList", "清空最近文件列表", ""},
        {"MItemHelpContent", "帮助内容(&C)", "F1"},
        {"MItemHelpAbout", "关于(&A)...", ""},
        {"MItemHelpSysInfo", "系统信息(&I)...", ""},
        {"MItemHelpACMInfo", "ACM信息(&X)...", ""},
        {"MItemHelpMailToAuthor", "写信给作者(&M)", ""},
        {"MItemHelpAddToMailList", "订阅最新消息(&L)...", ""},
        {"MItemHelpCheckUpdate", "检查新版本(&U)...", ""},
        {"PPMItemShowDiskFree", "显示硬盘剩余空间(&S)", ""},
        {"PPMItemShowFileSize", "显示当前文件大小(&F)", ""},
        {"PPMItemShowEffectName", "显示效果名", ""},
        {"PPMItemHideEffectName", "不显示效果名", ""},
    };
    // Captions are compared against the catalogue's Caption rather than the action text, while
    // shortcuts are compared on the live QAction in portable text, so "Num++" names the keypad
    // plus.
    for (const Row& r : rows) {
        const CommandRow* row = findCommand(r.name);
        ASSERT_NE(row, nullptr) << r.name;
        // Rows with an empty caption, such as the view zoom and pan rows, check only the shortcut.
        if (*r.caption) { EXPECT_EQ(QString::fromUtf8(row->Caption), QString::fromUtf8(r.caption)) << r.name; }
        QAction* action = command(r.name);
        ASSERT_NE(action, nullptr) << r.name;
        // An action without a shortcut prints as an empty string, which matches the rows whose
        // shortcut is "".
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), r.shortcut) << r.name;
    }
    // Every row's places exist, and a pop-up copy follows its item.
    for (const CommandRow& row : commandCatalogue()) {
        // Separator rows have the caption "-" and no action to look up, so they are skipped.
        if (QString::fromUtf8(row.Caption) == "-") continue;
        // A non-empty Menu means the item's action must sit in that QMenu. A non-empty Button
        // means a widget with that name must exist.
        if (*row.Menu) {
            EXPECT_TRUE(window().findChild<QMenu*>(row.Menu)->actions().contains(command(row.Name))) << row.Name;
        }
        if (*row.Button) { EXPECT_NE(window().findChild<QWidget*>(row.Button), nullptr) << row.Button; }
    }
    // Opening a document refreshes the pop-up undo so that it copies the main undo text, and it
    // enables save in the pop-up and on the toolbar.
    f.open(f.wave("a.wav", {.frames = 100}));
    EXPECT_EQ(command("PPMItemUndo")->text(), command("MItemEditUndo")->text());
    EXPECT_EQ(command("PPMItemSave")->isEnabled(), true);
    EXPECT_EQ(window().findChild<QWidget*>("ToolButtonFileSave")->isEnabled(), true);
}

TEST_F(FormMain, OpeningAWaveShowsItsTitleStatusAndTimes) {
    // Mono 16-bit at 1000 frames makes 2000 bytes, which is the byte count panel 1 and the view
    // length report.
    const fs::path file = f.wave("mono.wav", {.rate = 8000, .channels = 1, .bits = 16, .frames = 1000});
    f.open(file);
    // The prompt recorder logs every dialog, so a count of one proves that opening asked nothing
    // beyond the file dialog.
    EXPECT_EQ(f.prompts.asked().size(), 1u) << "only the open dialog";
    EXPECT_EQ(window().windowTitle(), QString::fromUtf8(kProgramTitle) + " - " + QString::fromStdString(file.string()));
    EXPECT_EQ(window().StatusPanelText(1), "2000 字节");
    EXPECT_EQ(window().StatusPanelText(2), "8000 赫兹");
    EXPECT_EQ(window().StatusPanelText(3), "16 位");
    EXPECT_EQ(window().StatusPanelText(4), "单声道");
    EXPECT_EQ(window().StatusPanelText(5), "");
    // 2000 bytes make 2000 / 1024 = 1 whole kilobyte, plus one gives 2KB.
    EXPECT_EQ(window().StatusPanelText(6), "当前文件大小：2KB");
    EXPECT_EQ(text("STTViewEnd"), "2000");
    EXPECT_EQ(text("STTViewLength"), "2000");
    // One open document gives one tab and a checked first window-list item, and it enables the
    // effect pages and the plug-in menu.
    auto* tabs = window().findChild<QTabBar*>("PgCtrlFileList");
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_TRUE(window().findChild<QAction*>("MItemFileList1")->isChecked());
    EXPECT_TRUE(window().findChild<QTabWidget*>("PgCtrlEffectButtons")->isEnabled());
    EXPECT_TRUE(window().findChild<QMenu*>("MenuPlugIn")->menuAction()->isVisible());
}

// Panel 6 shows whole kilobytes plus one: 0 bytes give 0 + 1 = 1KB, 1023 give 0 + 1 = 1KB, and
// 1024 give 1 + 1 = 2KB.
TEST_F(FormMain, TheFileSizePanelCountsWholeKilobytesPlusOne) {
    struct Case {
        int frames;
        const char* text;
    };
    const Case cases[] = {{0, "当前文件大小：1KB"}, {1023, "当前文件大小：1KB"}, {1024, "当前文件大小：2KB"}};
    for (const Case& c : cases) {
        // A new document is empty (sox cannot make an empty wave: a length of 0 means endless). Made as the tool
        // button makes it: in the new-file format, without asking.
        if (c.frames == 0)
            window().MItemFileNewClick(false);
        else
            f.open(f.wave("size" + std::to_string(c.frames) + ".wav", {.channels = 1, .bits = 8, .frames = c.frames}));
        // Mono 8-bit makes one byte per frame, so the data length equals the frame count of each
        // case.
        ASSERT_EQ(doc().FDataLength, c.frames);
        EXPECT_EQ(window().StatusPanelText(6), c.text) << c.frames;
    }
    // The pop-up switches panel 6 to free disk space. Only its prefix and KB suffix are checked,
    // because the number depends on the machine.
    command("PPMItemShowDiskFree")->trigger();
    EXPECT_TRUE(window().StatusPanelText(6).startsWith("硬盘剩余空间："));
    EXPECT_TRUE(window().StatusPanelText(6).endsWith("KB"));
}

TEST_F(FormMain, EditCommandsFollowTheSelectionAndTheClip) {
    // Mono 16-bit at 1000 frames gives 2000 bytes, the range every case below is measured in.
    f.open(f.wave("a.wav", {.channels = 1, .bits = 16, .frames = 1000}));
    // Selection bounds in bytes, followed by the expected enabled state of invert, trim left, trim
    // right, cut/copy/delete, paste and paste-mix.
    struct Case {
        int64_t start, end;
        bool invert, trimLeft, trimRight, cut, paste, mix;
    };
    // Without a clip, then with one (after a copy).
    const Case noClip[] = {
        {0, 2000, false, false, false, true, false, false}, {0, 1000, true, false, true, true, false, false},
        {500, 1000, false, true, true, true, false, false}, {1000, 2000, true, true, false, true, false, false},
        {600, 600, false, true, true, false, false, false},
    };
    // Selects first so that command states are refreshed, and labels each failure with the phase
    // and the range.
    auto check = [&](const Case& c, const char* what) {
        select(c.start, c.end);
        EXPECT_EQ(command("MItemEditSelectInvert")->isEnabled(), c.invert) << what << c.start << ".." << c.end;
        EXPECT_EQ(command("MItemEditTrimLeft")->isEnabled(), c.trimLeft) << what << c.start << ".." << c.end;
        EXPECT_EQ(command("MItemEditTrimRight")->isEnabled(), c.trimRight) << what << c.start << ".." << c.end;
        for (const char* name : {"MItemEditCut", "MItemEditCopy", "MItemEditDelete", "PPMItemCut"})
            EXPECT_EQ(command(name)->isEnabled(), c.cut) << what << name;
        EXPECT_EQ(command("MItemEditPaste")->isEnabled(), c.paste) << what << c.start << ".." << c.end;
        EXPECT_EQ(command("MItemEditPasteMix")->isEnabled(), c.mix) << what << c.start << ".." << c.end;
    };
    for (const Case& c : noClip) check(c, "no clip ");
    EXPECT_EQ(command("MItemClipFormat")->text(), "剪贴板1:(无数据)");
    // Copies 400 bytes, or 200 frames, into clipboard slot 1. The count after the bar in the label
    // is the 400.
    select(0, 400);
    command("MItemEditCopy")->trigger();
    EXPECT_EQ(command("MItemClipFormat")->text(), "剪贴板1:8000赫兹,16位,单声道 | 400");
    EXPECT_EQ(text("STTClipFormat1"), "剪贴板1:8000赫兹,16位,单声道 | 400");
    // With a clip, paste is on for both selections, while paste-mix is on only for the empty one
    // at 600.
    const Case withClip[] = {{0, 1000, true, false, true, true, true, false},
                             {600, 600, false, true, true, false, true, true}};
    for (const Case& c : withClip) check(c, "clip ");
}

TEST_F(FormMain, AnEffectFromThePlugInMenuRunsOnTheSelectionAndUndoRedoTakeItBackAndAgain) {
    // Stereo 16-bit makes 4-byte frames. 2000 frames give 8000 bytes, and the selection of 0..4000
    // covers the first 1000 frames.
    const fs::path file = f.wave("st.wav", {.rate = 8000, .channels = 2, .bits = 16, .frames = 2000});
    f.open(file);
    const std::vector<uint8_t> before = data();
    select(0, 4000);
    QAction* swap = f.effect("左右交换");
    ASSERT_NE(swap, nullptr);
    ASSERT_TRUE(swap->isEnabled());
    swap->trigger();
    // The expected result swaps, inside each 4-byte frame of the selection, bytes 0 and 1 with
    // bytes 2 and 3, that is the two 16-bit samples. Bytes from 4000 on stay as they were.
    std::vector<uint8_t> expected = before;
    for (size_t i = 0; i < 4000; i += 4) {
        std::swap(expected[i], expected[i + 2]);
        std::swap(expected[i + 1], expected[i + 3]);
    }
    EXPECT_EQ(data(), expected);
    // An edit marks the document unsaved in the title and in panel 5.
    EXPECT_EQ(window().windowTitle(),
              QString::fromUtf8(kProgramTitle) + " - " + QString::fromStdString(file.string()) + " [未保存]");
    EXPECT_EQ(window().StatusPanelText(5), "未保存");
    // The undo caption, its tooltip and the repeat item all name the effect. Redo is off after a
    // fresh step.
    EXPECT_EQ(command("MItemEditUndo")->text(), "撤销(&U)[左右交换]");
    EXPECT_EQ(command("MItemEditUndo")->toolTip(), "撤销(Ctrl+Z)[左右交换]");
    EXPECT_TRUE(command("MItemEditUndo")->isEnabled());
    EXPECT_EQ(command("MItemEditRepeatFilter")->text(), "重复(&T)[左右交换]");
    EXPECT_FALSE(command("MItemEditRedo")->isEnabled());

    // Undo restores the snapshot and hands the step's name to redo, and redo applies the same swap
    // again.
    command("MItemEditUndo")->trigger();
    EXPECT_EQ(data(), before);
    EXPECT_EQ(command("MItemEditUndo")->text(), "撤销(&U)[无]");
    EXPECT_FALSE(command("MItemEditUndo")->isEnabled());
    EXPECT_EQ(command("MItemEditRedo")->text(), "恢复撤销(&R)[左右交换]");
    EXPECT_TRUE(command("MItemEditRedo")->isEnabled());
    command("MItemEditRedo")->trigger();
    EXPECT_EQ(data(), expected);
    EXPECT_TRUE(command("MItemEditUndo")->isEnabled());
}

TEST_F(FormMain, SaveAsWritesAWaveThatOpensAgainAndCloseEmptiesTheWindow) {
    // 500 stereo 16-bit frames make 2000 bytes, so deleting 0..2000 empties the data before undo
    // brings it back.
    f.open(f.wave("st.wav", {.rate = 8000, .channels = 2, .bits = 16, .frames = 500}));
    select(0, 2000);
    command("MItemEditDelete")->trigger();
    EXPECT_EQ(doc().FDataLength, 0);
    command("MItemEditUndo")->trigger();
    select(0, 400);
    f.effect("左右交换")->trigger();
    const std::vector<uint8_t> edited = data();
    // The path has no extension, so the saved file is this name with ".wav" appended, as the title
    // check shows.
    const fs::path saved = f.root() / "saved";
    // The dialog answers a name without extension: the chosen filter's extension is added.
    f.prompts.answerFiles({QString::fromStdString(saved.string())}, 0);
    command("MItemFileSaveAs")->trigger();
    // After saving, the title shows the new path and panel 5 no longer shows the unsaved mark.
    EXPECT_EQ(window().windowTitle(),
              QString::fromUtf8(kProgramTitle) + " - " + QString::fromStdString(saved.string()) + ".wav");
    EXPECT_EQ(window().StatusPanelText(5), "");
    // Closing the only document leaves no active wave, a bare title, save disabled and no tabs.
    command("MItemFileClose")->trigger();
    EXPECT_TRUE(window().Manager().NoActiveWave());
    EXPECT_EQ(window().windowTitle(), QString::fromUtf8(kProgramTitle));
    EXPECT_FALSE(command("MItemFileSave")->isEnabled());
    EXPECT_EQ(window().findChild<QTabBar*>("PgCtrlFileList")->count(), 0);
    // Reopening the written file must give the bytes as they stood after delete, undo and the
    // swap.
    f.open(fs::path(saved.string() + ".wav"));
    EXPECT_EQ(data(), edited);
}

TEST_F(FormMain, DraggingOnTheWaveSelectsAndARightClickExtendsTheNearerEnd) {
    window().resize(900, 600);
    window().show();
    // Mono 8-bit at 8000 frames gives 8000 bytes, all in view, so pixels map straight to byte
    // offsets.
    f.open(f.wave("a.wav", {.rate = 8000, .channels = 1, .bits = 8, .frames = 8000}));
    auto* box = window().findChild<QWidget*>("PaintBoxWaveShape");
    const int width = box->width();
    // Maps a pixel to a byte offset by rounding x * 8000 / width. With a width of 800, x = 200
    // gives 2000.
    auto position = [&](int x) { return int64_t(std::llround(double(x) * 8000 / width)); };
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(width / 4, 10));
    // The move is built by hand so that its buttons state carries the held left button.
    QMouseEvent move(QEvent::MouseMove, QPointF(width / 2, 10), box->mapToGlobal(QPointF(width / 2, 10)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(box, &move);
    // The end is checked before release, so this proves the selection tracks the pointer during
    // the drag.
    EXPECT_EQ(doc().FRegion.SelEnd, position(width / 2)) << "the selection follows the drag";
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(width / 2, 10));
    EXPECT_EQ(doc().FRegion.SelStart, position(width / 4));
    EXPECT_EQ(doc().FRegion.SelEnd, position(width / 2));
    // After release the region is no longer in selecting mode.
    EXPECT_EQ(doc().FRegion.Selecting, 0);
    EXPECT_EQ(text("STTSelBegin"), QString::number(position(width / 4)));
    EXPECT_TRUE(command("MItemEditCut")->isEnabled());
    // Right button near the start moves the start.
    QTest::mousePress(box, Qt::RightButton, {}, QPoint(width / 8, 10));
    QTest::mouseRelease(box, Qt::RightButton, {}, QPoint(width / 8, 10));
    EXPECT_EQ(doc().FRegion.SelStart, position(width / 8));
    EXPECT_EQ(doc().FRegion.SelEnd, position(width / 2));
    // A plain click puts the cursor: an empty selection.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(width * 3 / 4, 10));
    EXPECT_EQ(doc().FRegion.SelLength, 0u);
    EXPECT_EQ(doc().FRegion.SelStart, position(width * 3 / 4));
    EXPECT_FALSE(command("MItemEditCut")->isEnabled());
}

TEST_F(FormMain, TheWaveBoxShowsTheOpenedWave) {
    window().resize(900, 600);
    window().show();
    // The square wave makes a trace that is flat apart from its steps, so fixed rows can be
    // checked by colour.
    f.open(f.wave("a.wav", {.rate = 8000, .channels = 1, .bits = 16, .frames = 8000, .signal = "square"}));
    auto* box = window().findChild<QWidget*>("PaintBoxWaveShape");
    const QImage shot = box->grab().toImage();
    const int centre = shot.height() / 2;
    int blue = 0;
    // Every pixel of the centre row must be the centre-line colour. A column counts as reaching
    // half scale when it shows the wave colour at a quarter or at three quarters of the height.
    for (int x = 0; x < shot.width(); ++x) {
        EXPECT_EQ(shot.pixelColor(x, centre), wavecolors::kYellow) << x;
        blue += shot.pixelColor(x, centre / 2) == wavecolors::kBlue ||
                shot.pixelColor(x, centre * 3 / 2) == wavecolors::kBlue;
    }
    EXPECT_EQ(blue, shot.width()) << "a square wave at 0.8 of full scale reaches half way in every column";
    // With no document the box is painted in the empty colour, checked at a point that the wave
    // filled before.
    command("MItemFileClose")->trigger();
    const QImage empty = box->grab().toImage();
    EXPECT_EQ(empty.pixelColor(5, centre / 2), wavecolors::kSilver);
}

TEST_F(FormMain, WhilePlayingTheDocumentTabsAndWindowListAreOff) {
    f.open(f.wave("a.wav", {.frames = 100}));
    // The playing flag is set directly and the media states are refreshed, so no audio device is
    // needed. While it is set, the tabs, the window-list menu and recording are off. Clearing the
    // flag enables the tabs again.
    doc().FPlaying = true;
    window().RefreshMediaStates();
    EXPECT_FALSE(window().findChild<QTabBar*>("PgCtrlFileList")->isEnabled());
    EXPECT_FALSE(window().findChild<QMenu*>("MenuFileList")->isEnabled());
    EXPECT_FALSE(command("MItemMediaRecord")->isEnabled());
    doc().FPlaying = false;
    window().RefreshMediaStates();
    EXPECT_TRUE(window().findChild<QTabBar*>("PgCtrlFileList")->isEnabled());
}

TEST_F(FormMain, TabsAndWindowListSwitchTheActiveDocument) {
    // Document numbers start at 1, so the second open makes number 2 active.
    f.open(f.wave("a.wav", {.frames = 100}));
    f.open(f.wave("b.wav", {.frames = 300}));
    EXPECT_EQ(window().Manager().GetActiveWave(), 2);
    // Choosing tab 0 activates document 1, whose 100 frames show as 200 bytes. The window-list
    // item for document 2 switches back, and the tab bar follows it.
    window().findChild<QTabBar*>("PgCtrlFileList")->setCurrentIndex(0);
    EXPECT_EQ(window().Manager().GetActiveWave(), 1);
    EXPECT_EQ(window().StatusPanelText(1), "200 字节");
    window().findChild<QAction*>("MItemFileList2")->trigger();
    EXPECT_EQ(window().Manager().GetActiveWave(), 2);
    EXPECT_EQ(window().findChild<QTabBar*>("PgCtrlFileList")->currentIndex(), 1);
    EXPECT_EQ(window().StatusPanelText(1), "600 字节");
}

// After every kind of change the kept summaries catch up, in slices from the event loop, with what a summary made
// from scratch says.
TEST_F(FormMain, SummariesFollowEditsUndoRedoAPlugInRunAndARelabel) {
    // A threshold of 0, set both in the options and in the manager, puts every document in a
    // temporary file, which the FInMemory check confirms.
    f.options->ThresholdOfMemoryOrDisk = 0; // every document in a temporary file
    window().Manager().FThresholdOfMemoryOrDisk = 0;
    f.open(f.wave("st.wav", {.rate = 8000, .channels = 2, .bits = 16, .frames = 60000, .signal = "pinknoise"}));
    ASSERT_FALSE(doc().FInMemory);
    // Pumps the event loop up to 2000 times until the kept summaries report current. It then
    // compares the active wave's kept summary with one built from scratch, and names the step on
    // failure.
    auto settle = [&](const char* step) {
        for (int i = 0; i < 2000 && !window().SummariesCurrent(); ++i) QCoreApplication::processEvents();
        ASSERT_TRUE(window().SummariesCurrent()) << step;
        const WaveSummary* kept = window().Summary(window().Manager().GetActiveWave());
        ASSERT_NE(kept, nullptr) << step;
        EXPECT_EQ(*kept, WaveSummary::Build(doc())) << step;
    };
    settle("open");
    // A fixed seed makes every run take the same selections and edits.
    std::mt19937 random(17);
    const char* const edits[] = {"MItemEditDelete",   "MItemEditCut",       "MItemEditPaste",
                                 "MItemEditTrimLeft", "MItemEditTrimRight", "MItemEditCopy"};
    // Frames are 4 bytes here, so two random frame indices from 0 to frames, multiplied by 4, give
    // a frame-aligned selection, possibly empty. A randomly chosen edit runs only when it is
    // enabled, such as paste once a clip exists, and the summaries are checked after every round.
    for (int round = 0; round < 8; ++round) {
        const int64_t frames = doc().FDataLength / 4;
        const int64_t a = random() % (frames + 1), b = random() % (frames + 1);
        select(std::min(a, b) * 4, std::max(a, b) * 4);
        QAction* edit = command(edits[random() % std::size(edits)]);
        if (edit->isEnabled()) edit->trigger();
        settle(qPrintable(edit->objectName()));
    }
    command("MItemEditUndo")->trigger();
    settle("undo");
    command("MItemEditRedo")->trigger();
    settle("redo");
    // Selects half the data rounded down to whole frames: 240000 bytes give 240000 / 2 / 4 * 4 =
    // 120000.
    select(0, doc().FDataLength / 2 / 4 * 4);
    f.effect("左右交换")->trigger();
    settle("plug-in run");
    // Relabels the format to mono without touching the bytes, and the summaries must still catch
    // up with it.
    window().Manager().ChangeView([](WaveObjectView& v) { return v.SetFormat(MakeWaveFormat(8000, 1, 16)); });
    settle("relabelled as mono");
}

TEST_F(FormMain, CursorAndSelectionKeysMoveByTheFramesOfAPixel) {
    window().resize(900, 600);
    window().show();
    f.open(f.wave("a.wav", {.rate = 8000, .channels = 1, .bits = 8, .frames = 8000}));
    // The keys move by the frames of one pixel, round(8000 / width). Mono 8-bit makes frames and
    // bytes the same, so a width of 800 gives a step of 10.
    const int64_t step = std::llround(8000.0 / window().findChild<QWidget*>("PaintBoxWaveShape")->width());
    ASSERT_GT(step, 0);
    struct Case {
        const char* command;
        int64_t start, end, anchor; // before
        int64_t newStart, newEnd;
    };
    // The traced cases show the rules. The cursor stops at 0 and at 8000. Home and End collapse
    // the selection onto that end. Select-left from 4000..4000+step with the anchor at 4000
    // shrinks back to empty. Select-right with the anchor at the end moves the start. Select-home
    // and select-end keep the end or start that does not move.
    const Case cases[] = {
        {"MItemEditPositionLeft", 4000, 4000, 4000, 4000 - step, 4000 - step},
        {"MItemEditPositionLeft", 0, 0, 0, 0, 0},
        {"MItemEditPositionRight", 4000, 4000, 4000, 4000 + step, 4000 + step},
        {"MItemEditPositionRight", 8000, 8000, 8000, 8000, 8000},
        {"MItemEditPositionHome", 4000, 5000, 4000, 0, 0},
        {"MItemEditPositionEnd", 4000, 5000, 4000, 8000, 8000},
        {"MItemEditSelectRight", 4000, 4000, 4000, 4000, 4000 + step},
        {"MItemEditSelectLeft", 4000, 4000 + step, 4000, 4000, 4000},
        {"MItemEditSelectLeft", 4000, 4000, 4000, 4000 - step, 4000},
        {"MItemEditSelectRight", 3000, 4000, 4000, 3000 + step, 4000},
        {"MItemEditSelectHome", 2000, 3000, 2000, 0, 3000},
        {"MItemEditSelectEnd", 2000, 3000, 2000, 2000, 8000},
    };
    for (const Case& c : cases) {
        // A whole region is built, with SelLength as end minus start and an explicit anchor, and
        // is applied through the view. States are refreshed before the command's enabled state is
        // asserted.
        TWaveRegionRecord region{};
        region.SelStart = uint32_t(c.start);
        region.SelEnd = uint32_t(c.end);
        region.SelLength = uint32_t(c.end - c.start);
        region.SelAnchor = uint32_t(c.anchor);
        window().Manager().ChangeView([&](WaveObjectView& v) { return v.SetRegion(region); });
        window().RefreshCommandStates();
        ASSERT_TRUE(command(c.command)->isEnabled()) << c.command;
        command(c.command)->trigger();
        EXPECT_EQ(doc().FRegion.SelStart, c.newStart) << c.command << " from " << c.start << ".." << c.end;
        EXPECT_EQ(doc().FRegion.SelEnd, c.newEnd) << c.command << " from " << c.start << ".." << c.end;
    }
    // The last case selected to the end, so the view has been moved to show byte 8000.
    EXPECT_EQ(doc().FView.ViewEnd, 8000u) << "select to the end shows the end";
}

TEST_F(FormMain, ZoomedInBelowHalfAFramePerPixelTheCursorKeysStandStill) {
    window().resize(900, 600);
    window().show();
    f.open(f.wave("a.wav", {.rate = 8000, .channels = 1, .bits = 8, .frames = 8000}));
    const int width = window().findChild<QWidget*>("PaintBoxWaveShape")->width();
    select(4000, 4000);
    // Scale 3 shows one byte per pixel starting at the cursor, so the view starts at 4000 and is
    // as long as the box is wide.
    command("MItemViewScale3")->trigger(); // 1:1, a byte a pixel, from the cursor
    EXPECT_EQ(doc().FView.ViewStart, 4000u);
    EXPECT_EQ(doc().FView.ViewLength, uint32_t(width));
    // At 10:1 the view holds width/10 bytes, so a pixel spans 0.1 of a frame. The step rounds to
    // 0, and left then right leave the cursor at 4010.
    command("MItemViewScale1")->trigger(); // 10:1
    EXPECT_EQ(doc().FView.ViewLength, uint32_t(width / 10));
    select(4010, 4010);
    command("MItemEditPositionLeft")->trigger();
    command("MItemEditPositionRight")->trigger();
    EXPECT_EQ(doc().FRegion.SelStart, 4010u);
}

TEST_F(FormMain, PanningMovesTheViewAndStopsAtTheEdgesOfTheData) {
    window().resize(900, 600);
    window().show();
    f.open(f.wave("a.wav", {.rate = 8000, .channels = 1, .bits = 8, .frames = 80000}));
    select(0, 0);
    // At 1:100 the view is shorter than the 80000 bytes, which leaves room to pan.
    command("MItemViewScale5")->trigger(); // 1:100
    const uint32_t length = doc().FView.ViewLength;
    ASSERT_LT(length, 80000u);
    // Pan-left moves the view towards later audio and keeps its length. Two pan-rights bring it
    // back and stop it at 0, not below.
    command("MItemViewPanLeft")->trigger();
    EXPECT_GT(doc().FView.ViewStart, 0u) << "towards later audio";
    EXPECT_EQ(doc().FView.ViewLength, length);
    command("MItemViewPanRight")->trigger();
    command("MItemViewPanRight")->trigger();
    EXPECT_EQ(doc().FView.ViewStart, 0u);
    EXPECT_EQ(doc().FView.ViewLength, length);
    // Panning down shifts the vertical offset by one, and the reset returns it to 0.
    command("MItemViewPanDown")->trigger();
    EXPECT_EQ(doc().FView.VerticalOffset, 1);
    command("MItemViewVerticalReset")->trigger();
    EXPECT_EQ(doc().FView.VerticalOffset, 0);
}

TEST_F(FormMain, ClipboardSlotsPagesAndFlushes) {
    f.open(f.wave("a.wav", {.rate = 8000, .channels = 1, .bits = 16, .frames = 1000}));
    auto* pages = window().findChild<QTabWidget*>("PageControlClipboardContent");
    // Slot 3 shows page index 2, since pages are counted from 0. An empty slot leaves flush and
    // paste-to-new off.
    command("MItemEditClipboard3")->trigger();
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_EQ(command("MItemClipFormat")->text(), "剪贴板3:(无数据)");
    EXPECT_FALSE(command("MItemEditFlushClipboard")->isEnabled());
    // The command is disabled, so triggering it asks nothing, as the dialog count shows.
    command("MItemEditPasteToNew")->trigger(); // off without a clip; the handler would say so too
    EXPECT_EQ(f.prompts.asked().size(), 1u) << "only the open dialog so far";
    select(0, 600);
    command("MItemEditCopy")->trigger();
    EXPECT_EQ(text("STTClipFormat3"), "剪贴板3:8000赫兹,16位,单声道 | 600");
    ASSERT_TRUE(command("MItemEditPasteToNew")->isEnabled());
    // Paste-to-new makes document 2 from the 600-byte clip and adds a second tab.
    command("MItemEditPasteToNew")->trigger();
    EXPECT_EQ(window().Manager().GetActiveWave(), 2);
    EXPECT_EQ(doc().FDataLength, 600);
    EXPECT_EQ(window().findChild<QTabBar*>("PgCtrlFileList")->count(), 2);
    // Changing the page checks the matching clipboard item and switches the format label. Flushing
    // slot 3 empties only that slot.
    pages->setCurrentIndex(0);
    EXPECT_TRUE(command("MItemEditClipboard1")->isChecked());
    EXPECT_EQ(command("MItemClipFormat")->text(), "剪贴板1:(无数据)");
    pages->setCurrentIndex(2);
    ASSERT_TRUE(command("MItemEditFlushClipboard")->isEnabled());
    command("MItemEditFlushClipboard")->trigger();
    EXPECT_EQ(command("MItemClipFormat")->text(), "剪贴板3:(无数据)");

    // These edits run on the new 600-byte document. Flushing the undo data turns undo off and then
    // turns the flush command off too.
    select(0, 100);
    command("MItemEditDelete")->trigger();
    ASSERT_TRUE(command("MItemEditFlushURMData")->isEnabled());
    command("MItemEditFlushURMData")->trigger();
    EXPECT_FALSE(command("MItemEditUndo")->isEnabled());
    EXPECT_FALSE(command("MItemEditFlushURMData")->isEnabled());
}

TEST_F(FormMain, RulerAndOverviewDragsAndTheWheelMoveAndScaleTheView) {
    window().resize(900, 600);
    window().show();
    // 80000 mono 8-bit bytes start fully in view.
    f.open(f.wave("a.wav", {.rate = 8000, .channels = 1, .bits = 8, .frames = 80000}));
    auto* ruler = window().findChild<QWidget*>("PaintBoxHRuller");
    auto* bar = window().findChild<QWidget*>("PaintBoxPosition");
    auto* wave = window().findChild<QWidget*>("PaintBoxWaveShape");
    // Press, a hand-built move carrying the held button, and release, all at y = 3.
    auto drag = [](QWidget* box, Qt::MouseButton button, int from, int to) {
        QTest::mousePress(box, button, {}, QPoint(from, 3));
        QMouseEvent move(QEvent::MouseMove, QPointF(to, 3), box->mapToGlobal(QPointF(to, 3)), Qt::NoButton, button, {});
        QCoreApplication::sendEvent(box, &move);
        QTest::mouseRelease(box, button, {}, QPoint(to, 3));
    };
    drag(ruler, Qt::LeftButton, 200, 100);
    EXPECT_EQ(doc().FView.ViewStart, 0u) << "with everything in view a ruler drag does nothing";
    // The right button on the overview bar moves the nearer edge of the view to the pointer.
    QTest::mousePress(bar, Qt::RightButton, {}, QPoint(bar->width() / 4, 3));
    QTest::mouseRelease(bar, Qt::RightButton, {}, QPoint(bar->width() / 4, 3));
    const uint32_t quarter = uint32_t(std::llround(80000.0 / bar->width() * (bar->width() / 4)));
    EXPECT_EQ(doc().FView.ViewEnd, quarter);
    EXPECT_EQ(doc().FView.ViewStart, 0u);
    // Dragging the ruler to the left brings later audio into view, a ruler width's worth per width.
    drag(ruler, Qt::LeftButton, 300, 200);
    const int64_t frames = std::llround(double(quarter) * 100 / wave->width());
    EXPECT_EQ(doc().FView.ViewStart, uint32_t(frames));
    EXPECT_EQ(doc().FView.ViewLength, quarter);
    // Dragging the marker on the overview bar moves the view with it.
    const uint32_t before = doc().FView.ViewStart;
    // A 10-pixel drag on the overview marker shifts the start by round(10 / bar width * 80000),
    // for example 1000 at a width of 800.
    drag(bar, Qt::LeftButton, 20, 30);
    EXPECT_EQ(doc().FView.ViewStart, before + uint32_t(std::llround(10.0 / bar->width() * 80000)));
    // The wheel away from the user zooms in around the pointer.
    const uint32_t length = doc().FView.ViewLength;
    // A positive vertical angle delta of 120 at the middle of the box is the wheel turned away
    // from the user. It must shorten the view.
    QWheelEvent wheel(QPointF(wave->width() / 2, 10), wave->mapToGlobal(QPointF(wave->width() / 2, 10)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(wave, &wheel);
    EXPECT_LT(doc().FView.ViewLength, length);
}

TEST_F(FormMain, TypingIntoATimeFieldSetsTheSelectionOrViewAndEscapeLeavesThem) {
    window().resize(900, 600);
    window().show();
    // Stereo 16-bit makes 4-byte frames. The selection 400..800 is 400 bytes long.
    f.open(f.wave("a.wav", {.rate = 8000, .channels = 2, .bits = 16, .frames = 8000}));
    select(400, 800);
    auto* field = window().findChild<QLabel*>("STTSelLength");
    // A field's edit is made at its first click.
    EXPECT_EQ(window().findChild<QLineEdit*>("EditSelLength"), nullptr);
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(window().EditingTimeField());
    auto* edit = window().findChild<QLineEdit*>("EditSelLength");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisibleTo(&window()));
    EXPECT_EQ(edit->text(), "400");
    // While a field is being edited, the Delete and arrow shortcuts are cleared so that the line
    // edit receives those keys. Return restores them, as the Del and Shift+End checks show.
    EXPECT_TRUE(command("MItemEditDelete")->shortcut().isEmpty()) << "typing needs the Delete key";
    EXPECT_TRUE(command("MItemEditPositionLeft")->shortcut().isEmpty());
    // A length of 1002 is aligned to whole 4-byte frames as 1000, so the selection ends at 400 +
    // 1000 = 1400.
    edit->setText("1002"); // not whole frames: aligned
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(window().EditingTimeField());
    EXPECT_FALSE(edit->isVisibleTo(&window()));
    EXPECT_EQ(doc().FRegion.SelStart, 400u);
    EXPECT_EQ(doc().FRegion.SelEnd, 1400u);
    EXPECT_EQ(text("STTSelEnd"), "1400");
    EXPECT_EQ(command("MItemEditDelete")->shortcut().toString(QKeySequence::PortableText), "Del");
    EXPECT_EQ(command("MItemEditSelectEnd")->shortcut().toString(QKeySequence::PortableText), "Shift+End");

    QTest::mouseClick(window().findChild<QLabel*>("STTViewBegin"), Qt::LeftButton);
    auto* viewEdit = window().findChild<QLineEdit*>("EditViewBegin");
    viewEdit->setText("4000");
    // Escape discards the typed text and leaves the view start at 0.
    QTest::keyClick(viewEdit, Qt::Key_Escape);
    EXPECT_EQ(doc().FView.ViewStart, 0u) << "cancelled";
    QTest::mouseClick(window().findChild<QLabel*>("STTViewBegin"), Qt::LeftButton);
    // Text that does not parse in the current format changes nothing.
    viewEdit->setText("12:00");
    QTest::keyClick(viewEdit, Qt::Key_Return);
    EXPECT_EQ(doc().FView.ViewStart, 0u) << "text that does not parse changes nothing";
}

TEST_F(FormMain, TheTimeFormatCyclesOnADoubleClickAndFollowsItsMenu) {
    f.open(f.wave("a.wav", {.rate = 8000, .channels = 1, .bits = 16, .frames = 8000}));
    // Mono 16-bit at 8000 frames makes 16000 bytes, so this selects everything.
    select(0, 16000);
    // A double-click on the current-time label advances the format to 2.
    QTest::mouseDClick(window().findChild<QLabel*>("STTCurrentTime"), Qt::LeftButton);
    EXPECT_EQ(window().Manager().FViewFormat, 2);
    EXPECT_EQ(text("STTCurrentTimeName"), "时:分:秒:1/30秒");
    // Format 4 counts samples, so the same selection end reads 8000 instead of 16000.
    window().findChild<QAction*>("PPMItemViewFormat4")->trigger();
    EXPECT_EQ(window().Manager().FViewFormat, 4);
    EXPECT_EQ(text("STTCurrentTimeName"), "采样样本");
    EXPECT_EQ(text("STTSelEnd"), "8000");
    // From format 4 a double-click on the unit label wraps to format 1, in bytes.
    QTest::mouseDClick(window().findChild<QLabel*>("STTCurrentTimeName"), Qt::LeftButton);
    EXPECT_EQ(window().Manager().FViewFormat, 1);
    EXPECT_EQ(window().StatusPanelText(1), "16000 字节");
}

TEST_F(FormMain, TheStatusBarMenusRelabelTheDataWithAnUndoStep) {
    f.open(f.wave("a.wav", {.rate = 44100, .channels = 2, .bits = 16, .frames = 4410}));
    const std::vector<uint8_t> bytes = data();
    // Clicking panel 2 opens the frequency menu, where item 7 is checked for the current 44100 Hz.
    // The menu is hidden before item 6 is triggered.
    window().StatusPanelClick(2);
    EXPECT_TRUE(window().findChild<QAction*>("PPMFreqItem7")->isChecked()) << "44100 Hz is the current rate";
    window().findChild<QMenu*>("PPMFrequency")->hide();
    window().findChild<QAction*>("PPMFreqItem6")->trigger();
    // Changing the rate only relabels the format and leaves the bytes untouched, and it adds its
    // own undo step.
    EXPECT_EQ(doc().FFormat.SamplesPerSec, 38000u) << "38,000 Hz, not 48,000";
    EXPECT_EQ(data(), bytes) << "relabelled, not converted";
    EXPECT_EQ(window().StatusPanelText(2), "38000 赫兹");
    EXPECT_EQ(command("MItemEditUndo")->text(), "撤销(&U)[修改频率]");
    // Switching to one channel relabels the data and keeps all of it in view. The bit-rate item
    // adds a third step.
    window().findChild<QAction*>("PPMChannelsItem1")->trigger();
    EXPECT_EQ(window().StatusPanelText(4), "单声道");
    EXPECT_EQ(doc().FView.ViewLength, doc().FDataLength) << "all in view";
    EXPECT_EQ(command("MItemEditUndo")->text(), "撤销(&U)[修改通道数]");
    window().findChild<QAction*>("PPMBitRateItem1")->trigger();
    EXPECT_EQ(command("MItemEditUndo")->text(), "撤销(&U)[修改位数]");
    // Three undos take back the three relabels, restoring rate, channels, bits and bytes.
    for (int i = 0; i < 3; ++i) command("MItemEditUndo")->trigger();
    EXPECT_EQ(doc().FFormat.SamplesPerSec, 44100u);
    EXPECT_EQ(doc().FFormat.Channels, 2u);
    EXPECT_EQ(doc().FFormat.BitsPerSample, 16u);
    EXPECT_EQ(data(), bytes);
}

TEST_F(FormMain, ReloadGoesBackToTheSavedFileOnlyWhenTheUserAgrees) {
    f.open(f.wave("st.wav", {.rate = 8000, .channels = 2, .bits = 16, .frames = 500}));
    const std::vector<uint8_t> saved = data();
    // Reload stays off until the document has changes to throw away.
    EXPECT_FALSE(command("MItemFileReload")->isEnabled()) << "nothing to go back from";
    select(0, 400);
    f.effect("左右交换")->trigger();
    const std::vector<uint8_t> edited = data();
    ASSERT_TRUE(command("MItemFileReload")->isEnabled());
    // A No answer keeps the edit and leaves the question text in the prompt log. A Yes answer
    // reads the saved file back, clears the unsaved mark, keeps one tab and starts an empty undo
    // history.
    f.prompts.answer(PromptAnswer::No);
    command("MItemFileReload")->trigger();
    EXPECT_EQ(data(), edited);
    EXPECT_EQ(f.prompts.texts().last(), "是否放弃已做的修改，使文件返回到目前的保存状态？");
    f.prompts.answer(PromptAnswer::Yes);
    command("MItemFileReload")->trigger();
    EXPECT_EQ(data(), saved);
    EXPECT_EQ(window().StatusPanelText(5), "");
    EXPECT_EQ(window().findChild<QTabBar*>("PgCtrlFileList")->count(), 1);
    EXPECT_FALSE(command("MItemEditUndo")->isEnabled()) << "a fresh history";
}

} // namespace
