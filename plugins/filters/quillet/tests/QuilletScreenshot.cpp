// Runs the effects of the real library through the real program under a display, and saves a screenshot of every
// dialog and box they show, to check by eye that the Chinese texts fit. Run by scripts/screenshot-effects under
// Xvfb, not by ctest.
#include "PlugInMenuHost.h"
#include "ScreenshotCaption.h"
#include "ScreenshotMain.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

using namespace velmor;
using namespace velmor::test;

struct Shot {
    int ordinal;
    int channels;
    const char* file;
};

// The effects and the document each shows its window on.
const Shot kShots[] = {
    {1, 2, "volume.png"},
    {2, 2, "fade-in.png"},
    {3, 2, "fade-out.png"},
    {4, 2, "smooth.png"},
    {5, 2, "hard.png"},
    {22, 1, "emphasis-on-mono.png"},
    {11, 1, "stereo-tool-on-mono.png"},
    {10, 2, "invert.png"},
    {17, 1, "reverse-on-mono.png"},
    {19, 2, "dc-bias.png"},
    {6, 1, "statistics-mono.png"},
    {6, 2, "statistics-stereo.png"},
    {7, 2, "3d-expand.png"},
    {7, 1, "3d-expand-on-mono.png"},
    {9, 1, "echo.png"},
    {14, 2, "stereo-left-plus-right.png"},
    {15, 2, "stereo-left-minus-right.png"},
    {16, 2, "stereo-right-minus-left.png"},
    {18, 2, "panning.png"},
    {20, 2, "compress.png"},
    {21, 1, "expansion-on-mono.png"},
};

// The next modal window, after a click on its button `click` (when named), into file, and closed.
void grabWhenShown(EffectTestHost& host, const QString& file, const QString& click = QString()) {
    host.whenModal([file, click](QWidget* window) {
        if (!click.isEmpty()) EffectTestHost::click(window, click);
        QTimer::singleShot(700, [file, window] {
            withCaption(QApplication::primaryScreen()->grabWindow(0), window).save(file);
            std::printf("%s\n", qPrintable(file));
            window->close();
        });
    });
}

} // namespace

int velmor::test::takeScreenshots(const QString& out) {
    // The effects' tool bars, one tab page per group, as the main window shows them.
    PlugInMenuHost ui("Quillet.so");
    QTabWidget& tabs = ui.tabs;
    EffectTestHost& host = ui.host;
    tabs.setGeometry(100, 100, 620, 80);
    tabs.show();
    for (int page = 0; page < tabs.count(); ++page) {
        tabs.setCurrentIndex(page);
        QEventLoop wait;
        QTimer::singleShot(300, &wait, &QEventLoop::quit);
        wait.exec();
        const QString file = out + QStringLiteral("/effect-buttons-%1.png").arg(page + 1);
        tabs.grab().save(file);
        std::printf("%s\n", qPrintable(file));
    }
    tabs.hide();
    for (const Shot& shot : kShots) {
        host.open(noiseBytes(size_t(8000) * shot.channels * 2, 1), MakeWaveFormat(8000, shot.channels, 16), true);
        grabWhenShown(host, out + "/" + shot.file);
        host.run(shot.ordinal);
        host.close();
    }
    // Silence on both of its pages, simple tone, and the silence remover with the report of a pre-scan, on loud
    // noise, a second of silence and loud noise again.
    struct Staged {
        int ordinal;
        uint32_t selection;
        bool preScan;
        const char* file;
    };
    const Staged staged[] = {{8, 4000, false, "silence-force.png"},
                             {8, 0, false, "silence-generate.png"},
                             {23, 0, false, "simple-tone.png"},
                             {24, 0, true, "silence-killer-report.png"}};
    for (const Staged& shot : staged) {
        std::vector<uint8_t> pcm = noiseBytes(32000, 2);
        pcm.insert(pcm.begin() + 16000, 32000, 0);
        host.open(pcm, MakeWaveFormat(8000, 2, 16), true);
        host.select(0, shot.selection);
        grabWhenShown(host, out + "/" + shot.file, shot.preScan ? QStringLiteral("ButtonPreScan") : QString());
        host.run(shot.ordinal);
        host.close();
    }
    return 0;
}
