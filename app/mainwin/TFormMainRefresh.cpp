// The refresh routines of the main window: title, status bar, time fields, command states, edit captions, media
// states, clip-preview buttons and cue view.
#include "TFormMain.h"

#include "Length2Time.h"
#include "TClipboardArrayManager.h"
#include "TInternalClipboard.h"
#include "TOptions.h"
#include "TWaveObjectManager.h"
#include "TabSheetCueList.h"
#include "TimeFieldEditor.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStorageInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

namespace velmor {

namespace {

// Every time shown in this file goes through Length2Time with the manager's view format.
QString timeText(uint64_t position, const TWaveFormatRecord& format, int32_t viewFormat) {
    std::string text;
    Length2Time(position, format, viewFormat, text);
    return QString::fromStdString(text);
}

// Any channel count other than 1 gets the stereo label.
QString channelsText(uint32_t channels) { return channels == 1 ? QStringLiteral("单声道") : QStringLiteral("立体声"); }

} // namespace

void TFormMain::setHint(QAction* action, const QString& hint) {
    // "short|long": the tool tip takes the part before the bar, the status line the part after it.
    action->setToolTip(hint.section('|', 0, 0));
    // section(1) takes everything after the first bar. A hint with no bar, such as the undo-switch
    // hint, becomes the whole tool tip and leaves the status tip empty.
    action->setStatusTip(hint.section('|', 1));
}

void TFormMain::RefreshTitle() {
    std::string caption;
    manager_->ActiveView().GetCaption(kProgramTitle, caption);
    setWindowTitle(QString::fromStdString(caption));
}

void TFormMain::RefreshStatusBar() {
    WaveObjectView view = manager_->ActiveView();
    const int32_t viewFormat = manager_->FViewFormat;
    if (view.NoActiveWave()) {
        // With no wave, panels 1 to 5 are cleared. Panel 6 is still filled below.
        for (int i = 1; i <= 5; ++i) panels_[i]->clear();
    } else {
        TWaveFormatRecord format;
        view.GetFormat(format);
        QString length = timeText(uint64_t(view.GetDataLength()), format, viewFormat);
        // The unit suffix is added only in view format 1, which the name table in
        // RefreshTimeFields labels as bytes.
        if (viewFormat == 1) length += QStringLiteral(" 字节");
        panels_[1]->setText(length);
        panels_[2]->setText(QString::number(format.SamplesPerSec) + QStringLiteral(" 赫兹"));
        panels_[3]->setText(QString::number(format.BitsPerSample) + QStringLiteral(" 位"));
        panels_[4]->setText(channelsText(format.Channels));
        panels_[5]->setText(view.IsSaved() ? QString() : QStringLiteral("未保存"));
    }
    if (actions_.value("PPMItemShowDiskFree")->isChecked()) {
        const QString folder =
            manager_->FTempDir.empty() ? QStringLiteral(".") : QString::fromStdString(manager_->FTempDir);
        // An empty temp folder falls back to the current directory. A negative byte count is shown
        // as 0, and 1536000 bytes shows as 1500KB.
        const int64_t free = QStorageInfo(folder).bytesAvailable();
        panels_[6]->setText(QStringLiteral("硬盘剩余空间：") + QString::number(std::max<int64_t>(free, 0) / 1024) +
                            QStringLiteral("KB"));
    } else if (view.NoActiveWave()) {
        panels_[6]->setText(QStringLiteral("当前文件大小："));
    } else {
        // One is always added, so an empty file shows 1KB and 2048 bytes show 3KB.
        panels_[6]->setText(QStringLiteral("当前文件大小：") + QString::number(view.GetDataLength() / 1024 + 1) +
                            QStringLiteral("KB"));
    }
}

void TFormMain::RefreshTimeFields() {
    WaveObjectView view = manager_->ActiveView();
    // Value-initialised records make every field show zero when no wave is active.
    TWaveFormatRecord format{};
    TWaveRegionRecord region{};
    TWaveViewRecord v{};
    if (!view.NoActiveWave()) {
        view.GetFormat(format);
        view.GetRegion(region);
        view.GetView(v);
    }
    const int32_t viewFormat = manager_->FViewFormat;
    auto text = [&](uint64_t position) { return timeText(position, format, viewFormat); };
    findChild<QLabel*>("STTCurrentTime")->setText(text(region.SelStart));
    static const char* const names[] = {"字节", "时:分:秒:1/30秒", "分:秒:毫秒", "采样样本"};
    findChild<QLabel*>("STTCurrentTimeName")
        ->setText(QString::fromUtf8(viewFormat >= 1 && viewFormat <= 4 ? names[viewFormat - 1] : names[2]));
    // The values and the field names are paired by index, so their orders must match.
    const uint64_t values[] = {region.SelStart, region.SelEnd, region.SelLength, v.ViewStart, v.ViewEnd, v.ViewLength};
    const char* const fields[] = {"STTSelBegin",  "STTSelEnd",  "STTSelLength",
                                  "STTViewBegin", "STTViewEnd", "STTViewLength"};
    for (int i = 0; i < 6; ++i) timeFields_->setText(fields[i], text(values[i]));
}

void TFormMain::setGroupEnabled(CommandGroup group, bool enabled) {
    for (const CommandRow& row : commandCatalogue()) {
        if (row.Group != group) continue;
        // Catalogue rows with no matching action are skipped.
        if (QAction* action = actions_.value(row.Name)) action->setEnabled(enabled);
    }
}

void TFormMain::RefreshCommandStates() {
    const bool active = !manager_->NoActiveWave();
    for (CommandGroup group : {CommandGroup::File, CommandGroup::Edit, CommandGroup::Media, CommandGroup::View})
        setGroupEnabled(group, active);
    // These menus are both disabled and hidden when no wave is active.
    for (const char* name : {"MenuEdit", "MenuView", "MenuPlugIn", "MenuFileList"}) {
        menu(name)->setEnabled(active);
        menu(name)->menuAction()->setVisible(active);
    }
    PgCtrlEffectButtons->setEnabled(active);
    // The cue page: its menu stays visible.
    menu("MenuCueList")->setEnabled(active);
    CueListPage()->RefreshStates(active);
    RefreshEditCaptions();
    // With no wave, RefreshEditCaptions has already refreshed the clip preview, and the call below
    // runs it again. Media states are set only when a wave is active.
    if (active)
        RefreshMediaStates();
    else
        RefreshClipPreview();
}

bool TFormMain::clipHasData() const { return CurrentClipboard && CurrentClipboard->HasData; }

void TFormMain::RefreshEditCaptions() {
    QAction* undo = actions_.value("MItemEditUndo");
    QAction* redo = actions_.value("MItemEditRedo");
    QAction* repeat = actions_.value("MItemEditRepeatFilter");
    auto noUndo = [&] {
        undo->setText(QStringLiteral("撤销(&U)[无]"));
        setHint(undo, QStringLiteral("撤销(Ctrl+Z)[无]|"));
    };
    auto noRedo = [&] {
        redo->setText(QStringLiteral("恢复撤销(&R)[无]"));
        setHint(redo, QStringLiteral("恢复撤销(Ctrl+R)[无]|"));
    };
    WaveObjectView view = manager_->ActiveView();
    if (view.NoActiveWave()) {
        noUndo();
        noRedo();
        repeat->setText(QStringLiteral("重复(&T)[]"));
        RefreshClipPreview();
        return;
    }
    TWaveRegionRecord region;
    view.GetRegion(region);
    // The edit commands below depend on S, E, L and D, the selection start, end and length and the
    // data length.
    const int64_t S = region.SelStart, E = region.SelEnd, L = region.SelLength, D = view.GetDataLength();
    auto set = [&](const char* name, bool enabled) { actions_.value(name)->setEnabled(enabled); };
    set("MItemEditTrimLeft", S != 0);
    set("MItemEditTrimRight", E != D);
    const bool clip = clipHasData();
    set("MItemEditSelectInvert", L != 0 && ((S == 0 && L != D) || (S != 0 && E == D)));
    for (const char* name : {"MItemEditCut", "MItemEditCopy", "MItemEditDelete", "MItemEditCopyToNew"})
        set(name, L != 0);
    set("MItemEditPasteMix", L == 0 && clip);
    set("MItemEditPaste", clip);
    for (const char* name : {"MItemEditPasteToNew", "MItemClipFormat", "MItemEditFlushClipboard"}) set(name, clip);
    QString clipText = QStringLiteral("剪贴板%1:").arg(ClipboardArray ? ClipboardArray->GetCurrentIndex() : 1);
    if (clip) {
        const TWaveFormatRecord& f = CurrentClipboard->FFormat;
        // The clip length comes from the memory size when the clip is held in memory, and from the
        // file size otherwise.
        const int64_t length = CurrentClipboard->InMemory ? CurrentClipboard->DataSize : CurrentClipboard->FileSize;
        clipText += QString::number(f.SamplesPerSec) + QStringLiteral("赫兹,") + QString::number(f.BitsPerSample) +
                    QStringLiteral("位,") + channelsText(f.Channels) + QStringLiteral(" | ") +
                    timeText(uint64_t(length), f, manager_->FViewFormat);
    } else {
        clipText += QStringLiteral("(无数据)");
    }
    actions_.value("MItemClipFormat")->setText(clipText);
    const int slot = ClipboardArray ? ClipboardArray->GetCurrentIndex() : 1;
    // The label and the thumbnail are looked up by slot number, and either is skipped when it does
    // not exist.
    if (auto* format = findChild<QLabel*>(QStringLiteral("STTClipFormat%1").arg(slot))) format->setText(clipText);
    if (auto* thumbnail = findChild<QWidget*>(QStringLiteral("PaintBoxClipShape%1").arg(slot))) thumbnail->update();
    RefreshClipPreview();
    QAction* urm = actions_.value("MItemEditEnableURM");
    // The caption follows FEnableUndo, while the hint stays the same.
    urm->setText(manager_->FEnableUndo ? QStringLiteral("关闭撤销/恢复") : QStringLiteral("开启撤销/恢复"));
    setHint(urm, QStringLiteral("关闭撤销/恢复功能"));
    QString last;
    manager_->GetLastFilterName(last);
    repeat->setText(QStringLiteral("重复(&T)[") + last + QStringLiteral("]"));
    // Repeat is enabled only when there is a last filter name.
    repeat->setEnabled(!last.isEmpty());
    QString caption;
    if (manager_->GetUndoCaption(caption)) {
        undo->setText(QStringLiteral("撤销(&U)[") + caption + QStringLiteral("]"));
        setHint(undo, QStringLiteral("撤销(Ctrl+Z)[") + caption + QStringLiteral("]|"));
        undo->setEnabled(true);
        set("MItemEditFlushURMData", true);
    } else {
        noUndo();
        undo->setEnabled(false);
        set("MItemEditFlushURMData", false);
    }
    if (manager_->GetRedoCaption(caption)) {
        redo->setText(QStringLiteral("恢复撤销(&R)[") + caption + QStringLiteral("]"));
        setHint(redo, QStringLiteral("恢复撤销(Ctrl+R)[") + caption + QStringLiteral("]|"));
        // The redo branch only ever enables flushing. The undo branch's decision stands when there
        // is nothing to redo.
        redo->setEnabled(true);
        set("MItemEditFlushURMData", true);
    } else {
        noRedo();
        redo->setEnabled(false);
    }
    set("MItemFileReload", !view.IsUntitled() && !view.IsSaved());
}

void TFormMain::RefreshMediaStates() {
    WaveObjectView view = manager_->ActiveView();
    // A wave that is stopping counts as not playing.
    const bool playing = view.IsPlaying() && !view.IsStopping();
    auto set = [&](const char* name, bool enabled) { actions_.value(name)->setEnabled(enabled); };
    // While playing, only Record is disabled here, and Play keeps its current state.
    if (playing) {
        set("MItemMediaRecord", false);
    } else {
        set("MItemMediaPlay", true);
        set("MItemMediaRecord", true);
    }
    for (const char* name : {"MItemMediaStop", "MItemMediaPause", "MItemMediaSelectEnd", "MItemMediaAddPositionToCue"})
        set(name, playing);
    // The pause button is down while paused.
    actions_.value("MItemMediaPause")->setChecked(playing && view.IsPaused());
    // The file list and its menu are disabled during playback.
    PgCtrlFileList->setEnabled(!playing);
    menu("MenuFileList")->setEnabled(!playing);
}

void TFormMain::RefreshClipPreview() {
    const bool clip = clipHasData(), previewing = clip && CurrentClipboard->Previewing;
    auto* play = findChild<QAction*>("ToolButtonClipboardMediaPlay");
    auto* pause = findChild<QAction*>("ToolButtonClipboardMediaPause");
    auto* stop = findChild<QAction*>("ToolButtonClipboardMediaStop");
    play->setEnabled(clip && !previewing);
    pause->setEnabled(previewing);
    stop->setEnabled(previewing);
    // Unchecking Pause when no preview runs makes the next preview start with the button up.
    if (!previewing) pause->setChecked(false);
}

void TFormMain::RefreshCueView() { CueListPage()->RefreshCueView(); }

void TFormMain::RefreshAll() {
    // The title, status bar and time fields come before the command states, and the cue view is
    // refreshed last.
    RefreshTitle();
    RefreshStatusBar();
    RefreshTimeFields();
    RefreshCommandStates();
    RefreshCueView();
}

void TFormMain::FileListOnClick(int waveIndex) {
    // The document manager switches the active wave first, so every refresh reads the new one.
    manager_->ActivateWave(waveIndex);
    RefreshAll();
}

void TFormMain::WaveManagerChange() {
    RefreshTitle();
    RefreshStatusBar();
    RefreshTimeFields();
    RefreshCommandStates();
    RefreshCueView();
    // This does the same refreshes as RefreshAll, in the same order, and then activates the
    // window.
    activateWindow();
}

} // namespace velmor
