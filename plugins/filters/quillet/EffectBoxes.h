#pragma once
// Small makers for the controls the delay, mixer, panning and compander dialogs repeat: a spin edit set up as the
// form gives it, a label with its buddy, and the number a spin edit holds as a user typed it.
//
// Rules: boxNumber answers nothing when the text last typed or set could not be read (the box then shows 0), so an
// OK handler refuses what the user sees as garbage rather than running with 0.

#include "TTrackBarSpinEdit.h"

#include <QRect>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace velmor::filters {

struct SpinSetup {
    TValueType type = vtFloat;
    long double min = 0, max = 100, increment = 1;
    int digits = 0;
    long double position = 0; // also the default position
};

TTrackBarSpinEdit* makeSpinEdit(QWidget* parent, const QString& name, const SpinSetup& setup, const QRect& at);
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, QPoint at, QWidget* buddy = nullptr);
std::optional<long double> boxNumber(TTrackBarSpinEdit* box);
// "1" or "0" for a check box's state, and back: only "1" checks.
inline QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace velmor::filters
