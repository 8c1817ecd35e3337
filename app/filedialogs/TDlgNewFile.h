#pragma once
// The format of a new document ("新建文件"): the rate typed or picked from the list, mono or stereo, 8 or 16 bits,
// with presets of these three values and the last-used ones in the section "DialogFileNew" of the program's INI.
//
// Use: TDlgNewFile dialog(prompts, Options->IniFileName(), window); if (dialog.Execute(format) == 0) ... Execute
// answers 0 with format filled on OK, 1 when cancelled (format untouched).
//
// Rules: the rate must be a whole number above 0 whose format has a byte rate within 32 bits and passes the format
// check, else "输入的频率不正确！" (caption "错误"); above 48000 the question
// "使用大于48000赫兹的频率可能无法正确播放， 继续吗？" (caption "警告") comes first, and No keeps the dialog open with
// the value. Closing in any way stores the current three values as the last-used ones and saves the presets. Without
// stored values the dialog starts at 44100 Hz, stereo, 16 bits. Failures: a settings file that cannot be written loses
// the presets silently.

#include "WaveObjectRecords.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace velmor {

class Prompts;
class TPresetManagerPro;

class TDlgNewFile : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 101;
    static constexpr const char* kPresetSection = "DialogFileNew";

    TDlgNewFile(Prompts& prompts, QString iniFileName, QWidget* parent = nullptr);

    int Execute(TWaveFormatRecord& Format);

    void LstBoxNewFreqClick();
    void BtnOKClick();
    void BtnHelpClick();

private:
    // Puts the three values (rate text, channel index, bits index) into the controls; an index that is not 0 or 1
    // selects 0.
    void setValues(const QString& rate, int channelIndex, int bitsIndex);

    Prompts& prompts_;
    QString iniFileName_;
    int result_ = 1;
    TWaveFormatRecord format_{};
    QLineEdit* EditNewFreq;
    QListWidget* LstBoxNewFreq;
    QGroupBox* RdoGrpBoxChannel;
    QGroupBox* RdoGrpBoxSample;
    QButtonGroup* channels_;
    QButtonGroup* bits_;
    TPresetManagerPro* PresetManagerPro;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    QPushButton* BtnHelp;
};

} // namespace velmor
