// Shows the recording dialog with its voice-activation, schedule and cue-list bands and the CD group (a scripted
// disc) and saves screenshots, to check by eye that the Chinese texts fit. Run by scripts/screenshot-record-extras
// under Xvfb, not by ctest.
#include "CdPlayer.h"
#include "FakeMixer.h"
#include "LockedFakeWaveBackend.h"
#include "ScreenshotCaption.h"
#include "ScriptedPrompts.h"
#include "TDlgRecord.h"
#include "TJvScrollMax.h"
#include "TOptions.h"
#include "TRecordExtras.h"
#include "TestFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QScreen>
#include <QTest>

#include <cstdio>

using namespace velmor;

namespace {

struct DemoCd : CdPlayer {
    bool Present() override { return true; }
    int Open(QString&) override { return 0; }
    void Close() override {}
    platform::PlCdMode Mode() override { return platform::PlCdMode::Stopped; }
    std::vector<platform::PlCdTrack> Tracks() override { return {{0, 75 * 200}, {75 * 200, 75 * 185}}; }
    bool Position(int& track, int& frame) override {
        track = 1;
        frame = 0;
        return true;
    }
    int Play(int) override { return 0; }
    int Pause() override { return 0; }
    int Stop() override { return 0; }
    int Eject() override { return 0; }
    int CloseTray() override { return 0; }
};

bool shoot(QWidget& window, const QString& file) {
    QTest::qWait(400);
    return velmor::test::withCaption(QGuiApplication::primaryScreen()->grabWindow(0), &window).save(file);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    velmor::test::TestFolder folder("record-extras-screenshot");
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
    TRecordExtras extras(options, prompts, std::make_unique<DemoCd>());
    dialog.setExtension(&extras);
    dialog.move(20, 10);
    dialog.resize(dialog.width() + 120, 780);
    dialog.show();
    dialog.ButtonUIAdvancedClick();
    extras.CheckBoxEnableAudioDetect->click();
    for (TJvScrollMaxBand* band :
         {dialog.BandSettings, dialog.BandMethod, dialog.BandAutoControl, dialog.BandSchedule, dialog.BandCueList})
        band->setExpanded(false);
    dialog.BandVoice->setExpanded(true);
    bool ok = shoot(dialog, out + "/record-voice-and-cd.png");
    dialog.BandVoice->setExpanded(false);
    dialog.BandSchedule->setExpanded(true);
    dialog.BandCueList->setExpanded(true);
    ok = shoot(dialog, out + "/record-schedule-and-cues.png") && ok;
    std::printf("%s\n", qPrintable(out));
    return ok ? 0 : 1;
}
