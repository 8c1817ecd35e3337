// The recording dialog's four commands, the end of a recording and the state of the controls.
#include "TDlgRecord.h"

#include "EngineCaptions.h"
#include "FileOps.h"
#include "FileStatus.h"
#include "Prompts.h"
#include "TOptions.h"
#include "TPresetManagerPro.h"
#include "TRadioGroup.h"
#include "TRecordTrayIcon.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace velmor {

// Checks the flags in order. Inactive is Idle whatever the rest say. A Stop issued while paused
// reads as Finishing, because stopping_ is checked before started_. There is no paused flag: Pause
// leaves started_ true, and the session's KeepData alone tells Recording from Paused.
TDlgRecord::State TDlgRecord::state() const {
    if (!active_) return State::Idle;
    if (stopping_) return State::Finishing;
    if (!started_) return State::Ready;
    return session_->KeepData() ? State::Recording : State::Paused;
}

// Each of the four enable states goes to both the toolbar button and the matching tray menu item,
// so the two stay in step. Ready gives (false, true, false, true), Start gives (false, false,
// true, true) and a finished recording gives (true, false, false, false).
void TDlgRecord::setCommands(bool ready, bool start, bool pause, bool stop) {
    ToolButtonReady->setEnabled(ready);
    ToolButtonStart->setEnabled(start);
    ToolButtonPause->setEnabled(pause);
    ToolButtonStop->setEnabled(stop);
    JvTrayIcon->MItemReady->setEnabled(ready);
    JvTrayIcon->MItemStart->setEnabled(start);
    JvTrayIcon->MItemPause->setEnabled(pause);
    JvTrayIcon->MItemStop->setEnabled(stop);
}

// Locking disables the settings, the file widgets, Close and Ready for the length of a recording.
void TDlgRecord::setLocked(bool locked) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{LabelFrequency, EditFrequency, ListBoxFrequency, RadioGroupChannel,
                                         RadioGroupSample, RadioGroupRecordMethod, LabelFileName, EditFileName,
                                         ButtonBrowseFileName, PresetManagerProRecord, ButtonClose, ToolButtonReady})
        w->setEnabled(!locked);
    if (!locked) {
        // The file name belongs to the named method only; unlocking keeps that rule.
        const bool named = RadioGroupRecordMethod->itemIndex() == 1;
        for (QWidget* w : std::initializer_list<QWidget*>{LabelFileName, EditFileName, ButtonBrowseFileName})
            w->setEnabled(named);
    }
    // extension_ may be null; then there are no extra bands to lock.
    if (extension_) extension_->setLocked(locked);
}

// A finished temporary recording not yet handed to the caller would be lost by a new Ready: asked first.
bool TDlgRecord::discardUnadopted() {
    // With nothing pending, no name, or the file already gone, there is nothing to ask about. The
    // flag is cleared so the next Ready does not check again.
    if (!tempAdoptPending_ || recordedFileName_.empty() || !platform::fileStatus(recordedFileName_).exists()) {
        tempAdoptPending_ = false;
        return true;
    }
    // Any answer but Yes keeps the file and the flag, and ButtonReadyClick then aborts.
    if (prompts_.question(kRemindCaption, "上一次录制的内容还没有打开，重新准备将放弃这些内容。是否放弃？") !=
        PromptAnswer::Yes)
        return false;
    platform::RemoveFile(recordedFileName_);
    tempAdoptPending_ = false;
    recordedFileName_.clear();
    return true;
}

