#pragma once
// The compressor and the expander: twin dialogs that change the dynamic range of the selection sample by sample
// with the mu-law or A-law curve, whose parameter adapts per channel to the level (级数) while the signal lies above
// the threshold (功率门限, percent of full scale), at a rate set by the smoothing time (平滑时间, ms).
//
// Rules: the dialog base's, with these differences. A mono document uses the left values; the channel buttons and
// the right group are disabled. The law buttons set both level bars' maximum (mu-law 255, A-law 100). OK checks
// nothing. The nine stored values are "1" for mu-law or "0", then per channel (left, right) the level maximum, the
// level, the threshold and the smoothing; reading stops at the first value that is not a whole number, and then
// mu-law, both level maxima 255 and every bar at its maximum apply. Nothing stored yet: the form's values stay.

#include "CompandKernel.h"
#include "TDialogPublicFilter.h"

#include <array>

class QLabel;
class QSlider;

namespace velmor::filters {

class TDlgCompand : public TDialogPublicFilter {
    Q_OBJECT
public:
    explicit TDlgCompand(CompandDirection direction, QWidget* parent = nullptr);

protected:
    void prepare() override;
    void ApplyDefaults() override;
    void StoreDefaults() override;

private:
    struct Bar {
        QSlider* bar;
        QLabel* text;
    };
    struct Side {
        QGroupBox* group;
        Bar level, threshold, smooth;
    };
    Side makeSide(const QString& name, const QString& caption, QRect at);
    Bar makeBar(QGroupBox* group, const QString& name, const QString& caption, int top, int max);
    void refreshTexts();
    void lawChosen(bool muLaw);
    QStringList values() const;
    void restore(const QStringList& values);
    void ButtonOkClick();

    CompandDirection direction_;
    std::array<Side, 2> sides_{};
    QRadioButton* RadioButtonULaw;
    QRadioButton* RadioButtonALaw;
    QRadioButton* RdoBtnBothChannel;
};

class TDlgCompress : public TDlgCompand {
    Q_OBJECT
public:
    explicit TDlgCompress(QWidget* parent = nullptr) : TDlgCompand(CompandDirection::Compress, parent) {}
};

class TDlgExpansion : public TDlgCompand {
    Q_OBJECT
public:
    explicit TDlgExpansion(QWidget* parent = nullptr) : TDlgCompand(CompandDirection::Expand, parent) {}
};

} // namespace velmor::filters
