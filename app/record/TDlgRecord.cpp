// The recording dialog's life: the engine's host, Execute, showing and closing, presets, keys and the tray.
#include "TDlgRecord.h"

#include "EngineCaptions.h"
#include "FileOps.h"
#include "FileStatus.h"
#include "Prompts.h"
#include "QueuedRecordHost.h"
#include "TCueListManager.h"
#include "TJvScrollMax.h"
#include "TMixerControlRecord.h"
#include "TOptions.h"
#include "TPowerMeter.h"
#include "TPresetManagerPro.h"
#include "TRadioGroup.h"
#include "TRecordHotKeys.h"
#include "TRecordTrayIcon.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

namespace velmor {

// The engine's notices, run on the dialog's thread in the order posted.
class TDlgRecord::Host : public record::QueuedRecordHost {
public:
    explicit Host(TDlgRecord& dialog) : QueuedRecordHost(&dialog), dialog_(dialog) {}
    void showLevels(int left, int right) override {
        if (!dialog_.CheckBoxMonitor->isChecked()) return;
        // Already whole dB below full scale, as the meter takes them.
        dialog_.PowerMeterRecord->SetLevels(float(left), float(right));
        dialog_.PowerMeterRecord->DrawLevels();
    }
    void resetMeter() override { dialog_.PowerMeterRecord->Reset(); }
    void showElapsed(const std::string& text) override {
        dialog_.StaticTextElapsedTime->setText(QString::fromStdString(text));
    }
    void recordingFinished(const record::RecordResult& result) override { dialog_.RecordingFinished(result); }
    void bufferProcessed(const record::RecordBufferNotice& notice) override {
        if (dialog_.extension_) dialog_.extension_->bufferProcessed(notice);
    }
    void showNoise(const std::string& text) override {
        if (dialog_.extension_) dialog_.extension_->showNoise(text);
    }

private:
    TDlgRecord& dialog_;
};

// The initializers run in declaration order, so ownCues_ exists before cues_ takes its pointer.
// The session can therefore be built against this private cue list before any Execute supplies the
// caller's list.
TDlgRecord::TDlgRecord(TOptions& options, Prompts& prompts, QWidget* parent, platform::wave::WaveBackend& backend)
    : QDialog(parent), options_(options), prompts_(prompts), backend_(backend),
      ownCues_(std::make_unique<TCueListManager>(prompts)), cues_(ownCues_.get()),
      host_(std::make_unique<Host>(*this)) {
    // The callback only posts HotKey to the dialog's event queue. Every hot-key command therefore
    // runs later on the dialog's thread and passes through the same enabled-button checks as the
    // keyboard shortcuts.
    hotKeys_ = std::make_unique<TRecordHotKeys>([this](int id) {
        // Out of the native event handler first: a command may show a box.
        QMetaObject::invokeMethod(
            this, [this, id] { HotKey(id); }, Qt::QueuedConnection);
    });
    // Every widget pointer declared in the header stays null until this call builds the form.
    FormCreate();
}

TDlgRecord::~TDlgRecord() {
    // The session joins its threads before the host it posts to goes.
    session_.reset();
    // Hot keys are released before QDialog's base destructor deletes the child widgets that HotKey
    // reaches.
    hotKeys_.reset();
    MixerControlRecord->Close();
}

// The session is built lazily against whatever cues_ points at now. Execute resets it first, so
// each run gets a session bound to that run's cue list.
void TDlgRecord::ensureSession() {
    if (session_) return;
    session_ = std::make_unique<record::RecordingSession>(*host_, prompts_, *cues_, backend_);
    // A probe set before any session existed is handed on here, so it is not lost.
    if (freeSpaceProbe_) session_->SetFreeSpaceProbe(freeSpaceProbe_);
}

void TDlgRecord::SetFreeSpaceProbe(FreeSpaceProbe probe) {
    // The probe is kept in the dialog as well, so sessions that Execute rebuilds later receive it
    // too.
    freeSpaceProbe_ = std::move(probe);
    if (session_) session_->SetFreeSpaceProbe(freeSpaceProbe_);
}

void TDlgRecord::setExtension(TRecordExtension* extension) {
    extension_ = extension;
    // A null extension only clears the pointer. Nothing is built and nothing is refitted.
    if (!extension_) return;
    extension_->build(*this);
    // What it added to the bands counts.
    fitBands();
    fitToScreen();
}

// Returns the default result (Result true, no file name) when the dialog is already visible, when
// nothing was recorded, or when the user declines to open the named file.
TRecordExecuteResult TDlgRecord::Execute(TCueListManager& cues, int DeviceNumber, const QString& TempDir,
                                         const QString& MixerPath) {
    TRecordExecuteResult r;
    if (isVisible()) return r;
    cues_ = &cues;
    // The old session is dropped so the new one is bound to the cue list passed in, not to the
    // previous caller's list.
    session_.reset();
    ensureSession();
    // Clears what the previous run recorded, so a run with no recording falls through to the empty
    // result below.
    recordedFileName_.clear();
    lastWasTemporary_ = false;
    tempAdoptPending_ = false;
    deviceNumber_ = DeviceNumber;
    tempDir_ = TempDir;
    mixerPath_ = MixerPath;
    MixerControlRecord->setMixerPath(MixerPath);
    cues.RecordReset();
    // Runs both click handlers once, as though clicked, so the automatic stop and split state
    // follows the groups' current choices before the dialog shows.
    RadioGroupAutoStopRecordClick();
    RadioGroupAutoSplitFileClick();
    if (extension_) extension_->executeBegin();

    // A loop of our own rather than exec(): minimising to the tray hides the dialog, which would end exec().
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // The connection is removed after the loop so that later finished signals cannot reach this
    // local loop once it is gone.
    const auto done = connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    loop.exec();
    disconnect(done);

    // Only the temporary method sets lastWasTemporary_. It returns whatever name was recorded,
    // even if the user never chose to open it.
    if (lastWasTemporary_ && !recordedFileName_.empty()) {
        // Decided by the method used, never by the name: a named "x.tmp" is a WAV file to open.
        r.Temporary = true;
        r.FileName = recordedFileName_;
        r.Format = recordedFormat_;
        // Result is false only when finished_ is set, so an unfinished temporary recording still
        // comes back with Result true.
        r.Result = !finished_;
        // The caller now owns the temporary recording, so it no longer counts as pending.
        tempAdoptPending_ = false;
        return r;
    }
    // For a named WAV file: nothing is offered when no name was recorded or when the file no
    // longer exists on disk.
    if (recordedFileName_.empty() || !platform::fileStatus(recordedFileName_).exists()) return r;
    // Only a Yes answer hands back the file name with Result false. Any other answer returns the
    // empty default.
    if (prompts_.question(kRemindCaption, "是否打开最后录制的文件？") == PromptAnswer::Yes) {
        r.FileName = recordedFileName_;
        r.Result = false;
    }
    return r;
}

void TDlgRecord::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows from the window system, and shows during RestoreFromTray (minimised_ still
    // filled, minimisedToTray_ still set), keep the running state. Only a fresh showing resets to
    // idle.
    if (!event->spontaneous() && !minimisedToTray_ && minimised_.isEmpty()) FormShow();
    qApp->installEventFilter(this);
}

void TDlgRecord::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Wrapped texts change height with the width, so band heights are refitted after every resize.
    fitBands();
}

