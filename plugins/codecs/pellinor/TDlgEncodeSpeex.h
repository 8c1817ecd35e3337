#pragma once
// The Speex options dialog of a save: band, quality, a fixed bit rate or "Auto", VBR and ABR, the expert switches
// (VAD, DTX, complexity, frames per packet) and the tag page, with presets kept in section "Encode" of the plug-in's
// options file.
//
// Rules: Execute() loads the presets and the last-used values (positions 1..21: band, quality, auto, bit rate, VBR,
// ABR, ABR bit rate, VAD, DTX, complexity switch, complexity, frames switch, frames, use tag, then title, artist,
// album, year, track, comment, genre), shows the dialog, and on OK as on Cancel reads the controls back and stores
// them as the last-used values. Checking ABR checks VBR; unchecking either unchecks ABR (and unchecking ABR unchecks
// VBR). "Auto" disables the bit-rate bar, each expert bar follows its switch, the ABR bar follows ABR. The tag texts
// are read back only while "Use Tag" is checked; they never reach the file. Texts are Chinese when UseChinese() says
// so.

#include "SpeexTools.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;

namespace velmor {
class Prompts;
class THyperLink;
class TPresetManagerPro;
} // namespace velmor

namespace velmor::codecs {
class TTagPage;
}

namespace velmor::pellinor {

class TDlgEncodeSpeex : public QDialog {
    Q_OBJECT
public:
    TDlgEncodeSpeex(Prompts& prompts, QWidget* parent = nullptr);

    // The whole show sequence; true on OK.
    bool Execute(TSpeexEncodeOptions& options, const QString& iniFile);

    void SetControls(const TSpeexEncodeOptions& options);
    void ReadControls(TSpeexEncodeOptions& options) const;

private:
    void buildGeneral();
    void buildExpert();
    void translate();
    void updateEnabled();
    void addPresetValues();
    void presetClicked();

    TPresetManagerPro* PresetManagerPro;
    QTabWidget* PageControl;
    QWidget *TabSheetGeneral, *TabSheetExpert, *TabSheetTag;
    // General
    QLabel* LabelGeneralBandwidth;
    QComboBox* ComboBoxGeneralBandWidth;
    QGroupBox *GroupBoxGeneralBitrate, *GroupBoxGeneralQuality;
    QSlider *TrackBarGeneralBitrate, *TrackBarGeneralQuality, *TrackBarGeneralABRBitrate;
    QLabel *StaticTextGeneralBitrate, *StaticTextGeneralQuality, *StaticTextGeneralABRBitrate;
    QLabel *LabelGeneralWorse, *LabelGeneralBetter, *LabelGeneralSmaller, *LabelGeneralBigger;
    QLabel *LabelGeneralQualityWorse, *LabelGeneralQualityBetter;
    QCheckBox *CheckBoxGeneralIgnoreBitrate, *CheckBoxGeneralVBR, *CheckBoxGeneralABR;
    // Expert Settings
    QCheckBox *CheckBoxExpertVAD, *CheckBoxExpertDTX, *CheckBoxExpertEC, *CheckBoxExpertFrames;
    QSlider *TrackBarExpertEC, *TrackBarExpertFrames;
    QLabel *StaticTextExpertEC, *StaticTextExpertFrames;
    codecs::TTagPage* TagPage;

    QPushButton *ButtonOK, *ButtonCancel, *ButtonHelp;
    THyperLink* HyperLink1;
};

} // namespace velmor::pellinor
