/*
 * Builds the voice-activation band and answers the dialog's life-cycle hooks for the recording
 * extension. build must run first: it stores the dialog pointer that every other method
 * dereferences, creates the bands and the CD group, and links the tray menu items to the same
 * handlers as their check boxes. The voice settings live in voiceActivation_, voiceThresholdDB_
 * and silenceReservedMs_, and each handler that changes them ends in applyVoiceToSession, which
 * passes all three to the session only while the dialog has one. formShow restores the last used
 * values from the preset store and opens the CD drive; formClose releases the drive and saves
 * those values back.
 */
#include "TRecordExtras.h"

#include "CdPlayer.h"
#include "EngineCaptions.h"
#include "Prompts.h"
#include "TDlgRecord.h"
#include "TJvScrollMax.h"
#include "TOptions.h"
#include "TPresetManagerPro.h"
#include "TRadioGroup.h"
#include "TRecordTrayIcon.h"
#include "TTrackBarSpinEdit.h"
#include "VoiceThreshold.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmor {

namespace {

// Sets the Qt object name and returns the same pointer, so a widget can be created, named and
// assigned to its member in one expression.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

} // namespace

// An empty Clock is replaced by one that reads the current local date and time, so clock_ can
// always be called in executeBegin. cd_ is dereferenced in formShow without a null check, so a
// player must be supplied.
TRecordExtras::TRecordExtras(TOptions& options, Prompts& prompts, std::unique_ptr<CdPlayer> cd, Clock clock)
    : options_(options), prompts_(prompts), cd_(std::move(cd)),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })) {}

TRecordExtras::~TRecordExtras() = default;

// Order matters: dialog_ must be set before any build step, because each one reads the dialog's
// bands. The voice band must exist before CheckBoxEnableAudioDetectClick, which reads its widgets
// and the tray items. executeBegin needs the schedule pickers and the cue list view.
void TRecordExtras::build(TDlgRecord& dialog) {
    dialog_ = &dialog;
    buildVoiceBand();
    buildScheduleBand();
    buildCueBand();
    buildCdGroup();
    TRecordTrayIcon& tray = dialog.TrayIcon();
    tray.MItemVoiceActivation->setEnabled(true);
    // toggle() emits no clicked signal, so the handler is called by hand to bring state, widgets,
    // tray and session in line with the flipped box.
    connect(tray.MItemVoiceActivation, &QAction::triggered, this, [this] {
        CheckBoxEnableAudioDetect->toggle();
        CheckBoxEnableAudioDetectClick();
    });
    connect(tray.MItemVoiceCue, &QAction::triggered, this, [this] {
        CheckBoxAutoAddByVolume->toggle();
        CheckBoxAutoAddByVolumeClick();
    });
    // Runs while the check box is still unchecked, so the voice widgets and the tray's cue item
    // start disabled.
    CheckBoxEnableAudioDetectClick();
    executeBegin();
}

// recordFormat turns the sample index into (index + 1) * 8 bits, so index 1 is 16 bit and index 0
// is 8 bit.
bool TRecordExtras::sixteenBits() const { return dialog_->RadioGroupSample->itemIndex() == 1; }

// Paused counts as active here, so edit and slider changes made during a pause are ignored unless
// they come from an explicit apply.
bool TRecordExtras::recordingActive() const {
    auto s = dialog_->state();
    return s == TDlgRecord::State::Recording || s == TDlgRecord::State::Paused;
}

// Ready or Paused, but not Recording: these are the only states in which noise measuring is
// offered.
bool TRecordExtras::readyOnly() const {
    auto s = dialog_->state();
    return s == TDlgRecord::State::Ready || s == TDlgRecord::State::Paused;
}

// ---- voice activation

