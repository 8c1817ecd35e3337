#pragma once
// The MP3 options dialog of a save: five pages (General, VBR, Expert, Audio Processing, ID3 Tag) over TMP3Settings,
// with presets and last-used values in section "MP3" of the plug-in's options file.
//
// Rules: Execute() loads the presets and the last-used values (positions 1..38), lays the document's tags over the
// tag texts where the save took them, sets the controls, shows the dialog, and on OK as on Cancel reads the controls
// back and stores them as the last-used values. A mono document offers only "Mono" (mode 3); a stereo one offers the
// three stereo modes and shows a stored mono as "Joint Stereo". The bit-rate bars have the positions 1..17 for 8 to
// 320 kbit/s; a stored rate not among them shows as 128 (320 on the VBR maximum bar). The filter edits take numbers
// >= 0 with "," or "." as decimal separator: leaving one with anything else shows "Invalid value" and keeps the focus
// there. Texts are Chinese when UseChinese() says so; the 8-bit warning shows only for documents that are not 16-bit.

#include "TMP3Settings.h"

#include "CodecTypes.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace velmor {
class Prompts;
class THyperLink;
class TPresetManagerPro;
} // namespace velmor

namespace velmor::codecs {
class TTagPage;
}

namespace velmor::corvand {

// The bit rates of the track-bar positions 1..17.
inline constexpr std::array<int, 17> kBitrates{8,  16,  24,  32,  40,  48,  56,  64, 80,
                                               96, 112, 128, 160, 192, 224, 256, 320};

class TDlgMP3Options : public QDialog {
    Q_OBJECT
public:
    // bitsPerSample and channels: the document's.
    TDlgMP3Options(Prompts& prompts, int bitsPerSample, int channels, QWidget* parent = nullptr);

    // The whole show sequence; true on OK. taken: the tag fields (kTagLists order) the save took from the
    // document, which stay over the last-used texts; genreTaken: the genre index came from the document.
    bool Execute(TMP3Settings& settings, const std::array<bool, codecs::kTagLists.size()>& taken, bool genreTaken,
                 const QString& iniFile);

    void SetControls(const TMP3Settings& settings);
    void ReadControls(TMP3Settings& settings) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGeneral();
    void buildVBR();
    void buildExpert();
    void buildAudioProcessing();
    void translate();
    void vbrChanged();
    void abrChanged();
    void filterChanged();
    void addPresetValues();
    void presetClicked();
    bool checkFilterEdit(QLineEdit* edit);

    Prompts& FPrompts;
    int FBits, FChannels;
    TPresetManagerPro* PresetManagerPro;
    QTabWidget* PageControl;
    QWidget *TabSheetGeneral, *TabSheetVBR, *TabSheetExpert, *TabSheetAudioProcessing, *TabSheetID3Tag;
    // General
    QGroupBox *GroupBoxBitrate, *GroupBoxMode, *GroupBoxOptions, *GroupBox1, *GroupBoxFlags;
    QSlider* TrackBarBitrate;
    QLabel *LabelBitrate, *LabelQualityLow, *LabelQualityHigh, *LabelFileSmall, *LabelFileBig, *Label8BitWarn;
    QComboBox *ComboBoxMode, *ComboBoxOptimization;
    QCheckBox *CheckBoxCRC, *CheckBoxOriginal, *CheckBoxCopyright, *CheckBoxPrivate;
    // VBR
    QCheckBox *CheckBoxVBR, *CheckBoxVBRDisableTag, *CheckBoxVBRStrictMin, *CheckBoxVBRUseABR;
    QGroupBox *GroupBoxVBRMaxBitrate, *GroupBoxVBRQuality;
    QSlider* TrackBarVbrMaxBitrate;
    QLabel *LabelVbrMaxBitrate, *LabelVbrHelp, *LabelABRTarget;
    QSpinBox *SpinEditVBRQuality, *SpinEditVBRABRTargetBitrate;
    // Expert
    QLabel *LabelATH, *LabelQLevel;
    QComboBox *ComboBoxATH, *ComboBoxQLevel;
    QCheckBox *CheckBoxDifferentBlockTypes, *CheckBoxDisableFiltering, *CheckBoxNoRes, *CheckBoxNoShort, *CheckBoxISO;
    // Audio Processing
    QGroupBox *GroupBoxResample, *GroupBoxHighpass, *GroupBoxLowpass;
    QComboBox* ComboBoxResample;
    QCheckBox *CheckBoxHighpassFreq, *CheckBoxHighpassWidth, *CheckBoxLowpassFreq, *CheckBoxLowpassWidth;
    QLineEdit *EditHighpassFreq, *EditHighpassWidth, *EditLowpassFreq, *EditLowpassWidth;
    // ID3 Tag
    codecs::TTagPage* TagPage;
    QPushButton *ButtonOK, *ButtonCancel, *ButtonHelp;
    THyperLink* HyperLinkLAME;
};

} // namespace velmor::corvand
