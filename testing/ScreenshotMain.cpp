/*
 * Holds the main shared by the screenshot programs, plus two helpers they call between building
 * windows and saving pictures.
 */
#include "ScreenshotMain.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace velmor::test {

void settle(int turns) {
    for (int i = 0; i < turns; ++i) {
        // Pending events are handled first for up to 50 ms; a nested loop then runs for 60 ms so
        // that timers and deferred paints can fire.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QEventLoop loop;
        QTimer::singleShot(60, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

bool saveGrab(QWidget& window, const QString& file) {
    if (!window.grab().save(file)) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

} // namespace velmor::test

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    return velmor::test::takeScreenshots(out);
}
