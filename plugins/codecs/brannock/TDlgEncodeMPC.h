#pragma once
// The Musepack options dialog of a save: the profile, and three pages of expert settings (masking thresholds,
// ATH/bandwidth, other settings) each behind its switch, and the tags behind "Use Tag", with presets kept in section
// "Encode" of the plug-in's options file.
//
// Rules: Execute() loads the presets and the last-used values (positions 1..31, MpcOptions.h), lays the document's
// tags over the tag texts where the save took them, shows the dialog, and on OK as on Cancel reads every control
// back (the tags always) and stores them as the last-used values. A switch enables the other controls of its page
// and greys them when off. A number the user left unreadable reads back as its default. Texts are Chinese when
// UseChinese() says so.

#include "CodecTypes.h"
#include "MpcTools.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace velmor {
class Prompts;
class THyperLink;
class TPresetManagerPro;
class TTrackBarSpinEdit;
} // namespace velmor

namespace velmor::codecs {
class TTagPage;
}

namespace velmor::brannock {

class TDlgEncodeMPC : public QDialog {
    Q_OBJECT
public:
    TDlgEncodeMPC(Prompts& prompts, QWidget* parent = nullptr);

    // The whole show sequence; true on OK. taken: the tag fields (kTagLists order) the save took from the document.
    bool Execute(TMPCEncodeOptions& options, const std::array<bool, codecs::kTagLists.size()>& taken,
                 const QString& iniFile);

    void SetControls(const TMPCEncodeOptions& options);
    void ReadControls(TMPCEncodeOptions& options) const;

private:
    TTrackBarSpinEdit* spin(QWidget* page, const char* name, bool real, double min, double max, double step,
                            double defaultValue);
    void translate();
    void switchClick(QCheckBox* switchBox);
    void addPresetValues();
    void presetClicked();

    TPresetManagerPro* PresetManagerPro;
    QTabWidget* PageControl;
    QWidget *TabSheetGeneral, *TabSheetMaskingThresholds, *TabSheetATHBandwidth, *TabSheetStuff, *TabSheetTag;
    QGroupBox* RadioGroupGeneralProfiles;
    std::array<QRadioButton*, 7> RadioProfiles;
    TTrackBarSpinEdit *EditMTQuality, *EditMTNMT, *EditMTTMN, *EditMTPNS;
    TTrackBarSpinEdit *EditABBandwidth, *EditABminSMR, *EditABLTQYY, *EditABLTQ_Gain, *EditABLTQ_Max, *EditABLTQ_Var,
        *EditABtmpMask;
    QComboBox* ComboBoxABLTQX;
    TTrackBarSpinEdit *EditStuffMS, *EditStuffANS, *EditStuffCVD, *EditStuffShortTHR, *EditStuffTransdet,
        *EditStuffminVal;
    QCheckBox *CheckBoxMTEnableMT, *CheckBoxABEnableAB, *CheckBoxStuffEnableStuff, *CheckBoxStuffXLevel;
    codecs::TTagPage* TagPage;
    QPushButton *ButtonOK, *ButtonCancel, *ButtonHelp;
    THyperLink* HyperLink1;
};

} // namespace velmor::brannock