void TRecordExtras::buildVoiceBand() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    CheckBoxEnableAudioDetect = named(new QCheckBox("启用声控录音", page), "CheckBoxEnableAudioDetect");
    connect(CheckBoxEnableAudioDetect, &QCheckBox::clicked, this, [this] { CheckBoxEnableAudioDetectClick(); });
    layout->addWidget(CheckBoxEnableAudioDetect);
    auto* row = new QHBoxLayout;

    GroupBoxAudioOptions = named(new QGroupBox("有/无声分辨设定", page), "GroupBoxAudioOptions");
    auto* audio = new QGridLayout(GroupBoxAudioOptions);
    audio->addWidget(new QLabel("电平阀值(&B)：", GroupBoxAudioOptions), 0, 0);
    EditAudioLevelThreshold = named(new TTrackBarSpinEdit(GroupBoxAudioOptions), "EditAudioLevelThreshold");
    // The edit starts in dB mode: three decimals and a 0.1 step. Its text of -65.000 matches the
    // initial value of voiceThresholdDB_.
    EditAudioLevelThreshold->setValueType(vtFloat);
    EditAudioLevelThreshold->setDigits(3);
    EditAudioLevelThreshold->setMin(-96);
    EditAudioLevelThreshold->setMax(1);
    EditAudioLevelThreshold->setIncrement(0.1L);
    EditAudioLevelThreshold->setDefaultPosition(2); // never reached: no value shows as the default
    EditAudioLevelThreshold->setText("-65.000");
    EditAudioLevelThreshold->setMinimumWidth(110);
    audio->addWidget(EditAudioLevelThreshold, 0, 1);
    StaticTextAudioLevelThreshold = named(new QLabel("dB", GroupBoxAudioOptions), "StaticTextAudioLevelThreshold");
    audio->addWidget(StaticTextAudioLevelThreshold, 0, 2);
    audio->addWidget(new QLabel("大于此值为有声，否则无声。", GroupBoxAudioOptions), 1, 0, 1, 3);
    audio->addWidget(new QLabel("无声片段保留至少(&K)：", GroupBoxAudioOptions), 2, 0);
    TrackBarSilenceReservedTime =
        named(new QSlider(Qt::Horizontal, GroupBoxAudioOptions), "TrackBarSilenceReservedTime");
    // TrackBarSilenceReservedTimeChange multiplies each slider step by 50, so the range 1..20
    // covers 50..1000 ms. The initial 1 matches the label's 50 and the default of
    // silenceReservedMs_.
    TrackBarSilenceReservedTime->setRange(1, 20);
    TrackBarSilenceReservedTime->setValue(1);
    audio->addWidget(TrackBarSilenceReservedTime, 2, 1);
    StaticTextSilenceReservedTime = named(new QLabel("50", GroupBoxAudioOptions), "StaticTextSilenceReservedTime");
    auto* ms = new QHBoxLayout;
    ms->addWidget(StaticTextSilenceReservedTime);
    ms->addWidget(new QLabel("ms", GroupBoxAudioOptions));
    audio->addLayout(ms, 2, 2);
    ButtonAudioOptionsApply = named(new QPushButton("应用", GroupBoxAudioOptions), "ButtonAudioOptionsApply");
    audio->addWidget(ButtonAudioOptionsApply, 3, 2);
    row->addWidget(GroupBoxAudioOptions, 3);

    GroupBoxOptions = named(new QGroupBox("其他选项", page), "GroupBoxOptions");
    auto* other = new QVBoxLayout(GroupBoxOptions);
    CheckBoxUsePercentNotDB = named(new QCheckBox("使用百分比(&P)", GroupBoxOptions), "CheckBoxUsePercentNotDB");
    other->addWidget(CheckBoxUsePercentNotDB);
    auto* noise = new QHBoxLayout;
    noise->addWidget(new QLabel("噪音电平", GroupBoxOptions));
    StaticTextNoiseThreshold = named(new QLabel("0", GroupBoxOptions), "StaticTextNoiseThreshold");
    noise->addWidget(StaticTextNoiseThreshold);
    noise->addWidget(new QLabel("dB", GroupBoxOptions));
    other->addLayout(noise);
    ButtonNoiseDetect = named(new QPushButton("开始环境噪音测量", GroupBoxOptions), "ButtonNoiseDetect");
    other->addWidget(ButtonNoiseDetect);
    CheckBoxAutoAddByVolume = named(new QCheckBox("自动添加时间记录", GroupBoxOptions), "CheckBoxAutoAddByVolume");
    other->addWidget(CheckBoxAutoAddByVolume);
    row->addWidget(GroupBoxOptions, 2);

    PresetManagerProAudio = named(new TPresetManagerPro(prompts_, page), "PresetManagerProAudio");
    PresetManagerProAudio->setTitle("声控录音预设");
    PresetManagerProAudio->setMinimumSize(150, 120);
    // A preset holds four values in a fixed order (auto-add flag, percent flag, threshold text,
    // slider step). The list-box handler below reads them back by the indices 1 to 4, so both must
    // keep the same order.
    PresetManagerProAudio->setButtonAddOnClick([this](TPresetManagerPro& p) {
        p.AddNewPresetBool(CheckBoxAutoAddByVolume->isChecked());
        p.AddNewPresetBool(CheckBoxUsePercentNotDB->isChecked());
        p.AddNewPresetValue(EditAudioLevelThreshold->findChild<QLineEdit*>()->text());
        p.AddNewPresetValue(QString::number(TrackBarSilenceReservedTime->value()));
    });
    PresetManagerProAudio->setListBoxOnClick([this](TPresetManagerPro& p) {
        CheckBoxAutoAddByVolume->setChecked(p.GetSelectedValue(1) == "1");
        CheckBoxUsePercentNotDB->setChecked(p.GetSelectedValue(2) == "1");
        // The unit label is set directly, not through CheckBoxUsePercentNotDBClick, so the stored
        // threshold text is used as saved and is not converted between dB and percent.
        StaticTextAudioLevelThreshold->setText(CheckBoxUsePercentNotDB->isChecked() ? "%" : "dB");
        EditAudioLevelThreshold->setText(p.GetSelectedValue(3));
        // If the stored fourth value cannot be read as an integer the slider falls back to 1. For
        // example, a stored 4 gives slider step 4, which is 200 ms.
        int position = 1;
        TrackBarSilenceReservedTime->setValue(p.GetSelectedInteger(4, position, 1) ? position : 1);
        // setChecked sends no clicked signal, so the auto-add handler is called directly to update
        // AutoAddByVolume, InSound and the tray check.
        CheckBoxAutoAddByVolumeClick();
    });
    row->addWidget(PresetManagerProAudio, 2);
    layout->addLayout(row);

    // Apply passes true, so its values take effect even while recording or paused, when the edit
    // and slider callbacks below are ignored.
    connect(ButtonAudioOptionsApply, &QPushButton::clicked, this, [this] {
        EditAudioLevelThresholdChange(true);
        TrackBarSilenceReservedTimeChange(true);
    });
    EditAudioLevelThreshold->setOnChange([this] { EditAudioLevelThresholdChange(false); });
    connect(TrackBarSilenceReservedTime, &QSlider::valueChanged, this,
            [this] { TrackBarSilenceReservedTimeChange(false); });
    connect(CheckBoxUsePercentNotDB, &QCheckBox::clicked, this, [this] { CheckBoxUsePercentNotDBClick(); });
    connect(ButtonNoiseDetect, &QPushButton::clicked, this, [this] { ButtonNoiseDetectClick(); });
    connect(CheckBoxAutoAddByVolume, &QCheckBox::clicked, this, [this] { CheckBoxAutoAddByVolumeClick(); });

    dialog_->BandVoice->content()->layout()->addWidget(page);
    // The expanded height of the band is the page's preferred height plus a fixed 40.
    dialog_->BandVoice->setExpandedHeight(page->sizeHint().height() + 40);
}

