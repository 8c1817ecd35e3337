#pragma once
// The recording dialog "录音": made once for the run, shown modally by Execute. Seven collapsible bands (control,
// settings, method, then voice activation, schedule and cue list for an extension, then automatic stop and split),
// the four commands Ready, Start, Pause and Stop from tool buttons, tray menu, Ctrl+F2..F5 or global hot keys, and a
// one-second timer for free space, file size, automatic stop and split. The recording itself is the engine's
// (RecordingSession); the dialog turns its commands into the engine's calls and its notices into labels.
//
// States: idle, ready, recording, paused, finishing (Stop pressed, the capture thread still writing). Each showing
// starts idle; closing is refused until the capture thread has ended. Execute hands the caller what was recorded:
// a temporary recording (bare PCM to adopt as a new document) or a named WAV file the user chose to open.
//
// Failures: the engine's Ready shows its own messages and leaves the dialog idle. A full disk stops the recording
// with one message; global hot keys that cannot be grabbed show a message and switch their box off. The timer
// never runs again while one of its boxes is up.

#include "RecordingSession.h"
#include "TRecordExtension.h"
#include "WaveBackend.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolBar;
class QToolButton;

class TOptions;

namespace velmor {

class Prompts;
class TCueListManager;
class TJvScrollMax;
class TJvScrollMaxBand;
class TMixerControlRecord;
class TPowerMeter;
class TPresetManagerPro;
class TRadioGroup;
class TRecordHotKeys;
class TRecordTrayIcon;
class TTrackBarSpinEdit;

// What Execute hands back. Result keeps the specified meaning: false = there is a recording for the caller.
struct TRecordExecuteResult {
    bool Result = true;
    bool Temporary = false;     // FileName is the temporary recording to adopt (NewFromRecording); else a file to open
    std::string FileName;       // empty when there is nothing
    TWaveFormatRecord Format{}; // of a temporary recording; all zero otherwise
};

class TDlgRecord : public QDialog {
    Q_OBJECT
public:
    enum class State { Idle, Ready, Recording, Paused, Finishing };
    static constexpr int kHelpContext = 304;
    using FreeSpaceProbe = record::RecordingSession::FreeSpaceProbe;

    TDlgRecord(TOptions& options, Prompts& prompts, QWidget* parent = nullptr,
               platform::wave::WaveBackend& backend = platform::wave::CurrentWaveBackend());
    ~TDlgRecord() override;

    // Shows the dialog modally and tells what was recorded. The cue list's recording part is reset first.
    TRecordExecuteResult Execute(TCueListManager& cues, int DeviceNumber, const QString& TempDir,
                                 const QString& MixerPath);
    // The dialog keeps the extension (it must outlive the dialog); build() runs at once.
    void setExtension(TRecordExtension* extension);
    // Help topics open through this instead of the program's help pages (tests).
    void setHelpHandler(std::function<void(int)> handler) { helpHandler_ = std::move(handler); }

    // The commands, also run by the tray menu, the shortcuts and the hot keys.
    void ButtonReadyClick();
    void ButtonStartClick();
    void ButtonPauseClick();
    void ButtonStopClick();
    void ButtonMinimizeClick();
    void ButtonUISimpleClick();
    void ButtonUIAdvancedClick();
    void ButtonASRApplyClick();
    void ButtonASFApplyClick();
    void ButtonBrowseFileNameClick();
    void ButtonOpenDirectoryClick();
    void CheckBoxRegisterGlobalHotKeyClick();
    void RadioGroupRecordMethodClick();
    void RadioGroupAutoStopRecordClick();
    void RadioGroupAutoSplitFileClick();
    void UpdateDataUnit();
    // Once a second while a recording is active; runs once more at Start and Pause.
    void TimerRecordingTimer();
    // Runs the command of a hot-key identifier (0xA901..0xA904) when its tool button is enabled.
    void HotKey(int id);
    // Restores the application from the tray or from its minimised windows.
    void RestoreFromTray();

