// Shows the recording dialog as the program makes it (its extension's bands on a machine without a CD drive) over the
// fake wave device and a fake mixer card with PulseAudio's long port names, in its simple and its full layout, and its
// tray menu, and saves a screenshot of each, to check by eye. Run by scripts/screenshot-record under Xvfb at each DPI,
// not by ctest.
#include "NoCdDrive.h"
#include "PulsePortsCard.h"
#include "RecordStage.h"
#include "ScreenshotCaption.h"
#include "ScreenshotMain.h"
#include "TDlgRecord.h"
#include "TJvScrollMax.h"
#include "TRecordExtras.h"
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
    const mixertest::CardLayout pulse = recorddialogtest::pulsePortsCard();
    const mixertest::FakeMixerInstall pulseMixer(pulse.card);

    TRecordExtras extras(options, prompts, std::make_unique<recorddialogtest::NoCdDrive>());
    TDlgRecord dialog(options, prompts, nullptr, backend);
    dialog.setExtension(&extras);
    dialog.SetFreeSpaceProbe([](const std::string&) { return std::optional<uint64_t>(uint64_t(1) << 50); });
    dialog.move(0, 24); // below the caption drawn in
    dialog.show();
    bool ok = shoot(dialog, out + "/record-simple.png");

    // Recording, with the status texts filled in: a long folder wraps beside the meter.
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
    menu->popup(dialog.geometry().center());
    ok = shoot(dialog, out + "/record-tray-menu.png") && ok;
    menu->hide();
    dialog.ButtonStopClick();
    QTest::qWait(300);
    dialog.hide();
    std::printf("%s\n", qPrintable(out));
    return ok ? 0 : 1;
}