void TRecordExtras::CheckBoxEnableAudioDetectClick() {
    // Copies the check box into voiceActivation_ and enables or disables each voice control and
    // the tray's cue item to match.
    voiceActivation_ = CheckBoxEnableAudioDetect->isChecked();
    // Noise measuring also needs Ready or Paused; setLocked and paused recompute this same
    // condition.
    ButtonNoiseDetect->setEnabled(voiceActivation_ && readyOnly());
    CheckBoxAutoAddByVolume->setEnabled(voiceActivation_);
    GroupBoxAudioOptions->setEnabled(voiceActivation_);
    GroupBoxOptions->setEnabled(voiceActivation_);
    TRecordTrayIcon& tray = dialog_->TrayIcon();
    tray.MItemVoiceCue->setEnabled(voiceActivation_);
    tray.MItemVoiceActivation->setChecked(voiceActivation_);
    // Turning voice off also turns auto-add off, through its handler, so that AutoAddByVolume,
    // InSound and the tray check follow.
    if (!voiceActivation_ && CheckBoxAutoAddByVolume->isChecked()) {
        CheckBoxAutoAddByVolume->setChecked(false);
        CheckBoxAutoAddByVolumeClick();
    }
    applyVoiceToSession();
}

void TRecordExtras::applyVoiceToSession() {
    if (dialog_->HasSession())
        dialog_->Session().SetVoiceActivation(voiceActivation_, voiceThresholdDB_, silenceReservedMs_);
}

