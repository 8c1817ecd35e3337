#pragma once
// The fade effects on the level dialog: a fade in rises linearly from a start level to full level, a fade out falls
// from full level to an end level, per channel, in percent (0 to 100) or decibels (-96 to 0).

#include "FadeKernel.h"
#include "TDlgLevel.h"

namespace velmor::filters {

class TDlgFade : public TDlgLevel {
    Q_OBJECT
public:
    TDlgFade(FadeDirection direction, QWidget* parent = nullptr);

protected:
    int32_t applyLevels(const std::array<long double, 2>& percents) override;

private:
    FadeDirection direction_;
};

class TDlgFadeIn : public TDlgFade {
    Q_OBJECT
public:
    explicit TDlgFadeIn(QWidget* parent = nullptr) : TDlgFade(FadeDirection::In, parent) {}
};

class TDlgFadeOut : public TDlgFade {
    Q_OBJECT
public:
    explicit TDlgFadeOut(QWidget* parent = nullptr) : TDlgFade(FadeDirection::Out, parent) {}
};

} // namespace velmor::filters
