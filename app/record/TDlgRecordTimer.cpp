// The recording dialog's one-second timer (free space, file size, gauge, tray hint, full disk, automatic stop and
// split) and the settings it works from.
#include "TDlgRecord.h"

#include "EngineCaptions.h"
#include "FileStatus.h"
#include "Prompts.h"
#include "SystemInfo.h"
#include "TRadioGroup.h"
#include "TRecordTrayIcon.h"
#include "TTrackBarSpinEdit.h"
#include "TempFileNameGen.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <charconv>
#include <cmath>

namespace velmor {

namespace {

// Below this many free bytes the timer stops the recording.
constexpr uint64_t kLowSpaceBytes = 1024 * 1024;

// Only '/' counts as a separator: "/a/b.wav" gives "/a", "/b.wav" gives "/", and "b.wav" gives
// ".".
QString folderOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    return QString::fromStdString(slash == 0 ? "/" : file.substr(0, slash));
}

// 1024 to the power (unit + 1) times the edit's value: 64 bits, so that gigabyte limits hold.
uint64_t bytesOf(TTrackBarSpinEdit* edit, QComboBox* unit) {
    // Invalid text gives a zero limit.
    if (edit->lastTextInvalid()) return 0;
    const auto value = uint64_t(std::max<long double>(edit->Position(), 0));
    // Value 5 with unit index 1 shifts by 20, giving 5*1048576 bytes; unit index 0 means
    // kilobytes. A negative position is clamped to 0.
    return value << (10 * (std::max(unit->currentIndex(), 0) + 1));
}

// Any fraction is truncated.
uint64_t secondsOf(TTrackBarSpinEdit* edit) { return uint64_t(std::max<long double>(edit->Position(), 0)); }

} // namespace

QString TDlgRecord::recordingFolder() const {
    // A named recording reports the folder of its current part, which can change with each split.
    if (!lastWasTemporary_ && session_) return folderOf(session_->CurrentPart());
    return tempDir_.isEmpty() ? QString::fromStdString(DefaultTempFolder()) : tempDir_;
}

std::optional<uint64_t> TDlgRecord::freeSpaceNow() const {
    const std::string folder = recordingFolder().toStdString();
    // freeSpaceProbe_, when set, replaces the platform query; nullopt means the free space is
    // unknown.
    return freeSpaceProbe_ ? freeSpaceProbe_(folder) : platform::freeDiskSpace(folder);
}

void TDlgRecord::showFreeSpace() {
    const auto free = freeSpaceNow();
    // Unknown free space is shown as 0KB.
    StaticTextFreeSpace->setText(recordingFolder() + ": " + QString::number(free.value_or(0) / 1024) + "KB");
    fitBands(); // a longer text may take another line
}

void TDlgRecord::showFileSize() {
    // A part not on disk shows 0KB.
    const platform::FileStatus status = platform::fileStatus(session_->CurrentPart());
    // What is on disk lags by up to half the ring (four seconds): the kept bytes still in the ring count too.
    const uint64_t size = status.exists() ? uint64_t(status.size) + session_->UnwrittenBytes() : 0;
    StaticTextFileSize->setText(QString::number(size / 1024) + "KB");
}

QString TDlgRecord::recordingHint() const {
    return "录音中 - 持续时间：" + StaticTextElapsedTime->text() + ", 可用空间：" + StaticTextFreeSpace->text();
}

void TDlgRecord::refreshTrayHint() {
    if (!active_ || stopping_)
        JvTrayIcon->setHint("空闲");
    else
        JvTrayIcon->setHint(session_->ReadyOnly() ? QString("准备中") : recordingHint());
}

void TDlgRecord::TimerRecordingTimer() {
    // Its boxes let the event loop run: the timer must not run inside itself.
    if (inTimer_ || !active_ || !session_) return;
    // Leave's destructor clears inTimer_ on every return path below.
    inTimer_ = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{inTimer_};

    showFreeSpace();
    showFileSize();
    const auto free = freeSpaceNow();
    const uint64_t atReady = session_->FreeSpaceAtStart();
    // Shows the share of the free space at Ready that has been used. With 1000 MB at Ready and 750
    // MB now, 100 - 75 gives 25. Growth beyond the starting free space clamps to 0, and a zero at
    // Ready skips the division.
    if (free && atReady > 0)
        ProgressBarRecordProgress->setValue(
            std::clamp(100 - int(std::nearbyint(double(*free) / double(atReady) * 100)), 0, 100));
    if (extension_) extension_->timerTick();
    refreshTrayHint();

    // Unknown free space never triggers this.
    if (free && *free < kLowSpaceBytes) {
        // Once per recording, and the timer stands still while the box is up.
        if (diskFullShown_) return;
        diskFullShown_ = true;
        ButtonStopClick();
        // Stopped before the modal box so that no further ticks arrive.
        TimerRecording->stop();
        prompts_.message(kErrorCaption, "已经没有可用的磁盘空间了！", PromptIcon::Error);
        return;
    }
    // Once stopping, no automatic checks run.
    if (stopping_) return;
    checkAutoStop();
    // A split is skipped in the tick where auto-stop has fired.
    if (!stopping_) checkAutoSplit();
}