void TRecordExtras::EditAudioLevelThresholdChange(bool fromButton) {
    if (recordingActive() && !fromButton) return;
    QString text = EditAudioLevelThreshold->findChild<QLineEdit*>()->text();
    // thresholdDB converts the text to dB, using percent mode and sample size. If the text cannot
    // be converted, the previous dB value stays, but the session is still sent the unchanged
    // settings.
    if (auto db = thresholdDB(text, CheckBoxUsePercentNotDB->isChecked(), sixteenBits())) voiceThresholdDB_ = *db;
    applyVoiceToSession();
}

void TRecordExtras::TrackBarSilenceReservedTimeChange(bool fromButton) {
    if (recordingActive() && !fromButton) return;
    // For example, slider step 3 gives 150 ms, which is shown beside the slider.
    silenceReservedMs_ = TrackBarSilenceReservedTime->value() * 50;
    StaticTextSilenceReservedTime->setNum(silenceReservedMs_);
    applyVoiceToSession();
}

void TRecordExtras::CheckBoxUsePercentNotDBClick() {
    // The text is read before the range changes and is then converted into the new unit. Percent
    // mode uses 0..100 with one decimal; dB mode uses -96..0 with three. voiceThresholdDB_ is not
    // changed here and is updated only through EditAudioLevelThresholdChange.
    QLineEdit* edit = EditAudioLevelThreshold->findChild<QLineEdit*>();
    QString text = edit->text();
    if (CheckBoxUsePercentNotDB->isChecked()) {
        StaticTextAudioLevelThreshold->setText("%");
        EditAudioLevelThreshold->setDigits(1);
        EditAudioLevelThreshold->setMin(0);
        EditAudioLevelThreshold->setMax(100);
        EditAudioLevelThreshold->setText(dbTextToPercentText(text));
    } else {
        StaticTextAudioLevelThreshold->setText("dB");
        EditAudioLevelThreshold->setDigits(3);
        EditAudioLevelThreshold->setMin(-96);
        EditAudioLevelThreshold->setMax(0);
        // Converting percent to dB takes the sample size from sixteenBits; the dB-to-percent call
        // above takes no sample size.
        EditAudioLevelThreshold->setText(percentTextToDBText(text, sixteenBits()));
    }
    EditAudioLevelThreshold->setIncrement(0.1L);
}

void TRecordExtras::ButtonNoiseDetectClick() {
    // Starting shows -96, the bottom of the dB range, and asks the session to measure. While
    // noiseMeasuring_ holds, showNoise replaces that label with each reported level.
    if (!noiseMeasuring_) {
        ButtonNoiseDetect->setText("停止环境噪音测量");
        noiseMeasuring_ = true;
        StaticTextNoiseThreshold->setText("-96");
        if (dialog_->HasSession()) dialog_->Session().SetNoiseMeasuring(true);
        // The return keeps the stop branch from running on the same click.
        return;
    }
    ButtonNoiseDetect->setText("开始环境噪音测量");
    noiseMeasuring_ = false;
    if (dialog_->HasSession()) dialog_->Session().SetNoiseMeasuring(false);
    // The noise is measured in dB: in percent mode it becomes a percentage first.
    QString noise = StaticTextNoiseThreshold->text();
    // The last level shown becomes the threshold and is applied at once with fromButton true, so
    // it takes effect even while recording.
    EditAudioLevelThreshold->setText(CheckBoxUsePercentNotDB->isChecked() ? dbTextToPercentText(noise) : noise);
    EditAudioLevelThresholdChange(true);
}