void TDlgRecord::FormShow() {
    // The session is rebuilt here if the dialog was shown without going through Execute.
    ensureSession();
    UpdateDataUnit();
    TimerCDPlayer->stop();
    TimerRecording->stop();
    if (extension_) extension_->formShow();
    StaticTextElapsedTime->setText("00:00:00");
    ProgressBarRecordProgress->setValue(0);
    finished_ = false;
    stopping_ = false;
    started_ = false;
    active_ = false;
    diskFullShown_ = false;
    StaticTextFreeSpace->clear();
    StaticTextFileSize->clear();
    loadPresets();
    RadioGroupRecordMethodClick();
    // Each showing starts idle: only Ready is enabled, and the other three commands wait for it.
    setCommands(true, false, false, false);
    JvTrayIcon->setHint("空闲");
    JvTrayIcon->setBlinking(false);
    JvTrayIcon->setAnimated(false);
}

void TDlgRecord::reject() {
    // A refused close leaves the dialog open, so Escape, the close button and the window's close
    // all do nothing while active_ is set.
    if (!FormClose()) return;
    QDialog::reject();
}

bool TDlgRecord::FormClose() {
    // Only active_ blocks closing. Ready without Start already counts as active until the engine's
    // end notice clears it.
    if (active_) return false;
    for (QTimer* t : {TimerRecording, TimerCDPlayer, TimerPollForCDInsert, TimerScheduleRecord}) t->stop();
    if (extension_) extension_->formClose();
    savePresets();
    hotKeys_->unregisterAll();
    // Unchecked so the next showing starts with the global hot keys off, matching the
    // unregisterAll just before.
    CheckBoxRegisterGlobalHotKey->setChecked(false);
    qApp->removeEventFilter(this);
    return true;
}

