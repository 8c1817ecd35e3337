#pragma once
// The silence remover: finds the quiet stretches of the selection with a windowed RMS measure (SilenceScan.h) and
// deletes each of them but the part kept before the sound resumes, so the selection and the document shrink. The
// pre-scan lists what would go (ShowScanResult) and changes nothing.
//
// Rules:
// - A document without data shows nothing (prCancelled); an empty selection becomes the whole data.
// - ReadParameters checks the four levels (per cent 0..100 or dB -100..0), the six durations (whole numbers, none
//   negative) and the RMS window (a whole number, at least 1) in that order; the first failure shows its text
//   (caption "错误") and OK then closes with prCancelled.
// - OK scans, then deletes (undo mode 6 over the selection, safe against failure as LengthChange.h says): prOK, also
//   when nothing was found (the document keeps its length). A window the host cannot read ends the run with
//   prFailed before any change; a stop during the scan with prCancelled.
// - The percent/dB box converts the four level texts when its state changes ("50.0" / "-48.00" for texts that do not
//   parse) and sets the level edits' decimals, step and range. Twelve values are stored as last used and in presets;
//   with none stored the form's own values stay (decibels).

#include "SilenceScan.h"
#include "TDialogPublicFilter.h"

#include <array>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;

namespace velmor {
class TTrackBarSpinEdit;
}

namespace velmor::filters {

class TDlgSilenceKiller : public TDialogPublicFilter {
    Q_OBJECT
public:
    explicit TDlgSilenceKiller(QWidget* parent = nullptr);

    // The values ReadParameters read last.
    const SilenceKillerValues& parameters() const { return values_; }

protected:
    void prepare() override;
    void ApplyDefaults() override;
    void StoreDefaults() override;

private:
    struct Side {
        QGroupBox* group;
        TTrackBarSpinEdit* silenceBelow;
        TTrackBarSpinEdit* silenceLeast;
        TTrackBarSpinEdit* silenceReserved;
        TTrackBarSpinEdit* audioAbove;
        TTrackBarSpinEdit* audioLeast;
        QLabel* silenceUnit;
        QLabel* audioUnit;
    };
    Side makeSide(const QString& name, const QString& caption, const QRect& at);
    std::array<TTrackBarSpinEdit*, 4> levelEdits() const;
    std::array<QLabel*, 4> unitTexts() const;
    bool ReadParameters();
    // The scan over the selection; the outcome of the read.
    WalkOutcome scan();
    void ShowScanResult();
    void ButtonOKClick();
    void ButtonPreScanClick();
    void CheckBoxUsePercentNotDBClick();
    void setLevelMode(bool percent);
    QStringList values() const;
    void restore(const QStringList& values);

    std::array<Side, 2> sides_{};
    QCheckBox* CheckBoxUsePercentNotDB;
    TTrackBarSpinEdit* EditRMSWindowSize;
    QListWidget* ListBoxScanResult;
    SilenceKillerValues values_;
    std::vector<TSilenceSegment> SilenceSegments;
};

} // namespace velmor::filters
