#pragma once
// The emphasis effect: a short difference filter per channel whose level k (0 to 1 in steps of 0.0001) is set with a
// track bar; k = 0 is a first difference. No check on OK. The two stored values are the track bars' positions;
// restoring a pair of which either is not a whole number sets both to 0.

#include "TDialogPublicFilter.h"

class QLabel;
class QSlider;

namespace velmor::filters {

class TDlgEmphasis : public TDialogPublicFilter {
    Q_OBJECT
public:
    explicit TDlgEmphasis(QWidget* parent = nullptr);

protected:
    void prepare() override;
    void ApplyDefaults() override;
    void StoreDefaults() override;

private:
    void ButtonOkClick();
    void restore(const QString& left, const QString& right);

    QGroupBox* GroupBoxLeft;
    QSlider* TrackBarLeftLevel;
    QLabel* StaticTextLeftLevel;
    QGroupBox* GroupBoxRight;
    QSlider* TrackBarRightLevel;
    QLabel* StaticTextRightLevel;
    QRadioButton* RdoBtnBothChannel;
    QRadioButton* RdoBtnLeftChannel;
    QRadioButton* RdoBtnRightChannel;
};

} // namespace velmor::filters
