// The File menu of the main window: new, open, save, save as, the closes, reload, file information, printing, the
// recent files and exit. Each first stops the active document's playback, then calls one document-manager
// operation and refreshes what it can have changed.
#include "TFormMain.h"

#include "FileNameText.h"
#include "FileStatus.h"
#include "Length2Time.h"
#include "MakeFileNameExt.h"
#include "PaintBox.h"
#include "PlugInFilter.h"
#include "ProgramLibrary.h"
#include "Prompts.h"
#include "TDlgNewFile.h"
#include "TDlgSampleInfo.h"
#include "TOptions.h"
#include "TPrintRecord.h"
#include "TRecentList.h"
#include "TWaveObjectManager.h"
#include "WavePrint.h"

#include <QFileInfo>

namespace velmor {

namespace {

// Caption for the hint messages in this file, given as UTF-8 and turned into a QString at each
// use.
constexpr const char* kHintCaption = "提示";

// GetFilterItem counts filter items from 1, while callers pass a 0-based index, so index 0 asks
// for item 1, the first filter.
std::string filterItem(const QString& filter, int index) {
    std::string item;
    GetFilterItem(filter.toStdString(), index + 1, item);
    return item;
}

// A dialog never starts in whatever folder the program was started from: without a folder of its own (a first run,
// an untitled document, a folder gone since) it starts in the default folder.
QString startIn(const QString& folder, const TOptions& options) {
    // Only the given folder is checked; options.DefaultPath is returned as it is, without testing
    // whether it exists.
    return platform::fileStatus(fileNameBytes(folder)).kind == platform::FileKind::Folder ? folder
                                                                                          : options.DefaultPath;
}

} // namespace

// fromMenu forces the format dialog; Ctrl+N in FormShortCut passes false, so it shows the dialog
// only when ShowDialog is set. With DoRecordWhenNewFile on, the record dialog runs instead and
// nothing else happens here.
void TFormMain::MItemFileNewClick(bool fromMenu) {
    stopPlayback();
    if (options_.DoRecordWhenNewFile) {
        MItemMediaRecordClick();
        return;
    }
    // A BlockAlign of zero marks the configured new-file format as unset, so the manager's
    // FNewFileFormat is used.
    TWaveFormatRecord format = options_.NewFileFormat.BlockAlign ? options_.NewFileFormat : manager_->FNewFileFormat;
    // A cancelled dialog creates nothing; an accepted one has edited format in place before
    // NewFile uses it.
    if ((fromMenu || options_.ShowDialog) && !askNewFileFormat(format)) return;
    // On failure only the message is shown, and the window is not refreshed.
    if (!manager_->NewFile(format)) {
        prompts_.message(QString::fromUtf8(kHintCaption), QStringLiteral("无法再创建新文件"));
        return;
    }
    RefreshAll();
}

bool TFormMain::askNewFileFormat(TWaveFormatRecord& format) {
    TDlgNewFile dialog(prompts_, options_.IniFileName(), this);
    // Execute returns 0 on acceptance; any other value counts as a cancel.
    return dialog.Execute(format) == 0;
}

void TFormMain::MItemFileOpenClick() { MItemFileOpenClick(QString()); }

void TFormMain::MItemFileOpenClick(const QString& startFolder) {
    stopPlayback();
    FileDialogRequest request;
    // The start folder is chosen in this order: the caller's folder, then the default path when
    // that option is on, then the last open path when it is remembered; startIn then replaces any
    // folder that does not exist.
    if (!startFolder.isEmpty())
        request.folder = startFolder;
    else if (options_.UseDefaultPathElseLastPath)
        request.folder = options_.DefaultPath;
    else if (options_.RememberLastPath)
        request.folder = options_.LastOpenPath;
    request.folder = startIn(request.folder, options_);
    request.filters = NameFilters(manager_->OpenFilter());
    request.multiple = true;
    const QStringList files = prompts_.openFiles(request);
    // Every chosen file opens with the filter item at request.filterIndex. A file that fails is
    // skipped without a message, and only files that opened go through AfterOpen.
    for (const QString& file : files)
        if (manager_->OpenFile(file.toStdString(),
                               QString::fromStdString(filterItem(manager_->OpenFilter(), request.filterIndex))))
            AfterOpen(file);
    // One refresh follows the whole batch, even when nothing opened.
    RefreshAll();
}

void TFormMain::RecentFileListItemClick(const QString& fileName) {
    stopPlayback();
    // A recent file always opens with the first filter item. A failed open returns with no refresh
    // and leaves the recent list unchanged.
    if (!manager_->OpenFile(fileNameBytes(fileName), QString::fromStdString(filterItem(manager_->OpenFilter(), 0))))
        return;
    AfterOpen(fileName);
    RefreshAll();
}

void TFormMain::MItemFileSaveClick() {
    // With no active document, playback is not stopped either.
    if (manager_->NoActiveWave()) return;
    stopPlayback();
    std::string name;
    manager_->ActiveView().GetFileName(name);
    // An untitled document's name ("未命名1") has no extension: it needs a name first.
    if (QFileInfo(QString::fromStdString(name)).suffix().isEmpty()) {
        saveAs();
        return;
    }
    // A failed save skips afterSave, so the recent list and LastSavePath stay as they were.
    if (!manager_->SaveFile()) return;
    // afterSave gets the name the view holds after saving, not the one read before.
    manager_->ActiveView().GetFileName(name);
    afterSave(name);
}

void TFormMain::MItemFileSaveAsClick() { saveAs(); }

// Returns true only when a name was chosen, any replace was confirmed and the save succeeded.
bool TFormMain::saveAs() {
    if (manager_->NoActiveWave()) return false;
    stopPlayback();
    std::string current;
    manager_->ActiveView().GetFileName(current);
    const QFileInfo info(QString::fromStdString(current));
    FileDialogRequest request;
    // An untitled document has no folder of its own.
    if (options_.UseDefaultPathElseLastPath || info.path() == QLatin1String(".")) {
        request.folder = options_.DefaultPath;
        request.fileName = info.completeBaseName();
    } else {
        request.folder = info.absolutePath();
        // Example: "/music/a.wav" gives folder "/music" and the proposed name "/music/a", without
        // its extension.
        request.fileName = info.absolutePath() + '/' + info.completeBaseName();
    }
    std::string name;
    QString filter;
    // The three steps short-circuit: a cancelled dialog, a declined replace or a failed save each
    // return false before afterSave.
    if (!manager_->AskSaveName(current, request, name, filter) || !manager_->ConfirmReplace(name) ||
        !manager_->SaveFileAs(name, filter))
        return false;
    // A raw copy goes under a name of its own.
    manager_->ActiveView().GetFileName(name);
    afterSave(name);
    return true;
}

void TFormMain::afterSave(const std::string& name) {
    const QString file = fileNameText(name);
    RecentFileList->Add(file);
    // LastSavePath is the folder of the saved file, kept only when RememberLastPath is on.
    if (options_.RememberLastPath) options_.LastSavePath = QFileInfo(file).absolutePath();
    // Purging the undo history here goes through the same command as Edit's flush, with its busy
    // cursor.
    if (options_.AutoPurgeUndoAfterSave) MItemEditFlushURMDataClick();
    RefreshAll();
}

void TFormMain::MItemFileCloseClick() {
    stopPlayback();
    // The cue-list hook is asked before the close, whether or not the close then goes through.
    if (Hooks.AskSaveCueList) Hooks.AskSaveCueList();
    // When CloseFile refuses, neither the refresh nor the tooltip clearing happens.
    if (!manager_->CloseFile()) return;
    RefreshAll();
    PaintBoxWaveShape->setToolTip(QString());
}

void TFormMain::MItemFileCloseAllClick() {
    stopPlayback();
    if (manager_->CloseAllFiles(Hooks.AskSaveCueList)) RefreshAll();
}

void TFormMain::MItemFileCloseAllExceptCurrentClick() {
    stopPlayback();
    if (manager_->CloseAllExceptCurrent(Hooks.AskSaveCueList)) RefreshAll();
}

void TFormMain::MItemFileExitClick() {
    stopPlayback();
    // close() goes through closeEvent and FormClose, which can still refuse.
    close();
}

void TFormMain::MItemFileReloadClick() {
    WaveObjectView active = manager_->ActiveView();
    std::string name;
    active.GetFileName(name);
    // Untitled documents, or those whose file is gone, are not reloaded, and playback keeps
    // running.
    if (active.NoActiveWave() || active.IsUntitled() || !platform::fileStatus(name).exists()) return;
    stopPlayback();
    // Unsaved changes are discarded only on an explicit Yes; any other answer leaves the document
    // as it is.
    if (!active.IsSaved() &&
        prompts_.ask({QString::fromUtf8(kWarningCaption),
                      QStringLiteral("是否放弃已做的修改，使文件返回到目前的保存状态？"), PromptIcon::Warning,
                      PromptButtons::YesNo, std::nullopt, std::nullopt}) != PromptAnswer::Yes)
        return;
    // Marking the document saved first means CloseFile finds no changes to save.
    manager_->ChangeView([](WaveObjectView& v) { return v.SetSaved(true); });
    // When there is at least one cue, every cue from 0 to count-1 is deleted before the close.
    if (TCueListManager* cues = manager_->CueListManager(); cues && cues->GetCount() > 0)
        cues->DeleteRange(0, cues->GetCount() - 1);
    if (!manager_->CloseFile()) {
        prompts_.message(kErrorCaption, QStringLiteral("未能关闭文件"), PromptIcon::Error);
        return;
    }
    // The reopen passes an empty filter, and its result is not checked before the refresh.
    manager_->OpenFile(name, QString());
    RefreshAll();
}

// The information dialog relabels the format and edits the INFO lists; the format change is one undo step.
void TFormMain::MItemFileInfoClick() { ExecuteFileInfo(SampleInfoPage::General); }

// ---- printing

namespace {

// The printing library says what became of the call; without it the user is told and nothing else happens.
void printThrough(ProgramLibrary& library, const QString& folder, int32_t ordinal, TPrintRecord& record,
                  Prompts& prompts) {
    // An empty result means the library could not be called. kPrintFailed gets its own message,
    // and every other result passes silently.
    const std::optional<int32_t> result = library.call(folder, ordinal, &record, sizeof(record));
    if (!result)
        prompts.message(kErrorCaption, QStringLiteral("无法加载打印模块"), PromptIcon::Error);
    else if (*result == kPrintFailed)
        prompts.message(kErrorCaption, QStringLiteral("打印机调用失败"), PromptIcon::Error);
}

} // namespace

void TFormMain::MItemFilePrintSetupClick() {
    // Setup passes no page and no title. The printer is read back afterwards so that a choice made
    // in setup carries over to the next print.
    TPrintRecord record{this, printer_, nullptr, nullptr};
    printThrough(*printLibrary_, ProgramFolder(), kPrintSetupOrdinal, record, prompts_);
    printer_ = record.Printer;
}

void TFormMain::MItemFilePrintClick() {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    WavePrintPage page;
    TWaveFormatRecord format;
    active.GetFormat(format);
    std::string name, time;
    active.GetFileName(name);
    // The data length in bytes is turned into time text in the manager's view format.
    Length2Time(uint64_t(active.GetDataLength()), format, manager_->FViewFormat, time);
    page.Wave = renderer_.GetWaveBitmap();
    page.Box = PaintBoxWaveShape->size();
    page.FileName = QString::fromStdString(name);
    page.LengthLine = QStringLiteral("介质长度：") + QString::number(active.GetDataLength()) + QStringLiteral("字节,") +
                      QString::fromStdString(time) + QStringLiteral("秒");
    page.FormatLine = QStringLiteral("音频格式：") + QString::number(format.SamplesPerSec) + QStringLiteral("赫兹, ") +
                      QString::number(format.BitsPerSample) + QStringLiteral("位, ") +
                      (format.Channels == 1 ? QStringLiteral("单声道") : QStringLiteral("立体声"));
    const QString title = windowTitle();
    // The record points at the local page and title, which stay alive until printThrough returns.
    TPrintRecord record{this, printer_, &page, &title};
    printThrough(*printLibrary_, ProgramFolder(), kPrintOrdinal, record, prompts_);
    printer_ = record.Printer;
}

} // namespace velmor
