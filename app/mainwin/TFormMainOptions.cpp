// Options and the machine: the settings dialog and re-applying the options to the running objects, the audio
// device, the desktop setup, the system and codec information and the update check.
#include "TFormMain.h"

#include "Folders.h"
#include "HelpPages.h"
#include "ProgramLibrary.h"
#include "ProgressWindow.h"
#include "Prompts.h"
#include "TClipboardArrayManager.h"
#include "TDialogSetup.h"
#include "TDlgDeviceInfo.h"
#include "TDlgMMInfo.h"
#include "TDlgSettings.h"
#include "TDlgSysInfo.h"
#include "TOptions.h"
#include "TShellFolderInfo.h"
#include "TUpdateCheckRecord.h"
#include "TWaveObjectManager.h"
#include "UnitTWaveDevCap.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>

namespace velmor {

namespace {

template <typename Dialog> void helpThrough(Dialog& dialog, Prompts& prompts) {
    QObject::connect(&dialog, &Dialog::helpRequested, &dialog,
                     [&prompts](int context) { showHelpContext(context, prompts); });
}

} // namespace

// What the options say, handed to the document manager and the clipboard slots: at start and after the settings.
void TFormMain::ApplyOptions() {
    TWaveObjectManager& m = *manager_;
    m.FDisplayPath = options_.DisplayPath;
    m.FBackupFile = options_.BackupFile;
    if (options_.ThresholdOfMemoryOrDisk > 0) m.FThresholdOfMemoryOrDisk = options_.ThresholdOfMemoryOrDisk;
    if (options_.URDataSizeWarning > 0) m.FURDataSizeWarning = options_.URDataSizeWarning;
    m.FNoMoreUndoRedoDataSizeWarn = options_.NoMoreUndoRedoDataSizeWarn;
    m.FNoMoreUndoRedoDataSizeWarnAction = options_.NoMoreUndoRedoDataSizeWarnAction;
    // The folder is held before any work file goes there, so another start never takes those files for a dead run's.
    if (Hooks.HoldTempFolder) Hooks.HoldTempFolder(options_.TempDir);
    m.FTempDir = options_.TempDir.toStdString();
    if (options_.NewFileFormat.BlockAlign) m.FNewFileFormat = options_.NewFileFormat;
    if (options_.RawFormat.BlockAlign) m.FRawFormat = options_.RawFormat;
    m.FEnableUndo = options_.EnableUndo;
    if (m.UndoRedoManager() && options_.URMBufferSize > 0) m.UndoRedoManager()->SetBufferSize(options_.URMBufferSize);
    if (ClipboardArray) {
        ClipboardArray->SetTempDir(m.FTempDir);
        ClipboardArray->SetThreshold(options_.ThresholdOfClipboard);
        ClipboardArray->SetDivideMix(options_.DivideMix);
        ClipboardArray->SetDevice(options_.DeviceNumber);
    }
}

void TFormMain::MItemOptionsSettingsClick() {
    if (QAction* stop = actions_.value("MItemMediaStop"); stop && stop->isEnabled()) stop->trigger();
    // The dialog shows the answer given to the big-undo question during this run.
    if (manager_->FNoMoreUndoRedoDataSizeWarn) {
        options_.NoMoreUndoRedoDataSizeWarn = true;
        options_.NoMoreUndoRedoDataSizeWarnAction = manager_->FNoMoreUndoRedoDataSizeWarnAction;
    }
    {
        TDlgSettings dialog(
            options_, prompts_,
            SettingsMachine::real(ShellFolderInfo().Personal, QString::fromStdString(platform::defaultTempFolder())),
            this);
        helpThrough(dialog, prompts_);
        dialog.Execute();
    }
    ApplyOptions();
    // The view format reaches the documents too.
    SetViewFormat(options_.ViewFormat >= 1 && options_.ViewFormat <= 4 ? options_.ViewFormat : 1);
    RefreshAll();
}

void TFormMain::MItemOptionsDeviceInfoClick() {
    TDlgDeviceInfo dialog(WaveDeviceCapability(), options_, prompts_, this);
    helpThrough(dialog, prompts_);
    if (dialog.Execute() && ClipboardArray) ClipboardArray->SetDevice(options_.DeviceNumber);
}

// The desktop setup from the menu: modal, the program goes on afterwards.
void TFormMain::MItemOptionsInstallClick() {
    TDialogSetup dialog(prompts_, options_, QCoreApplication::applicationFilePath(), false, {}, this);
    connect(dialog.ButtonHelp, &QPushButton::clicked, &dialog, [this] { showHelpContext(1002, prompts_); });
    dialog.exec();
}

void TFormMain::MItemHelpSysInfoClick() {
    TDlgSysInfo dialog(SystemFacts::real(), this);
    helpThrough(dialog, prompts_);
    dialog.exec();
}

void TFormMain::MItemHelpACMInfoClick() {
    TDlgMMInfo dialog(prompts_, readCodecRegistry, this);
    helpThrough(dialog, prompts_);
    dialog.Execute(&DispatchProgressCommand);
}

void TFormMain::MItemHelpCheckUpdateClick() {
    // update.ini lies beside the settings.
    const QString folder = QFileInfo(options_.IniFileName()).absolutePath();
    TUpdateCheckRecord record{this, &prompts_, &folder, nullptr, nullptr};
    if (!updateLibrary_->call(ProgramFolder(), kUpdateCheckOrdinal, &record, sizeof(record)))
        prompts_.message(kErrorCaption, QStringLiteral("无法加载更新模块"), PromptIcon::Error);
}

} // namespace velmor
