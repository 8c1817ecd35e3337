#pragma once
// Voice activation, cue marks, the recording schedule and the CD player, plugged into the recording dialog as its
// extension: bands 4 to 6 and the CD group of band 1. Made once with the dialog and kept as long.
//
// The CD player runs the dialog's commands only as its buttons would (a command whose button is disabled does
// nothing), and Start only after a Ready that succeeded. Without a drive the CD group stays disabled and nothing
// is said; a drive that cannot be opened says why. A schedule with no section is refused; a Ready that fails
// during a schedule is told once and ends the schedule. Loading a schedule file never starts it.

#include "CdDrive.h"
#include "RecordSchedule.h"
#include "RecordingSession.h"
#include "TRecordExtension.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QTimeEdit;
class QToolButton;
class QTreeWidget;
class TOptions;

namespace velmor {

class CdPlayer;
class Prompts;
class TDlgRecord;
class TPresetManagerPro;
class TTrackBarSpinEdit;

class TRecordExtras : public QObject, public TRecordExtension {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    TRecordExtras(TOptions& options, Prompts& prompts, std::unique_ptr<CdPlayer> cd, Clock clock = {});
    ~TRecordExtras() override;

    void build(TDlgRecord& dialog) override;
    void executeBegin() override;
    void formShow() override;
    void formClose() override;
    bool scheduleRunning() const override;
    void cancelSchedule() override;
    void applyVoiceOptions() override;
    void setLocked(bool locked) override;
    void started() override;
    void paused() override;
    void stopped() override;
    void finished() override;
    void timerTick() override;
    void simpleLayout() override;
    void bufferProcessed(const record::RecordBufferNotice& notice) override;
    void showNoise(const std::string& text) override;

    // Voice activation (band 4).
    void CheckBoxEnableAudioDetectClick();
    void EditAudioLevelThresholdChange(bool fromButton);
    void TrackBarSilenceReservedTimeChange(bool fromButton);
    void CheckBoxUsePercentNotDBClick();
    void ButtonNoiseDetectClick();
    void CheckBoxAutoAddByVolumeClick();
    double VoiceThresholdDB() const { return voiceThresholdDB_; }
    int SilenceReservedMs() const { return silenceReservedMs_; }

    // Cue marks (band 6).
    void RefreshCueListView();
    // From a button, or (no message, no refresh) from the dialog; at: the kept bytes a buffer notice told.
    void ToolButtonCueListAddSpotClick(bool fromButton, std::optional<uint64_t> at = std::nullopt);
    void ToolButtonCueListAddSliceEndClick(bool fromButton, std::optional<uint64_t> at = std::nullopt);
    void ToolButtonCueListDeleteClick();
    void ToolButtonCueListClearClick();

    // Schedule (band 5).
    void ButtonSRAddSectionClick();
    void ButtonSRInsertSectionClick();
    void ButtonSRDeleteSectionClick();
    void ButtonSRClearSectionsClick();
    // Without a file name the open dialog asks; with one (the command line) the file is loaded as it is.
    void ButtonSROpenClick(const QString& fileName = {});
    void ButtonSRSaveClick();
    void ButtonSRStartClick();
    void ButtonSRStopClick();
    void TimerScheduleRecordTimer();
    void DateTimePickerSRCheck();
    RecordSchedule& Schedule() { return schedule_; }

    // CD player (band 1).
    void UpdateCDStatus();
    void TimerPollForCDInsertTimer();
    void TimerCDPlayerTimer();
    void CDPlayerClick(const QString& button);

    // Band 4
    QCheckBox* CheckBoxEnableAudioDetect = nullptr;
    QGroupBox *GroupBoxAudioOptions = nullptr, *GroupBoxOptions = nullptr;
    TTrackBarSpinEdit* EditAudioLevelThreshold = nullptr;
    QLabel *StaticTextAudioLevelThreshold = nullptr, *StaticTextSilenceReservedTime = nullptr,
           *StaticTextNoiseThreshold = nullptr;
    QSlider* TrackBarSilenceReservedTime = nullptr;
    QPushButton *ButtonAudioOptionsApply = nullptr, *ButtonNoiseDetect = nullptr;
    QCheckBox *CheckBoxUsePercentNotDB = nullptr, *CheckBoxAutoAddByVolume = nullptr;
    TPresetManagerPro* PresetManagerProAudio = nullptr;
    // Band 5
    QCheckBox *CheckBoxSRStart = nullptr, *CheckBoxSRStop = nullptr;
    QDateEdit *DateTimePickerSRStartDate = nullptr, *DateTimePickerSRStopDate = nullptr;
    QTimeEdit *DateTimePickerSRStartTime = nullptr, *DateTimePickerSRStopTime = nullptr;
    QLabel* StaticTextSRPeriod = nullptr;
    QPushButton *ButtonSRAddSection = nullptr, *ButtonSRInsertSection = nullptr, *ButtonSRStart = nullptr,
                *ButtonSRStop = nullptr, *ButtonSRDeleteSection = nullptr, *ButtonSRClearSections = nullptr,
                *ButtonSROpen = nullptr, *ButtonSRSave = nullptr;
    QListWidget* ListBoxSRSections = nullptr;
    // Band 6
    QTreeWidget* ListViewCueList = nullptr;
    QToolButton *ToolButtonCueListAddSpot = nullptr, *ToolButtonCueListAddSliceEnd = nullptr,
                *ToolButtonCueListDelete = nullptr, *ToolButtonCueListClear = nullptr;
    // CD group
    QPushButton *ButtonCDPlay = nullptr, *ButtonCDPause = nullptr, *ButtonCDStop = nullptr, *ButtonCDNext = nullptr,
                *ButtonCDPrevious = nullptr, *ButtonCDEject = nullptr;
    QLabel *LabelTotalTracks = nullptr, *LabelTotalTime = nullptr, *LabelCurrentTrack = nullptr,
           *LabelCurrentTrackTime = nullptr, *LabelCurrentPlayTime = nullptr;
    QCheckBox* CheckBoxSync = nullptr;
    bool CDOpened = false;

private:
    void buildVoiceBand();
    void buildScheduleBand();
    void buildCueBand();
    void buildCdGroup();
    void applyVoiceToSession();
    bool sixteenBits() const;
    bool recordingActive() const;
    bool readyOnly() const;
    QDateTime pickedStart() const;
    QDateTime pickedStop() const;
    void refreshSectionList();
    bool discPresent(platform::CdMode mode) const;
    void showTrackPosition();
    void syncCommand(const QString& button);
    TWaveFormatRecord recordFormat() const;

    TOptions& options_;
    Prompts& prompts_;
    std::unique_ptr<CdPlayer> cd_;
    Clock clock_;
    TDlgRecord* dialog_ = nullptr;
    RecordSchedule schedule_;
    std::unique_ptr<ScheduleRunner> runner_;
    bool voiceActivation_ = false;
    double voiceThresholdDB_ = -65.0;
    int silenceReservedMs_ = 50;
    bool noiseMeasuring_ = false;
    bool AutoAddByVolume = false;
    bool InSound = false;
    bool locked_ = false;
    platform::CdMode lastMode_ = platform::CdMode::NotReady;
    int currentTrack_ = 1;
};

} // namespace velmor
