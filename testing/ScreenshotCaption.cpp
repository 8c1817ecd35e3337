#include "ScreenshotCaption.h"

#include <QPainter>
#include <QWidget>

namespace velmor::test {

QPixmap withCaption(QPixmap screen, const QWidget* window) {
    QPainter p(&screen);
    const QRect frame = window->geometry();
    const QRect bar(frame.left(), frame.top() - 24, frame.width(), 24);
    p.fillRect(bar, QColor(60, 90, 150));
    p.setPen(Qt::white);
    p.drawText(bar.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, window->windowTitle());
    return screen;
}

} // namespace velmor::test
