#pragma once
// Smooth and Hard: a first-order filter run over the selection a chosen number of times (passes), each pass from a
// state of 0. The progress text counts the passes down ("平滑效果...10" to "平滑效果...1"); a stop ends the run in the
// pass it happens in. A pass count that is not a whole number of at least 1 refuses OK with "重复次数为无效数值";
// counts above the box's maximum are taken as typed.

#include "TDialogPublicFilter.h"

namespace velmor {
class TTrackBarSpinEdit;
}

namespace velmor::filters {

class TDlgPassFilter : public TDialogPublicFilter {
    Q_OBJECT
public:
    enum class Kind { Smooth, Hard };
    TDlgPassFilter(Kind kind, QWidget* parent = nullptr);

protected:
    void ApplyDefaults() override;
    void StoreDefaults() override;

private:
    void BtnOKClick();

    Kind kind_;
    TTrackBarSpinEdit* EditRepeatTimes;
};

class TDlgSmooth : public TDlgPassFilter {
    Q_OBJECT
public:
    explicit TDlgSmooth(QWidget* parent = nullptr) : TDlgPassFilter(Kind::Smooth, parent) {}
};

class TDlgHard : public TDlgPassFilter {
    Q_OBJECT
public:
    explicit TDlgHard(QWidget* parent = nullptr) : TDlgPassFilter(Kind::Hard, parent) {}
};

} // namespace velmor::filters