// Mode 1 compares whole kept seconds strictly against the limit: with a limit of 60 it stops once
// kept/avg reaches 61. Mode 2 stops when the kept bytes exceed the byte limit. A zero rate avoids
// the division.
void TDlgRecord::checkAutoStop() {
    const uint64_t kept = session_->KeptBytes();
    const uint32_t avg = session_->RecordFormat().AvgBytesPerSec;
    if (avg == 0) return;
    if ((autoStopMode_ == 1 && autoStopSeconds_ < kept / avg) || (autoStopMode_ == 2 && autoStopBytes_ < kept))
        ButtonStopClick();
}

void TDlgRecord::checkAutoSplit() {
    // Temporary recordings never split, and a requested split must finish before another is asked
    // for.
    if (lastWasTemporary_ || session_->SplitPending()) return;
    const uint64_t kept = session_->KeptBytes();
    const uint32_t avg = session_->RecordFormat().AvgBytesPerSec;
    bool due = false;
    // splitBaseSeconds_ is where the current part's time starts. With a limit of 600, the first
    // split comes when kept/avg reaches 601 and the base becomes 600; the next comes at 1201. The
    // >= test keeps the unsigned subtraction from wrapping.
    if (autoSplitMode_ == 1 && avg > 0 && kept / avg >= splitBaseSeconds_ &&
        autoSplitSeconds_ < kept / avg - splitBaseSeconds_) {
        splitBaseSeconds_ += autoSplitSeconds_;
        due = true;
    } else if (autoSplitMode_ == 2) {
        const platform::FileStatus part = platform::fileStatus(session_->CurrentPart());
        // Mode 2 uses the part's size on disk only, without the bytes still in the ring.
        due = part.exists() && autoSplitBytes_ < uint64_t(part.size);
    }
    // The engine names the part (name-1.wav, name-2.wav, ...), skipping names already taken.
    if (due) session_->RequestSplit();
}

void TDlgRecord::ButtonASRApplyClick() {
    // These copies are what the timer reads; -1 becomes mode 0, which is off.
    autoStopMode_ = std::max(RadioGroupAutoStopRecord->itemIndex(), 0);
    autoStopSeconds_ = secondsOf(EditASRByTimeLength);
    autoStopBytes_ = bytesOf(EditASRByDataLength, ComboBoxASRUnit);
}

void TDlgRecord::ButtonASFApplyClick() {
    autoSplitMode_ = std::max(RadioGroupAutoSplitFile->itemIndex(), 0);
    autoSplitSeconds_ = secondsOf(EditASFByTimeLength);
    autoSplitBytes_ = bytesOf(EditASFByDataLength, ComboBoxASFUnit);
}

void TDlgRecord::applyAutoStopOnEdit() {
    // While idle, edits take effect at once; during a recording they wait for Apply or the next
    // Start.
    if (!active_) ButtonASRApplyClick();
}

void TDlgRecord::applyAutoSplitOnEdit() {
    if (!active_) ButtonASFApplyClick();
}

void TDlgRecord::RadioGroupAutoStopRecordClick() {
    const int mode = RadioGroupAutoStopRecord->itemIndex();
    EditASRByTimeLength->setEnabled(mode == 1);
    EditASRByDataLength->setEnabled(mode == 2);
    ComboBoxASRUnit->setEnabled(mode == 2);
}

// The split edits also need the group itself enabled, which only the named method gives.
void TDlgRecord::RadioGroupAutoSplitFileClick() {
    const int mode = RadioGroupAutoSplitFile->itemIndex();
    const bool on = RadioGroupAutoSplitFile->isEnabled();
    EditASFByTimeLength->setEnabled(on && mode == 1);
    EditASFByDataLength->setEnabled(on && mode == 2);
    ComboBoxASFUnit->setEnabled(on && mode == 2);
}

} // namespace velmor