    State state() const;
    bool Finished() const { return finished_; }
    int AutoStopMode() const { return autoStopMode_; }
    uint64_t AutoStopSeconds() const { return autoStopSeconds_; }
    uint64_t AutoStopBytes() const { return autoStopBytes_; }
    int AutoSplitMode() const { return autoSplitMode_; }
    uint64_t AutoSplitSeconds() const { return autoSplitSeconds_; }
    uint64_t AutoSplitBytes() const { return autoSplitBytes_; }
    TCueListManager& CueListManager() const { return *cues_; }
    record::RecordingSession& Session() const { return *session_; }
    bool HasSession() const { return session_ != nullptr; }
    TRecordTrayIcon& TrayIcon() const { return *JvTrayIcon; }
    // Tests: the free space of the recording folder, instead of the file system's.
    void SetFreeSpaceProbe(FreeSpaceProbe probe);
    // The data-rate label's text for a frequency text and the channel and sample choices.
    static QString DataUnitText(const QString& frequency, int channelIndex, int sampleIndex);

    // Bands and the controls the extension fills or reads.
    TJvScrollMax* ScrollBox = nullptr;
    TJvScrollMaxBand* BandControl = nullptr;
    TJvScrollMaxBand* BandSettings = nullptr;
    TJvScrollMaxBand* BandMethod = nullptr;
    TJvScrollMaxBand* BandVoice = nullptr;
    TJvScrollMaxBand* BandSchedule = nullptr;
    TJvScrollMaxBand* BandCueList = nullptr;
    TJvScrollMaxBand* BandAutoControl = nullptr;
    QGroupBox* GroupBoxCDPlayer = nullptr;

    QToolBar* ToolBarRecordControl = nullptr;
    QToolButton* ToolButtonReady = nullptr;
    QToolButton* ToolButtonStart = nullptr;
    QToolButton* ToolButtonPause = nullptr;
    QToolButton* ToolButtonStop = nullptr;
    QCheckBox* CheckBoxAddCueItemByAction = nullptr;
    QCheckBox* CheckBoxRegisterGlobalHotKey = nullptr;
    QLabel* StaticTextElapsedTime = nullptr;
    QLabel* StaticTextFreeSpace = nullptr;
    QLabel* StaticTextFileSize = nullptr;
    QProgressBar* ProgressBarRecordProgress = nullptr;
    TPowerMeter* PowerMeterRecord = nullptr;
    QCheckBox* CheckBoxMonitor = nullptr;

    QGroupBox* GroupBoxQuality = nullptr;
    QLabel* LabelFrequency = nullptr;
    QLineEdit* EditFrequency = nullptr;
    QListWidget* ListBoxFrequency = nullptr;
    QLabel* LabelDataUnit = nullptr;
    TRadioGroup* RadioGroupChannel = nullptr;
    TRadioGroup* RadioGroupSample = nullptr;
    TPresetManagerPro* PresetManagerProRecord = nullptr;
    TMixerControlRecord* MixerControlRecord = nullptr;

    TRadioGroup* RadioGroupRecordMethod = nullptr;
    TRadioGroup* RadioGroupFileType = nullptr;
    QLabel* LabelFileName = nullptr;
    QLineEdit* EditFileName = nullptr;
    QPushButton* ButtonBrowseFileName = nullptr;
    QPushButton* ButtonOpenDirectory = nullptr;

    TRadioGroup* RadioGroupAutoStopRecord = nullptr;
    TRadioGroup* RadioGroupAutoSplitFile = nullptr;
    TTrackBarSpinEdit* EditASRByTimeLength = nullptr;
    TTrackBarSpinEdit* EditASFByTimeLength = nullptr;
    TTrackBarSpinEdit* EditASRByDataLength = nullptr;
    TTrackBarSpinEdit* EditASFByDataLength = nullptr;
    QComboBox* ComboBoxASRUnit = nullptr;
    QComboBox* ComboBoxASFUnit = nullptr;
    QPushButton* ButtonASRApply = nullptr;
    QPushButton* ButtonASFApply = nullptr;

