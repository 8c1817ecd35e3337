#pragma once
// The Speex decode dialog of an open: the output rate ("As it is" or one of the listed rates), perceptual
// enhancement, forced channels and forced bandwidth, with presets kept in section "Decode" of the plug-in's options
// file.
//
// Rules: Execute() loads the presets and the last-used values (positions 1..4: frequency, enhancement, channels,
// bandwidth), shows the dialog, and on "Decode!" as on Cancel reads the controls back and stores them as the
// last-used values; the range fields are 0 afterwards. A stored rate the list does not offer shows as "As it is".
// Texts are Chinese when UseChinese() says so.

#include "SpeexTools.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace velmor {
class Prompts;
class TPresetManagerPro;
} // namespace velmor

namespace velmor::pellinor {

class TDlgDecodeSpeex : public QDialog {
    Q_OBJECT
public:
    TDlgDecodeSpeex(Prompts& prompts, QWidget* parent = nullptr);

    // The whole show sequence; true on "Decode!".
    bool Execute(TSpeexDecodeOptions& options, const QString& iniFile);

    void SetControls(const TSpeexDecodeOptions& options);
    void ReadControls(TSpeexDecodeOptions& options) const;

private:
    void translate();
    void addPresetValues();
    void presetClicked();

    TPresetManagerPro* PresetManagerPro;
    QGroupBox *GroupBoxSampleRate, *RadioGroupChannels, *RadioGroupBandwidth;
    QComboBox* ComboBoxFrequency;
    QLabel *LabelFrequency, *LBFrequency;
    QCheckBox* CheckBoxPerceptual;
    std::array<QRadioButton*, 3> RadioChannels;
    std::array<QRadioButton*, 4> RadioBandwidth;
};

} // namespace velmor::pellinor
