#pragma once
// The FLAC options dialog of a save: the encoding level, verify and lax, the coefficient precision (quantization
// search, chosen by the encoder, or a manual 5..10), and the tags, with presets kept in section "Encode" of the
// plug-in's options file.
//
// Rules: Execute() loads the presets and the last-used values (positions 1..15: level, verify, lax, the three
// precision flags, precision, use tag, then title, artist, album, year, track, comment, genre), lays the document's
// tags over the tag texts where the save took them, shows the dialog, and on OK as on Cancel reads the controls back
// and stores them as the last-used values. The tag texts are read back only while "Use Tag" is checked. Exactly one
// precision flag is set afterwards. Texts are Chinese when UseChinese() says so.

#include "FlacTools.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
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

namespace velmor::mirrow {

class TDlgEncodeFLAC : public QDialog {
    Q_OBJECT
public:
    TDlgEncodeFLAC(Prompts& prompts, QWidget* parent = nullptr);

    // The whole show sequence; true on OK. taken: the tag fields (kTagLists order) the save took from the document,
    // which stay over the last-used texts.
    bool Execute(TFLACEncodeOptions& options, const std::array<bool, codecs::kTagLists.size()>& taken,
                 const QString& iniFile);

    void SetControls(const TFLACEncodeOptions& options);
    void ReadControls(TFLACEncodeOptions& options) const;

private:
    void translate();
    void precisionChanged();
    void addPresetValues();
    void presetClicked();

    TPresetManagerPro* PresetManagerPro;
    QTabWidget* PageControl;
    QWidget *TabSheetGeneral, *TabSheetTag;
    QGroupBox *GroupBoxLevel, *GroupBoxOptions, *RadioGroupLPCP;
    QSlider *TrackBarLevel, *TrackBarLPCP;
    QLabel *StaticTextLevel, *StaticTextLPCP, *LabelFasterSpeed, *LabelBiggerFile, *LabelSlowerSpeed, *LabelSmallerFile;
    QCheckBox *CheckBoxVerifyOutput, *CheckBoxLAX;
    std::array<QRadioButton*, 3> RadioLPCP;
    codecs::TTagPage* TagPage;
    QPushButton *ButtonOK, *ButtonCancel, *ButtonHelp;
    THyperLink* HyperLinkFLAC;
};

} // namespace velmor::mirrow