    QPushButton* ButtonClose = nullptr;
    QPushButton* ButtonHelp = nullptr;
    QPushButton* ButtonMinimize = nullptr;
    QPushButton* ButtonUISimple = nullptr;
    QPushButton* ButtonUIAdvanced = nullptr;

    QTimer* TimerRecording = nullptr;
    QTimer* TimerCDPlayer = nullptr;
    QTimer* TimerPollForCDInsert = nullptr;
    QTimer* TimerScheduleRecord = nullptr;
    TRecordTrayIcon* JvTrayIcon = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Closing (the button, the window's close, Escape) is refused while a recording is under way.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Host;

    // Building (TDlgRecordBands.cpp).
    void FormCreate();
    QWidget* buildControlBand();
    QWidget* buildSettingsBand();
    QWidget* buildMethodBand();
    QWidget* buildAutoControlBand();
    QWidget* buildAutoGroup(TRadioGroup*& group, TTrackBarSpinEdit*& time, TTrackBarSpinEdit*& data, QComboBox*& unit,
                            QPushButton*& apply, const char* prefix, const QString& caption);
    void buildButtons(QWidget* bar);
    // As wide as the bands need; 85 % of the screen's height, or what the shown bands need where that is more,
    // within the screen.
    void fitToScreen();
    // Each band with a page of its own as tall as the page wants at the band's width (wrapped texts grow), or no
    // taller than it needs where the screen is short.
    void fitBands();

    // Lifecycle (TDlgRecord.cpp).
    void FormShow();
    bool FormClose();
    void ensureSession();
    void loadPresets();
    void savePresets();

    // Commands (TDlgRecordCommands.cpp).
    void RecordingFinished(const record::RecordResult& result);
    void setCommands(bool ready, bool start, bool pause, bool stop);
    void setLocked(bool locked);
    bool discardUnadopted();
    bool FormShortCut(int key, Qt::KeyboardModifiers modifiers);

    // Timer (TDlgRecordTimer.cpp).
    void showFreeSpace();
    void showFileSize();
    QString recordingHint() const;
    void refreshTrayHint();
    void checkAutoStop();
    void checkAutoSplit();
    void applyAutoStopOnEdit();
    void applyAutoSplitOnEdit();
    std::optional<uint64_t> freeSpaceNow() const;
    QString recordingFolder() const;

    TOptions& options_;
    Prompts& prompts_;
    platform::wave::WaveBackend& backend_;
    std::unique_ptr<TCueListManager> ownCues_;
    TCueListManager* cues_ = nullptr;
    std::unique_ptr<Host> host_;
    std::unique_ptr<record::RecordingSession> session_;
    std::unique_ptr<TRecordHotKeys> hotKeys_;
    TRecordExtension* extension_ = nullptr;
    std::function<void(int)> helpHandler_;
    FreeSpaceProbe freeSpaceProbe_;

    int deviceNumber_ = -1;
    QString tempDir_, mixerPath_;
    QString lastBrowseFolder_;
    QString confirmedFileName_; // the save dialog confirmed replacing this file
    bool finished_ = false;
    bool active_ = false;  // from a successful Ready until the engine's end notice
    bool started_ = false; // Start pressed since Ready
    bool stopping_ = false;
    bool lastWasTemporary_ = false;
    bool tempAdoptPending_ = false; // a finished temporary recording nobody has taken yet
    std::string recordedFileName_;
    TWaveFormatRecord recordedFormat_{};
    int autoStopMode_ = 0, autoSplitMode_ = 0;
    uint64_t autoStopSeconds_ = 0, autoStopBytes_ = 0, autoSplitSeconds_ = 0, autoSplitBytes_ = 0;
    uint64_t splitBaseSeconds_ = 0;
    bool inTimer_ = false;
    bool diskFullShown_ = false;
    bool tightBands_ = false;            // the bands at their least height: the screen is short for them
    QList<QPointer<QWidget>> minimised_; // windows the minimise button hid or minimised
    bool minimisedToTray_ = false;
};

} // namespace velmor
