/*
 * Draws two bevelled halves with arrows and turns a left press into a stepped signal. The half
 * pressed is stored in pressed_ and drawn sunken. A press emits at once and starts the timer at
 * 400 ms. The first timeout switches it to 50 ms repeats, and a release stops it.
 */
#include "UpDownButtons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace velmor {

UpDownButtons::UpDownButtons(QWidget* parent) : QWidget(parent) {
    connect(&repeat_, &QTimer::timeout, this, [this] {
        // The interval is shortened inside the handler, and the next press resets it to 400
        // through start(400).
        repeat_.setInterval(50);
        // The guard skips a timeout that is still queued after the release.
        if (pressed_ != 0) emit stepped(pressed_);
    });
}

void UpDownButtons::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int half = height() / 2;
    const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        const int direction = i == 0 ? 1 : -1;
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = halves[i];
        button.state |= pressed_ == direction ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = halves[i].adjusted(2, 1, -2, -1);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, &painter,
                               this);
    }
}

void UpDownButtons::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The upper half, y < height/2, steps up (+1), and the rest steps down (-1).
    pressed_ = event->position().y() < height() / 2 ? 1 : -1;
    update();
    emit stepped(pressed_);
    repeat_.start(400);
}

void UpDownButtons::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = 0;
    repeat_.stop();
    update();
}

} // namespace velmor
