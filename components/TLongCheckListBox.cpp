/*
 * Shows a frameless tool-tip label over a list row whose text the viewport cuts off. Mouse moves
 * in the viewport run hintAt, which does work only when the hovered row changes. It measures the
 * text wrapped at the hint width and shows the label over the item's text when that text would not
 * fit beside the check box. Leaving the list hides the label and forgets the row.
 */
#include "TLongCheckListBox.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>

namespace velmor {

namespace {
constexpr int kMaxHintWidth = 400;
}

TLongCheckListBox::TLongCheckListBox(QWidget* parent) : QListWidget(parent), hint_(new QLabel(this)) {
    // Like a list box: long texts are cut (elided) at the right edge rather than scrolled to; the hint shows them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    // Tracking is set on the viewport as well, so moves arrive without a button held.
    viewport()->setMouseTracking(true);
    hint_->setObjectName(QStringLiteral("HintWindow"));
    // A tool-tip window, positioned in global coordinates; being transparent to the mouse, it does
    // not take the pointer from the list under it.
    hint_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint_->setTextFormat(Qt::PlainText);
    hint_->setWordWrap(true);
    hint_->setAutoFillBackground(true);
    hint_->setContentsMargins(3, 1, 3, 1);
    hint_->hide();
}

int TLongCheckListBox::CheckWidth() { return QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth); }
int TLongCheckListBox::CheckHeight() { return QApplication::style()->pixelMetric(QStyle::PM_IndicatorHeight); }

QListWidgetItem* TLongCheckListBox::addCheckItem(const QString& text, bool checked) {
    auto* item = new QListWidgetItem(text, this);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

void TLongCheckListBox::mouseMoveEvent(QMouseEvent* event) {
    QListWidget::mouseMoveEvent(event);
    hintAt(event->position().toPoint());
}

void TLongCheckListBox::leaveEvent(QEvent* event) {
    QListWidget::leaveEvent(event);
    hideHint();
    // Forgotten so that coming back onto the same row shows its hint again.
    lastHinted_ = -1;
}

void TLongCheckListBox::hideHint() { hint_->hide(); }

void TLongCheckListBox::hintAt(const QPoint& pos) {
    // Without focus in that mode, the hint is left as it is and the row is not recorded.
    if (onlyWhenFocused_ && !hasFocus()) return;
    if (!enableHint_) {
        hideHint();
        return;
    }
    const QModelIndex index = indexAt(pos);
    const int row = index.isValid() ? index.row() : -1;
    // Same row as last time: nothing to redo, even when no hint was shown for it.
    if (row == lastHinted_) return;
    lastHinted_ = row;
    hideHint();
    if (row < 0) return;

    hint_->setFont(font());
    hint_->setPalette(QToolTip::palette());
    const QString text = item(row)->text();
    // The item as far as it is shown: its text is cut at the list's right edge.
    QRect r = visualItemRect(item(row));
    r.setRight(qMin(r.right(), viewport()->rect().right()));
    const QRect textRect =
        hint_->fontMetrics().boundingRect(QRect(0, 0, kMaxHintWidth, 0x10000), Qt::TextWordWrap, text);
    const QMargins m = hint_->contentsMargins();
    const QRect t(0, 0, textRect.width() + m.left() + m.right(), textRect.height() + m.top() + m.bottom());
    // Fits beside the check box, so no hint. Example: a visible row 200 wide with a 13-wide check
    // leaves 187, so a hint 150 wide is not shown.
    if (t.width() < r.width() - CheckWidth()) return;

    // Placed just right of the check box and a quarter check height higher, so it covers the
    // item's own text.
    const QPoint topLeft(r.left() + CheckWidth() + 1, r.top() - CheckHeight() / 4);
    hint_->setText(text);
    hint_->setGeometry(QRect(viewport()->mapToGlobal(topLeft), QSize(t.width(), t.height())));
    hint_->show();
}

} // namespace velmor
