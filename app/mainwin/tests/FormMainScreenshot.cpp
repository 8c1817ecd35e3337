// Shoots the main window under a display: empty, with a stereo WAV open and a selection, after an effect from
// the plug-in menu ran on it, and after a selection dragged with the mouse in a zoomed view with the side pane
// collapsed. Run by scripts/screenshot-mainwin under Xvfb, not by ctest. Prints the names of the
// plug-in menu items so a reader sees what the menu offered.
#include "FormMainFixture.h"
#include "ScreenshotMain.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>

#include <cstdio>

using namespace velmor;
using namespace velmor::test;

namespace {

void shoot(QWidget& window, const QString& file) {
    settle(5);
    saveGrab(window, file);
}

} // namespace

int velmor::test::takeScreenshots(const QString& out) {
    FormMainFixture f;
    TFormMain& window = *f.window;
    window.resize(1260, 760);
    window.show();
    shoot(window, out + "/mainwin-empty.png");
    f.open(f.wave("tone.wav", {.rate = 22050, .channels = 2, .bits = 16, .frames = 22050 * 3, .signal = "sine"}));
    window.Manager().ChangeView([](WaveObjectView& v) { return v.SetSelection(22050 * 4, 22050 * 8); });
    window.RefreshAll();
    shoot(window, out + "/mainwin-open.png");
    for (QAction* item : window.findChildren<QAction*>())
        if (item->objectName().startsWith("PlugInMenuItem"))
            std::printf("%s %s%s\n", qPrintable(item->objectName()), qPrintable(item->text()),
                        item->isEnabled() ? "" : " (disabled)");
    if (QAction* swap = f.effect(QStringLiteral("左右交换")))
        swap->trigger();
    else
        std::fprintf(stderr, "no channel swap item\n");
    shoot(window, out + "/mainwin-effect.png");
    // Zoomed in, the pane collapsed, a selection dragged on the wave; the time fields in minutes and seconds.
    window.findChild<QPushButton*>("ButtonMaxWaveShape")->click();
    window.Manager().ChangeView([](WaveObjectView& v) { return v.SetSelection(22050 * 2, 22050 * 2); });
    window.Command("MItemViewScale6")->trigger();
    window.SetViewFormat(3);
    settle(5);
    auto* box = window.findChild<QWidget*>("PaintBoxWaveShape");
    auto send = [box](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(x, 40), box->mapToGlobal(QPointF(x, 40)), Qt::LeftButton, buttons, {});
        QCoreApplication::sendEvent(box, &e);
    };
    send(QEvent::MouseButtonPress, box->width() / 5, Qt::LeftButton);
    send(QEvent::MouseMove, box->width() / 2, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, box->width() * 3 / 5, Qt::NoButton);
    shoot(window, out + "/mainwin-selection.png");
    return 0;
}
