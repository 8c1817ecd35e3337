/*
 * Paints a panel from the outside in: the outer bevel, a border band in the panel's colour, the
 * inner bevel, a fill of what remains only when EraseBackground is set, and then the inside
 * through paintInside. insideRect repeats the same shrinking, so a child placed on it covers
 * exactly what paintEvent leaves unpainted. Each setter stores its value and schedules a repaint.
 */
#include "TPaintPanel.h"

#include <QPainter>
#include <QPalette>
#include <qdrawutil.h>

namespace velmor {

TPaintPanel::TPaintPanel(QWidget* parent) : QWidget(parent) {
    // Starts opaque to match eraseBackground_ being false; setEraseBackground keeps the attribute
    // the inverse of the flag.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void TPaintPanel::setEraseBackground(bool erase) {
    eraseBackground_ = erase;
    // Opaque: Qt does not clear the area before paintEvent, as a window answering "erased" would.
    setAttribute(Qt::WA_OpaquePaintEvent, !erase);
    update();
}

void TPaintPanel::setBevelOuter(Bevel b) {
    bevelOuter_ = b;
    update();
}
void TPaintPanel::setBevelInner(Bevel b) {
    bevelInner_ = b;
    update();
}
void TPaintPanel::setBevelWidth(int w) {
    // Negative widths are stored as 0, so no shrink can grow the rectangle.
    bevelWidth_ = qMax(0, w);
    update();
}
void TPaintPanel::setBorderWidth(int w) {
    borderWidth_ = qMax(0, w);
    update();
}

QColor TPaintPanel::color() const { return palette().color(QPalette::Window); }

void TPaintPanel::setColor(const QColor& c) {
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
    update();
}

// Must shrink in the same order and by the same amounts as paintEvent: a 100x50 panel with a
// width-1 outer bevel, a 2 px border and no inner bevel gives (3,3) 94x44.
QRect TPaintPanel::insideRect() const {
    QRect r = rect();
    auto shrink = [&r](int by) { r.adjust(by, by, -by, -by); };
    if (bevelOuter_ != Bevel::None) shrink(bevelWidth_);
    shrink(borderWidth_);
    if (bevelInner_ != Bevel::None) shrink(bevelWidth_);
    return r;
}

void TPaintPanel::drawBevel(QPainter& painter, QRect& rect, Bevel bevel) const {
    // Shrinks rect only when it drew, which matches insideRect, where a bevel width of 0 shrinks
    // by nothing.
    if (bevel == Bevel::None || bevelWidth_ <= 0) return;
    qDrawShadePanel(&painter, rect, palette(), bevel == Bevel::Lowered, bevelWidth_, nullptr);
    rect.adjust(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_);
}

void TPaintPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect r = rect();
    drawBevel(painter, r, bevelOuter_);
    if (borderWidth_ > 0) {
        const QBrush fill(color());
        for (const QRect& band : {QRect(r.left(), r.top(), r.width(), borderWidth_),
                                  QRect(r.left(), r.bottom() - borderWidth_ + 1, r.width(), borderWidth_),
                                  QRect(r.left(), r.top(), borderWidth_, r.height()),
                                  QRect(r.right() - borderWidth_ + 1, r.top(), borderWidth_, r.height())})
            painter.fillRect(band, fill);
        r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    }
    drawBevel(painter, r, bevelInner_);
    // Otherwise the inside keeps whatever paintInside draws over it, as Qt does not clear it
    // first.
    if (eraseBackground_) painter.fillRect(r, color());
    paintInside(painter, r);
}

void TPaintPanel::paintInside(QPainter& painter, const QRect& inside) {
    if (onPaint_) onPaint_(painter, inside);
}

} // namespace velmor