void TDlgRecord::loadPresets() {
    TPresetManagerPro& p = *PresetManagerProRecord;
    // Cleared before loading so that reloading on each showing does not pile up duplicate presets.
    p.ClearPresets();
    p.LoadPresets(options_.IniFileName(), "DialogMediaRecord");
    p.setLanguage(TPresetManagerPro::Chinese);
    // Positions 1 to 5 below match the order in which savePresets adds the values.
    if (p.itemDefault().isEmpty()) return; // nothing kept yet: the form's own values stand
    EditFrequency->setText(p.GetItemDefaultValue(1));
    int v = 0;
    // An unreadable channel or sample value falls back to the first choice, while the port and
    // volume are simply left unchanged.
    RadioGroupChannel->setItemIndex(p.GetItemDefaultInteger(2, v, 0) ? v : 0);
    RadioGroupSample->setItemIndex(p.GetItemDefaultInteger(3, v, 0) ? v : 0);
    if (p.GetItemDefaultInteger(4, v, 0)) MixerControlRecord->setRecordPort(v);
    if (p.GetItemDefaultInteger(5, v, 0)) MixerControlRecord->setVolume(v);
    UpdateDataUnit();
}

void TDlgRecord::savePresets() {
    TPresetManagerPro& p = *PresetManagerProRecord;
    // Positions follow the order of the adds: 1 frequency text, 2 channel index, 3 sample index, 4
    // record port, 5 volume.
    p.ClearItemDefault();
    p.AddItemDefaultValue(EditFrequency->text());
    p.AddItemDefaultValue(QString::number(RadioGroupChannel->itemIndex()));
    p.AddItemDefaultValue(QString::number(RadioGroupSample->itemIndex()));
    p.AddItemDefaultValue(QString::number(MixerControlRecord->RecordPort()));
    p.AddItemDefaultValue(QString::number(MixerControlRecord->Volume()));
    p.CommitItemDefault();
    p.SavePresets();
}

