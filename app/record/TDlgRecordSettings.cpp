// The recording dialog's settings: data rate, method and file, layouts.
#include "TDlgRecord.h"

#include "FileStatus.h"
#include "Prompts.h"
#include "ShellOpen.h"
#include "TJvScrollMax.h"
#include "TOptions.h"
#include "TRadioGroup.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <charconv>

namespace velmor {

// Takes the whole trimmed text as an integer; empty text or any leftover character gives the "not
// chosen" text. For example, "44100" with channel index 1 and sample index 1 gives 44100*2*2/1024
// = 172 by integer division, shown as "172KB/s".
QString TDlgRecord::DataUnitText(const QString& frequency, int channelIndex, int sampleIndex) {
    const std::string text = frequency.trimmed().toStdString();
    int64_t rate = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rate);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return "未选择";
    return QString::number(rate * (channelIndex + 1) * (sampleIndex + 1) / 1024) + "KB/s";
}

void TDlgRecord::UpdateDataUnit() {
    LabelDataUnit->setText(DataUnitText(EditFrequency->text(), std::max(RadioGroupChannel->itemIndex(), 0),
                                        std::max(RadioGroupSample->itemIndex(), 0)));
}

void TDlgRecord::RadioGroupRecordMethodClick() {
    const bool named = RadioGroupRecordMethod->itemIndex() == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{LabelFileName, EditFileName, ButtonBrowseFileName})
        w->setEnabled(named);
    // Any method change turns auto-split off. The group is enabled only for the named method.
    RadioGroupAutoSplitFile->setItemIndex(0);
    RadioGroupAutoSplitFile->setEnabled(named);
    ButtonASFApply->setEnabled(named);
    // That handler reads the group's enabled state, so setEnabled must come before it.
    RadioGroupAutoSplitFileClick();
}

void TDlgRecord::ButtonBrowseFileNameClick() {
    FileDialogRequest request;
    request.caption = "选择录制内容的文件名";
    // The dialog opens in the last folder chosen, or the default path before any choice.
    request.folder = lastBrowseFolder_.isEmpty() ? options_.DefaultPath : lastBrowseFolder_;
    request.filters = {"声音文件 (*.wav)"};
    QString name = prompts_.saveFile(request);
    // An empty name means the dialog was cancelled.
    if (name.isEmpty()) return;
    // "take" becomes "take.wav"; a name with any suffix, such as "take.mp3", is kept as it is.
    if (QFileInfo(name).suffix().isEmpty()) name += ".wav";
    lastBrowseFolder_ = QFileInfo(name).absolutePath();
    EditFileName->setText(name);
    // The save dialog has asked about replacing it: Ready need not ask again.
    confirmedFileName_ = name;
}

void TDlgRecord::ButtonOpenDirectoryClick() {
    const auto folderOf = [](const QString& file) { return QFileInfo(file).absolutePath(); };
    const auto isFolder = [](const QString& folder) {
        return platform::fileStatus(folder.toStdString()).kind == platform::FileKind::Folder;
    };
    QString folder;
    // Prefers the folder of the name in the edit, then that of the last recorded file. Each is
    // used only if it exists as a folder; otherwise nothing opens.
    if (!EditFileName->text().trimmed().isEmpty() && isFolder(folderOf(EditFileName->text().trimmed())))
        folder = folderOf(EditFileName->text().trimmed());
    else if (!recordedFileName_.empty() && isFolder(folderOf(QString::fromStdString(recordedFileName_))))
        folder = folderOf(QString::fromStdString(recordedFileName_));
    if (!folder.isEmpty()) platform::shellOpenFile(folder);
}

void TDlgRecord::ButtonUISimpleClick() {
    // The simple layout cancels any schedule.
    if (extension_ && extension_->scheduleRunning()) extension_->cancelSchedule();
    const TJvScrollMaxBand* shown[] = {BandControl, BandSettings, BandMethod};
    for (TJvScrollMaxBand* b :
         {BandControl, BandSettings, BandMethod, BandVoice, BandSchedule, BandCueList, BandAutoControl}) {
        const bool visible = std::find(std::begin(shown), std::end(shown), b) != std::end(shown);
        b->setVisible(visible);
    }
    BandControl->setExpanded(true);
    BandSettings->setExpanded(true);
    BandMethod->setExpanded(false);
    // Forces the temporary method, then runs its handler to update the dependent controls.
    RadioGroupRecordMethod->setItemIndex(0);
    RadioGroupRecordMethodClick();
    if (extension_) extension_->simpleLayout();
    RadioGroupAutoStopRecord->setItemIndex(0);
    RadioGroupAutoSplitFile->setItemIndex(0);
    RadioGroupAutoStopRecordClick();
    RadioGroupAutoSplitFileClick();
    // Applying resets the limits the timer reads, not only the radio groups.
    ButtonASRApplyClick();
    ButtonASFApplyClick();
}

// Shows all seven bands and expands the first three. The method and the auto settings are left
// untouched.
void TDlgRecord::ButtonUIAdvancedClick() {
    for (TJvScrollMaxBand* b :
         {BandControl, BandSettings, BandMethod, BandVoice, BandSchedule, BandCueList, BandAutoControl}) {
        b->setVisible(true);
        b->setExpanded(b == BandControl || b == BandSettings || b == BandMethod);
    }
}

} // namespace velmor
