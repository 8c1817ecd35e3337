// Shows the recording dialog over the fake wave device and the fake mixer card in its simple and its full layout,
// and its tray menu, and saves a screenshot of each, to check by eye. Run by scripts/screenshot-record under Xvfb,
// not by ctest.
#include "FakeMixer.h"
#include "LockedFakeWaveBackend.h"
#include "ScreenshotCaption.h"
#include "ScriptedPrompts.h"
#include "TDlgRecord.h"
#include "TJvScrollMax.h"
#include "TOptions.h"
#include "TRecordTrayIcon.h"
#include "TestFolder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <cstdio>

using namespace velmor;

namespace {

bool shoot(QWidget& window, const QString& file) {
    QTest::qWait(400);
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    return velmor::test::withCaption(screen, &window).save(file);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    velmor::test::TestFolder folder("record-screenshot");
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(folder.str("cache")));
    TOptionsEnvironment e;
    e.IniFileName = QString::fromStdString(folder.str("velmor.ini"));
    e.PersonalFolder = QString::fromStdString(folder.str());
    e.PhysicalMemory = [] { return uint64_t(1) << 32; };
    e.SystemTempPath = [&] { return QString::fromStdString(folder.str()); };
    TOptions options(e);
    options.Load();
    ScriptedPrompts prompts;
    mixertest::CardLayout card = mixertest::HdaCard();
    mixertest::FakeMixerInstall mixer(card.card);
    platform::wave::LockedFakeWaveBackend backend(1);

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
