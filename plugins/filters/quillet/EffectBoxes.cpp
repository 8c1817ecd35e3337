/*
 * Builds the dialogs' spin edits and labels from plain values, and reads a box's number back from
 * its text through parseDecimal.
 */
#include "EffectBoxes.h"

#include "NumberText.h"

#include <QLabel>

namespace velmor::filters {

TTrackBarSpinEdit* makeSpinEdit(QWidget* parent, const QString& name, const SpinSetup& setup, const QRect& at) {
    auto* box = new TTrackBarSpinEdit(parent);
    box->setObjectName(name);
    box->setValueType(setup.type);
    box->setMin(setup.min);
    box->setMax(setup.max);
    box->setIncrement(setup.increment);
    box->setPrecision(18);
    box->setDigits(setup.digits);
    // Both the default and the current position come from setup.position, so the box starts where
    // its reset would put it.
    box->setDefaultPosition(setup.position);
    box->setPosition(setup.position);
    box->setGeometry(at);
    return box;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, QPoint at, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty()) label->setObjectName(name);
    label->move(at);
    label->adjustSize();
    if (buddy) label->setBuddy(buddy);
    return label;
}

std::optional<long double> boxNumber(TTrackBarSpinEdit* box) {
    // Checked before parsing, since the box would otherwise be read as 0 where the user sees the
    // invalid text.
    if (box->lastTextInvalid()) return std::nullopt;
    return parseDecimal(box->Text().toStdString());
}

} // namespace velmor::filters