bool TDlgRecord::eventFilter(QObject* watched, QEvent* event) {
    // The filter is application-wide, so it first checks that the key went to a widget inside this
    // dialog's window. Keys for other windows pass through untouched.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (FormShortCut(key->key(), key->modifiers())) return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TDlgRecord::FormShortCut(int key, Qt::KeyboardModifiers modifiers) {
    if (!(modifiers & Qt::ControlModifier)) return false;
    // Qt::Key_1 to Key_7 are consecutive codes, so key minus Key_1 indexes the array. For example,
    // Ctrl+3 gives index 2, which toggles BandMethod.
    if (key >= Qt::Key_1 && key <= Qt::Key_7) {
        TJvScrollMaxBand* bands[] = {BandControl,  BandSettings, BandMethod,     BandVoice,
                                     BandSchedule, BandCueList,  BandAutoControl};
        TJvScrollMaxBand* b = bands[key - Qt::Key_1];
        b->setExpanded(!b->expanded());
        return true;
    }
    switch (key) {
    // F2 to F5 run through HotKey, so a shortcut for a disabled command does nothing but is still
    // consumed.
    case Qt::Key_F2:
        HotKey(TRecordHotKeys::kReady);
        return true;
    case Qt::Key_F3:
        HotKey(TRecordHotKeys::kStart);
        return true;
    case Qt::Key_F4:
        HotKey(TRecordHotKeys::kPause);
        return true;
    case Qt::Key_F5:
        HotKey(TRecordHotKeys::kStop);
        return true;
    default:
        return false;
    }
}

void TDlgRecord::HotKey(int id) {
    // Each route (tool button, tray, shortcut, global hot key) ends up gated by the same enabled
    // state that setCommands sets. Unknown identifiers are ignored.
    switch (id) {
    case TRecordHotKeys::kReady:
        if (ToolButtonReady->isEnabled()) ButtonReadyClick();
        break;
    case TRecordHotKeys::kStart:
        if (ToolButtonStart->isEnabled()) ButtonStartClick();
        break;
    case TRecordHotKeys::kPause:
        if (ToolButtonPause->isEnabled()) ButtonPauseClick();
        break;
    case TRecordHotKeys::kStop:
        if (ToolButtonStop->isEnabled()) ButtonStopClick();
        break;
    default:
        break;
    }
}

void TDlgRecord::CheckBoxRegisterGlobalHotKeyClick() {
    if (!CheckBoxRegisterGlobalHotKey->isChecked()) {
        hotKeys_->unregisterAll();
        return;
    }
    // On failure, whatever part was grabbed is released and the box is disabled as well as
    // unchecked. FormClose only unchecks it, so it stays disabled.
    if (hotKeys_->registerAll()) return;
    hotKeys_->unregisterAll();
    CheckBoxRegisterGlobalHotKey->setChecked(false);
    CheckBoxRegisterGlobalHotKey->setEnabled(false);
    prompts_.message(kErrorCaption, "注册全局快捷键失败！可能有其他软件已经使用这些快捷键！", PromptIcon::Error);
}

void TDlgRecord::ButtonMinimizeClick() {
    // The program's windows, taken before the tray icon makes its own (which goes again when the icon hides).
    minimised_.clear();
    // The list is taken before activating the tray icon, so the icon's own window is not hidden
    // with the others.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && (type == Qt::Window || type == Qt::Dialog)) minimised_.append(w);
    }
    const bool tray = JvTrayIcon->activate();
    // Blinking happens only in the tray and only when a session exists whose KeepData reports
    // true.
    JvTrayIcon->setBlinking(tray && session_ && session_->KeepData());
    minimisedToTray_ = tray;
    // Without a tray nothing could bring a hidden program back: the windows are minimised instead.
    for (const QPointer<QWidget>& w : minimised_) {
        if (tray)
            w->hide();
        else
            w->showMinimized();
    }
}

void TDlgRecord::RestoreFromTray() {
    JvTrayIcon->deactivate();
    // The list and the flag are copied and kept set during the loop. Each show() triggers
    // showEvent, and a non-empty minimised_ stops FormShow from resetting a running recording.
    const QList<QPointer<QWidget>> windows = minimised_;
    const bool fromTray = minimisedToTray_;
    for (const QPointer<QWidget>& w : windows) {
        // QPointer is null for a window deleted while hidden. Such a window is skipped.
        if (!w) continue;
        if (fromTray)
            w->show();
        else
            w->showNormal();
    }
    minimised_.clear();
    minimisedToTray_ = false;
    raise();
    activateWindow();
}

} // namespace velmor
