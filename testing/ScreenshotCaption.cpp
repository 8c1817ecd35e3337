/*
 * Paints a 24-pixel blue strip with the window's title in white just above the window's geometry
 * on a full-screen grab, then saves the result.
 */
#include "ScreenshotCaption.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <cstdio>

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

bool saveScreenWithCaption(const QWidget* window, const QString& file) {
    // grabWindow(0) grabs the whole screen, not just the window.
    if (!withCaption(QGuiApplication::primaryScreen()->grabWindow(0), window).save(file)) return false;
    std::printf("%s\n", qPrintable(file));
    return true;
}

} // namespace velmor::test
