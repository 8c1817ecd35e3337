// Runs the conversion library through the real program under a display and saves a screenshot of its dialog on a
// stereo and on a mono document, and of a refused value's box, to check by eye that the Chinese texts fit. Run by
// scripts/screenshot-convert under Xvfb, not by ctest.
#include "EffectTestHost.h"
#include "ScreenshotCaption.h"
#include "ScreenshotMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

using namespace velmor;
using namespace velmor::test;

void shoot(const QString& file, QWidget* window, const std::function<void()>& then) {
    QTimer::singleShot(700, [file, window, then] {
        withCaption(QApplication::primaryScreen()->grabWindow(0), window).save(file);
        std::printf("%s\n", qPrintable(file));
        then();
    });
}

} // namespace

int velmor::test::takeScreenshots(const QString& out) {
    EffectTestHost host("Tessaly.so");
    for (const int channels : {2, 1}) {
        host.open(noiseBytes(size_t(8000) * channels * 2, 1), MakeWaveFormat(44100, channels, 16), true);
        const QString file = out + (channels == 2 ? "/convert-stereo-to-mono-8bit.png" : "/convert-mono.png");
        host.whenModal([file, channels](QWidget* d) {
            if (channels == 2) {
                d->findChild<QAbstractButton*>("RdoBtnMono")->click();
                d->findChild<QAbstractButton*>("RdoBtn8Bit")->click();
            }
            shoot(file, d, [d] { d->close(); });
        });
        host.run(1);
        host.close();
    }
    host.open(noiseBytes(8000, 1), MakeWaveFormat(44100, 2, 16), true);
    host.whenModal([&host, out](QWidget* d) {
        d->findChild<QLineEdit*>("EditFrequency")->setText("1000");
        host.whenModal([out](QWidget* box) { shoot(out + "/convert-bad-rate.png", box, [box] { box->close(); }); });
        d->findChild<QAbstractButton*>("BtnOK")->click();
    });
    host.run(1);
    return 0;
}
