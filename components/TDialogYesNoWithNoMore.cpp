/*
 * Builds a fixed-size yes/no dialog with a "don't ask again" box beside the buttons and runs it
 * modally. Yes, No and the close button end it with the result codes 6, 7 and 2. Execute resets
 * the box, shows the question and reports the box's state after the dialog closes.
 */
#include "TDialogYesNoWithNoMore.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmor {

namespace {
const QSize kClientSize(359, 73);
}

TDialogYesNoWithNoMore::TDialogYesNoWithNoMore(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      LabelText(new QLabel(this)), ButtonYes(new QPushButton(QStringLiteral("是(&Y)"), this)),
      ButtonNo(new QPushButton(QStringLiteral("否(&N)"), this)),
      CheckBoxNoMore(new QCheckBox(QStringLiteral("以后不再提示这个问题(&G)"), this)) {
    setObjectName(QStringLiteral("DialogYesNoWithNoMore"));
    LabelText->setObjectName(QStringLiteral("LabelText"));
    ButtonYes->setObjectName(QStringLiteral("ButtonYes"));
    ButtonNo->setObjectName(QStringLiteral("ButtonNo"));
    CheckBoxNoMore->setObjectName(QStringLiteral("CheckBoxNoMore"));

    LabelText->setAlignment(Qt::AlignCenter);
    LabelText->setWordWrap(true);
    LabelText->setTextFormat(Qt::PlainText);
    // At least two lines high, so a short question keeps the designed look.
    LabelText->setMinimumHeight(2 * LabelText->fontMetrics().lineSpacing());
    ButtonYes->setDefault(true);
    ButtonYes->setAutoDefault(true);
    // Only Yes takes Enter; No never becomes the default when it has focus.
    ButtonNo->setAutoDefault(false);
    connect(ButtonYes, &QPushButton::clicked, this, [this] { done(Yes); });
    connect(ButtonNo, &QPushButton::clicked, this, [this] { done(No); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBoxNoMore);
    buttons->addStretch();
    buttons->addWidget(ButtonYes);
    buttons->addWidget(ButtonNo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelText, 1);
    layout->addLayout(buttons);
    // Fixed like a dialog border, at least the designed client size; longer texts and larger fonts grow it.
    const QMargins m = layout->contentsMargins();
    // The client width 359 less the layout's left and right margins, so the dialog comes out at
    // least 359 wide.
    LabelText->setMinimumWidth(kClientSize.width() - m.left() - m.right());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TDialogYesNoWithNoMore::reject() { done(Cancel); }

void TDialogYesNoWithNoMore::keyPressEvent(QKeyEvent* event) {
    // Escape answers No (7) rather than the Cancel that QDialog's default rejection would give.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ButtonNo->click(); // the cancel button
        return;
    }
    QDialog::keyPressEvent(event);
}

int TDialogYesNoWithNoMore::Execute(const QString& text, const QString& caption, bool& noMore) {
    setWindowTitle(caption);
    LabelText->setText(text);
    // Cleared on each call, so a reused dialog does not carry the last answer's box.
    CheckBoxNoMore->setChecked(false);
    ButtonYes->setFocus();
    const int result = exec();
    noMore = CheckBoxNoMore->isChecked();
    return result;
}

} // namespace velmor
