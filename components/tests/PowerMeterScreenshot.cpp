// Shows the level meter with falling bars and marks, then its menu, on the screen and saves screenshots of both, to
// check by eye the strip, the ruler figures and the Chinese menu texts. Run by scripts/screenshot-meter under Xvfb,
// not by ctest.
#include "ScreenshotMain.h"
#include "TPowerMeter.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <cstdio>

int velmor::test::takeScreenshots(const QString& out) {
    QWidget window;
    window.setGeometry(40, 40, 300, 360);
    window.setStyleSheet("background: #d4d0c8");
    int32_t range = 60;
    bool keepPeak = true, keepValley = true, dynamic = false, instant = true;
    velmor::TPowerMeter meter(&window);
    meter.setObjectName("PowerMeterPlay");
    meter.SetMaxValue(32768);
    meter.BindOptions(range, keepPeak, keepValley, dynamic, instant);
    meter.setGeometry(10, 10, 90, 340);
    window.show();
    // A loud moment, then the left bar falls while the right one holds a steady level.
    for (int i = 0; i < 40; ++i) {
        meter.SetLevels(i < 3 ? -4 : -40, -12 - 3 * std::sin(i / 4.0));
        meter.DrawLevels();
    }
    QTimer::singleShot(500, [&] {
        const QString bars = out + "/meter.png";
        meter.grab().save(bars);
        std::printf("%s\n", qPrintable(bars));
        meter.PopupMenu()->popup(meter.mapToGlobal(QPoint(40, 60)));
        QTimer::singleShot(800, [&] {
            const QString menu = out + "/meter-menu.png";
            QApplication::primaryScreen()->grabWindow(0).copy(0, 0, 400, 420).save(menu);
            std::printf("%s\n", qPrintable(menu));
            QCoreApplication::quit();
        });
    });
    return QApplication::exec();
}