void TDlgRecord::ButtonReadyClick() {
    // A second Ready during a recording is ignored.
    if (active_) return;
    ensureSession();
    if (!discardUnadopted()) return;
    record::RecordRequest request;
    request.namedFile = RadioGroupRecordMethod->itemIndex() == 1;
    request.fileName = EditFileName->text().toStdString();
    // True only while the edit's trimmed text still equals the name the save dialog returned;
    // retyping the name makes it false.
    request.overwriteConfirmed = !confirmedFileName_.isEmpty() && confirmedFileName_ == EditFileName->text().trimmed();
    request.tempFolder = tempDir_.toStdString();
    request.deviceId = deviceNumber_;
    // A group with nothing chosen reports -1, clamped to 0. Index 0 gives 1 channel, index 1 gives
    // 2; for the sample group, index 0 gives 8 bits and index 1 gives 16.
    request.channels = uint32_t(std::max(RadioGroupChannel->itemIndex(), 0) + 1);
    request.bitsPerSample = uint32_t(std::max(RadioGroupSample->itemIndex(), 0) + 1) * 8;
    request.frequencyText = EditFrequency->text().toStdString();
    request.scheduleRunning = extension_ && extension_->scheduleRunning();
    request.viewFormat = options_.ViewFormat;
    request.instantMeter = options_.LevelMeterMethod;
    // Temporary recordings never split, since checkAutoSplit returns at once for them.
    request.splitAtLimit = request.namedFile && autoSplitMode_ != 0;
    // On failure none of the dialog's state changes, so the controls stay unlocked and Ready stays
    // enabled.
    if (!session_->PrepareRecording(request)) return;

    active_ = true;
    started_ = false;
    stopping_ = false;
    finished_ = false;
    diskFullShown_ = false;
    // A time split counts from the start of the new recording.
    splitBaseSeconds_ = 0;
    // A confirmation covers one recording only.
    confirmedFileName_.clear();
    recordedFileName_ = session_->RecordedFileName();
    recordedFormat_ = session_->RecordFormat();
    lastWasTemporary_ = !request.namedFile;
    setLocked(true);
    setCommands(false, true, false, true);
    JvTrayIcon->setHint("准备中");
    JvTrayIcon->setBlinking(false);
    JvTrayIcon->setAnimated(true);
}

// Start also resumes after Pause. The current auto-stop and auto-split edits are applied on each
// start.
void TDlgRecord::ButtonStartClick() {
    if (!active_ || stopping_) return;
    if (extension_) extension_->applyVoiceOptions();
    ButtonASRApplyClick();
    ButtonASFApplyClick();
    session_->Start();
    started_ = true;
    TimerRecording->start();
    // One tick at once fills the labels without waiting a second.
    TimerRecordingTimer();
    setCommands(false, false, true, true);
    JvTrayIcon->setBlinking(true);
    for (QPushButton* b : {ButtonASRApply, ButtonASFApply}) b->setEnabled(true);
    if (extension_) extension_->started();
}

void TDlgRecord::ButtonPauseClick() {
    if (!active_ || stopping_) return;
    // The timer stops before the session pauses; the manual tick then shows the paused values.
    TimerRecording->stop();
    session_->Pause();
    TimerRecordingTimer();
    setCommands(false, true, false, true);
    JvTrayIcon->setBlinking(false);
    for (QPushButton* b : {ButtonASRApply, ButtonASFApply}) b->setEnabled(false);
    if (extension_) extension_->paused();
}

void TDlgRecord::ButtonStopClick() {
    // While a schedule runs, Stop only cancels it and returns, even if a recording is active.
    if (extension_ && extension_->scheduleRunning()) {
        extension_->cancelSchedule();
        return;
    }
    if (!active_ || stopping_) return;
    // active_ stays true until RecordingFinished; stopping_ blocks Start, Pause and Stop in the
    // meantime.
    stopping_ = true;
    session_->Stop();
    JvTrayIcon->setAnimated(false);
    JvTrayIcon->setHint("空闲");
    JvTrayIcon->setBlinking(false);
    for (QPushButton* b : {ButtonASRApply, ButtonASFApply}) b->setEnabled(false);
    if (extension_) extension_->stopped();
}

void TDlgRecord::RecordingFinished(const record::RecordResult& result) {
    finished_ = true;
    active_ = false;
    started_ = false;
    stopping_ = false;
    TimerRecording->stop();
    setLocked(false);
    setCommands(true, false, false, false);
    JvTrayIcon->setAnimated(false);
    JvTrayIcon->setHint("空闲");
    JvTrayIcon->setBlinking(false);
    // This makes discardUnadopted ask before the next Ready can replace the file.
    if (result.temporary && !result.recordedFileName.empty()) tempAdoptPending_ = true;
    if (extension_) extension_->finished();
}

} // namespace velmor
