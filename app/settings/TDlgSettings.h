#pragma once
// "选项": the program's settings on seven pages. Shows the options as they are, and on OK runs the checks of
// SettingsForm; when they pass it stores the values and saves the INI file (a failed save is shown). As it always
// did, a failed check still closes the dialog and stores nothing. Cancel, Escape and closing store nothing.

#include "SettingsForm.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace velmor {

class Prompts;
class TTrackBarSpinEdit;

class TDlgSettings : public QDialog {
    Q_OBJECT
public:
    TDlgSettings(TOptions& options, Prompts& prompts, SettingsMachine machine, QWidget* parent = nullptr);

    static constexpr int kHelpContext = 1005;
    static constexpr int kFirstPageHelpContext = 10302;

    // Shows the dialog modally; true.
    bool Execute();
    // Whether the last OK stored the options.
    bool Stored() const { return stored_; }

    QTabWidget* PageControl;
    QPushButton *BtnOK, *BtnCancel, *ButtonHelp;

signals:
    void helpRequested(int context);

private:
    void FormShow();
    void BtnOKClick();
    void LstBoxItemsClick();
    void ButtonBrowseForDefaultPathClick();
    void BtnBrowseTempDirClick();
    void BtnBrowseForMixerClick();
    SettingsForm readForm() const;
    void showForm(const SettingsForm& form);

    QWidget* pageUsage();
    QWidget* pageWork();
    QWidget* pageFormat(bool raw);
    QWidget* pageLengthFormat();
    QWidget* pageRiffInfo();
    QWidget* pageLevelMeter();

    TOptions& options_;
    Prompts& prompts_;
    SettingsMachine machine_;
    bool stored_ = false;
    std::array<QStringList, kFileInfoListCount> infoLists_;
    int CurrentInfoItem = 1;

    // "使用表现"
    QCheckBox *ChkBoxAddToRecent, *ChkBoxKeepRecentFiles, *ChkBoxDivideMix, *ChkBoxDoRecordWhenNewFile,
        *ChkBoxBackupFile, *ChkBoxDisplayPath, *ChkBoxUseDefaultRIFFInfo, *ChkBoxEnableUndo,
        *ChkBoxDisplayPositionWhenHold, *CheckBoxRememberLastPath, *CheckBoxAutoPurgeUndoAfterSave,
        *CheckBoxUseDefaultPathElseLastPath, *CheckBoxNoMoreUndoRedoDataSizeWarn, *CheckBoxNoMoreCueListOpenSaveTips;
    QLineEdit* EditDefaultPath;
    QComboBox *ComboBoxNoMoreUndoRedoDataSizeWarnAction, *ComboBoxNoMoreCueListOpenSaveTipsAction;
    TTrackBarSpinEdit* EditMaxSamplesPerColumn;
    // "工作"
    TTrackBarSpinEdit *EditThreshold, *EditClipboard, *EditURMBuffer, *EditURDataSizeWarning;
    QLineEdit *EditTempDir, *EditMixerPath;
    // "RAW格式", "新文件格式"
    QLineEdit *EditRAWFrequency, *EditNewFreq;
    QListWidget *LstBoxRAWFrequency, *LstBoxNewFreq;
    QButtonGroup *RadioGroupRAWChannel, *RadioGroupRAWSample, *RadioGroupNewChannel, *RadioGroupNewSample;
    QCheckBox* ChkBoxNewFileShowDialog;
    // "长度格式"
    QButtonGroup* ViewFormatGroup;
    // "默认RIFF信息"
    QListWidget* LstBoxItems;
    QLineEdit* EditContent;
    QLabel* LabelDescription;
    // "电平表"
    QButtonGroup *RadioGroupLMRange, *RadioGroupDSValue, *RadioGroupPowerMethod;
    QCheckBox *ChkBoxKeepPeak, *ChkBoxKeepValley;
};

} // namespace velmor