void TRecordExtras::showNoise(const std::string& text) {
    // Reports that arrive while no measurement runs are dropped, so after a stop the label keeps
    // the value that was copied into the threshold.
    if (noiseMeasuring_) StaticTextNoiseThreshold->setText(QString::fromStdString(text));
}

void TRecordExtras::CheckBoxAutoAddByVolumeClick() {
    AutoAddByVolume = CheckBoxAutoAddByVolume->isChecked();
    // Clearing InSound means the first heard buffer after a switch opens a new mark rather than
    // closing one from before.
    InSound = false;
    dialog_->TrayIcon().MItemVoiceCue->setChecked(AutoAddByVolume);
}

void TRecordExtras::bufferProcessed(const record::RecordBufferNotice& notice) {
    // The tray blinks while buffers are being kept.
    if (voiceActivation_) dialog_->TrayIcon().setBlinking(notice.keep);
    // With auto-add on, InSound is a two-state edge detector. The first buffer with sound adds a
    // spot mark; a later buffer that is both silent and not kept closes it as a slice. For
    // example, sound, sound, silent-but-kept, silent-and-dropped gives one mark opened at the
    // first buffer and closed at the fourth. Both calls pass false, so they show no message and do
    // no refresh.
    if (!AutoAddByVolume) return;
    if (notice.sound && !InSound) {
        // The mark belongs to the buffer that was heard, not to wherever the capture has got to since.
        ToolButtonCueListAddSpotClick(false, notice.keptBytes);
        InSound = true;
    } else if (!notice.sound && !notice.keep && InSound) {
        ToolButtonCueListAddSliceEndClick(false, notice.keptBytes);
        InSound = false;
    }
}

// ---- the dialog's fixed points

void TRecordExtras::executeBegin() {
    // Both the start and the stop pickers take the clock's current date and time before
    // DateTimePickerSRCheck runs. The cue list is then reloaded from the manager.
    QDateTime now = clock_();
    DateTimePickerSRStartDate->setDate(now.date());
    DateTimePickerSRStartTime->setTime(now.time());
    DateTimePickerSRStopDate->setDate(now.date());
    DateTimePickerSRStopTime->setTime(now.time());
    DateTimePickerSRCheck();
    RefreshCueListView();
}

void TRecordExtras::formShow() {
    // Presets are reloaded from the options' ini file under a fixed section. If a default item was
    // saved at the last close, its four values are restored in the order formClose writes them.
    PresetManagerProAudio->ClearPresets();
    PresetManagerProAudio->LoadPresets(options_.IniFileName(), "DialogMediaRecordAudio");
    PresetManagerProAudio->setLanguage(TPresetManagerPro::Chinese);
    TPresetManagerPro& p = *PresetManagerProAudio;
    if (!p.itemDefault().isEmpty()) {
        CheckBoxAutoAddByVolume->setChecked(p.GetItemDefaultValue(1) == "1");
        CheckBoxUsePercentNotDB->setChecked(p.GetItemDefaultValue(2) == "1");
        StaticTextAudioLevelThreshold->setText(CheckBoxUsePercentNotDB->isChecked() ? "%" : "dB");
        EditAudioLevelThreshold->setText(p.GetItemDefaultValue(3));
        int position = 1;
        TrackBarSilenceReservedTime->setValue(p.GetItemDefaultInteger(4, position, 1) ? position : 1);
    }
    // These calls push each voice setting to the widgets and the session whether or not a default
    // existed. The apply calls pass true, so they work even during a recording.
    CheckBoxEnableAudioDetectClick();
    CheckBoxAutoAddByVolumeClick();
    EditAudioLevelThresholdChange(true);
    TrackBarSilenceReservedTimeChange(true);
    // No drive: the group stays disabled without a word.
    CDOpened = false;
    // Only a drive that is present is opened. A non-zero code from Open counts as failure and is
    // reported together with the reason text.
    if (cd_->Present()) {
        QString why;
        int error = cd_->Open(why);
        CDOpened = error == 0;
        if (!CDOpened)
            prompts_.message(kErrorCaption,
                             QString("未能打开CD播放设备。\nMCI出错号：%1\n出错信息：%2").arg(error).arg(why),
                             PromptIcon::Error);
    }
    // lastMode_ seeds the poll timer's comparison, so a poll redraws only when disc presence
    // really changes from this state.
    lastMode_ = CDOpened ? cd_->Mode() : platform::CdMode::NotReady;
    UpdateCDStatus();
    // The drive is polled once a second, and only when it is open.
    if (CDOpened) dialog_->TimerPollForCDInsert->start(1000);
}

