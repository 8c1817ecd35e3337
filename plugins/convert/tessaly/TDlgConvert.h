#pragma once
// The conversion dialog: the new rate, the resampling method and its quality, mono or stereo with each new channel
// optionally mixed from the old left and right, 8 or 16 bits with optional dither, presets and the last-used values
// in PlugIn/VelmorConvert.ini (section "Convert", 13 values). OK checks the values in a fixed order, records the
// whole document for undo, runs the conversion with the dialog hidden and the cursor busy, and records the redo.
//
// Rules:
// - Execute answers 0 done, 1 failed, 2 nothing done, 3 stopped after changes began (2 when undo was declined).
//   An empty document gives 2 without a window; an empty selection becomes the whole document.
// - A failed check shows its text in a box captioned "错误" and the dialog closes with 2.
// - The dialog runs its own modal loop, so hiding it while the conversion runs keeps the host blocked; the dialog
//   and the cursor come back on every path. The last-used values and the presets are saved on every close.
// - Without last-used values every mixing factor starts at 50 %, so a first stereo to mono conversion is the mean.

#include "ConvertPipeline.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace velmor {
class QtPrompts;
class TPresetManagerPro;
class TTrackBarSpinEdit;
} // namespace velmor

namespace velmor::convert {

class TDlgConvert : public QDialog {
    Q_OBJECT
public:
    explicit TDlgConvert(QWidget* parent = nullptr);
    ~TDlgConvert() override;

    int32_t Execute(TProgressProc ProgressCallback, TWaveObjectInfoAndData* Document, const std::string& HostExeName,
                    THostServiceProc HostCallback, void* Context);

    void done(int r) override;
    void reject() override;

    // The help page of a context, beside the host program.
    static QString helpPage(const std::string& hostExeName, int context);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BtnOKClick();
    void BtnHelpClick();
    void LstBoxFrequencyClick();
    void ComboBoxAlgorithmnChange();
    void RdoBtnMonoClick();
    void RdoBtnStereoClick();
    void RdoBtn8BitClick();
    void RdoBtn16BitClick();
    void ChkBoxEnableDitherClick();
    void ChkBoxNewLeftNeedMixClick();
    void ChkBoxNewRightNeedMixClick();
    void SaveLastUsed();
    void LoadLastUsed();
    QStringList values();
    void applyValues(const std::function<QString(int)>& value);
    void showError(const QString& text);
    bool checkValues(ConvertSettings& settings);
    void runConversion(const ConvertSettings& settings);
    void setMixGroup(QGroupBox* group, QLabel* labels[4], TTrackBarSpinEdit* left, TTrackBarSpinEdit* right,
                     bool enabled);
    void build();

    std::unique_ptr<QtPrompts> prompts_;
    TWaveObjectInfoAndData* Document = nullptr;
    std::optional<sdk::EffectLink> link_;
    std::string HostExeName;
    int32_t Status = 2;
    bool closed_ = false;
    bool hasLastUsed_ = false;

    QLineEdit* EditFrequency = nullptr;
    QListWidget* LstBoxFrequency = nullptr;
    QComboBox* ComboBoxAlgorithmn = nullptr;
    TTrackBarSpinEdit* TrackBarSpinEditQuality = nullptr;
    QRadioButton* RdoBtnMono = nullptr;
    QRadioButton* RdoBtnStereo = nullptr;
    QGroupBox* GrpBoxNewLeft = nullptr;
    QGroupBox* GrpBoxNewRight = nullptr;
    QCheckBox* ChkBoxNewLeftNeedMix = nullptr;
    QCheckBox* ChkBoxNewRightNeedMix = nullptr;
    TTrackBarSpinEdit* TrackBarSpinEditNewLeftMixLeft = nullptr;
    TTrackBarSpinEdit* TrackBarSpinEditNewLeftMixRight = nullptr;
    TTrackBarSpinEdit* TrackBarSpinEditNewRightMixLeft = nullptr;
    TTrackBarSpinEdit* TrackBarSpinEditNewRightMixRight = nullptr;
    QLabel* leftLabels_[4] = {};
    QLabel* rightLabels_[4] = {};
    QRadioButton* RdoBtn8Bit = nullptr;
    QRadioButton* RdoBtn16Bit = nullptr;
    QCheckBox* ChkBoxEnableDither = nullptr;
    QGroupBox* RadioGroupDitherLevel = nullptr;
    QButtonGroup* ditherLevels_ = nullptr;
    QLabel* SttTextOriginalFormat = nullptr;
    TPresetManagerPro* PresetManagerPro = nullptr;
};

} // namespace velmor::convert
