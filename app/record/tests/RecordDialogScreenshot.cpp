// Shows the recording dialog over the fake wave device and the fake mixer card in its simple and its full layout,
// and its tray menu, and saves a screenshot of each, to check by eye. Run by scripts/screenshot-record under Xvfb,
// not by ctest.
#include "RecordStage.h"
#include "ScreenshotCaption.h"
#include "ScreenshotMain.h"
#include "TDlgRecord.h"
#include "TJvScrollMax.h"
#include "TRecordTrayIcon.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <cstdio>

using namespace velmor;

namespace {

bool shoot(QWidget& window, const QString& file) {
    QTest::qWait(400);
    return velmor::test::saveScreenWithCaption(&window, file);
}

} // namespace

int velmor::test::takeScreenshots(const QString& out) {
    velmor::test::RecordStage stage("record-screenshot");
    auto& [folder, options, prompts, card, mixer, backend] = stage;

    TDlgRecord dialog(options, prompts, nullptr, backend);
    dialog.move(20, 30);
    dialog.resize(dialog.width(), 730);
    dialog.show();
    bool ok = shoot(dialog, out + "/record-simple.png");

    // Recording, with the status texts filled in: the meter's column stays where it was.
    dialog.ButtonReadyClick();
    dialog.ButtonStartClick();
    dialog.TimerRecordingTimer();
    ok = shoot(dialog, out + "/record-recording.png") && ok;
    dialog.ButtonStopClick();
    QElapsedTimer waited;
    waited.start();
    while (dialog.state() != TDlgRecord::State::Idle && waited.elapsed() < 30000) QTest::qWait(10);

    dialog.ButtonUIAdvancedClick();
    dialog.BandAutoControl->setExpanded(true);
    dialog.BandMethod->setExpanded(false);
    dialog.ButtonReadyClick();
    ok = shoot(dialog, out + "/record-advanced-ready.png") && ok;

    dialog.BandControl->setExpanded(false);
    dialog.BandSettings->setExpanded(false);
    dialog.BandMethod->setExpanded(true);
    ok = shoot(dialog, out + "/record-advanced-method-auto.png") && ok;
    dialog.BandControl->setExpanded(true);
    dialog.BandSettings->setExpanded(true);

    QMenu* menu = dialog.TrayIcon().menu();
    menu->popup(QPoint(dialog.x() + 380, dialog.y() + 120));
    ok = shoot(dialog, out + "/record-tray-menu.png") && ok;
    menu->hide();
    dialog.ButtonStopClick();
    QTest::qWait(300);
    dialog.hide();
    std::printf("%s\n", qPrintable(out));
    return ok ? 0 : 1;
}
