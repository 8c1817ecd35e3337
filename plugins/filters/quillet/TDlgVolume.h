#pragma once
// The volume effect: each channel's samples times a gain given in percent (0 silences, 100 keeps, no upper limit)
// or in decibels, limited to the sample range.

#include "TDlgLevel.h"

namespace velmor::filters {

class TDlgVolume : public TDlgLevel {
    Q_OBJECT
public:
    explicit TDlgVolume(QWidget* parent = nullptr);

protected:
    int32_t applyLevels(const std::array<long double, 2>& percents) override;
};

} // namespace velmor::filters