void TRecordExtras::formClose() {
    // Both timers stop first, so no tick reaches the drive after it is closed.
    dialog_->TimerPollForCDInsert->stop();
    dialog_->TimerCDPlayer->stop();
    if (CDOpened) {
        // With sync on, a disc that is playing is stopped before the drive closes.
        if (CheckBoxSync->isChecked() && cd_->Mode() == platform::CdMode::Playing) cd_->Stop();
        cd_->Close();
        CDOpened = false;
    }
    TPresetManagerPro& p = *PresetManagerProAudio;
    // The voice values are saved as the default item, in the same order that formShow reads them,
    // before all presets are written.
    p.ClearItemDefault();
    p.AddItemDefaultBool(CheckBoxAutoAddByVolume->isChecked());
    p.AddItemDefaultBool(CheckBoxUsePercentNotDB->isChecked());
    p.AddItemDefaultValue(EditAudioLevelThreshold->findChild<QLineEdit*>()->text());
    p.AddItemDefaultValue(QString::number(TrackBarSilenceReservedTime->value()));
    p.CommitItemDefault();
    p.SavePresets();
}

// Only the threshold is read again; the silence time keeps its current value.
void TRecordExtras::applyVoiceOptions() { EditAudioLevelThresholdChange(true); }

void TRecordExtras::setLocked(bool locked) {
    // locked_ also decides in UpdateCDStatus whether the sync box may be turned on.
    locked_ = locked;
    ButtonNoiseDetect->setEnabled(voiceActivation_ && readyOnly());
    // Unlocking while a measurement runs stops it, and that also copies the measured level into
    // the threshold.
    if (!locked && noiseMeasuring_) ButtonNoiseDetectClick();
}

void TRecordExtras::started() {
    // Noise measuring is unavailable while recording. With the dialog's add-on-action option, a
    // silent spot mark is placed at the start.
    ButtonNoiseDetect->setEnabled(false);
    if (dialog_->CheckBoxAddCueItemByAction->isChecked()) ToolButtonCueListAddSpotClick(false);
}

void TRecordExtras::paused() {
    // Paused counts as ready here, so measuring is offered again. With the option on, the last
    // mark is closed as a slice.
    ButtonNoiseDetect->setEnabled(voiceActivation_ && readyOnly());
    if (dialog_->CheckBoxAddCueItemByAction->isChecked()) ToolButtonCueListAddSliceEndClick(false);
}

void TRecordExtras::stopped() {
    if (dialog_->CheckBoxAddCueItemByAction->isChecked()) ToolButtonCueListAddSliceEndClick(false);
}

void TRecordExtras::finished() {
    // Clears the sound state so the next recording starts with no open mark, stops the blinking,
    // and shows the marks that were added silently during capture.
    InSound = false;
    dialog_->TrayIcon().setBlinking(false);
    RefreshCueListView();
}

void TRecordExtras::timerTick() {
    // Marks added by voice do no refresh of their own, so the list catches up on each tick while
    // auto-add is on.
    if (AutoAddByVolume) RefreshCueListView();
}

void TRecordExtras::simpleLayout() {
    // Turning voice off also turns auto-add off through the handler, and a running schedule is
    // stopped.
    CheckBoxEnableAudioDetect->setChecked(false);
    CheckBoxEnableAudioDetectClick();
    if (scheduleRunning()) ButtonSRStopClick();
}

} // namespace velmor
