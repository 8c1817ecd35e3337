// Shows the recording dialog with its voice-activation, schedule and cue-list bands and the CD group (a scripted
// disc) and saves screenshots, to check by eye that the Chinese texts fit. Run by scripts/screenshot-record-extras
// under Xvfb, not by ctest.
#include "CdPlayer.h"
#include "RecordStage.h"
#include "ScreenshotCaption.h"
#include "ScreenshotMain.h"
#include "TDlgRecord.h"
#include "TJvScrollMax.h"
#include "TRecordExtras.h"

#include <QCheckBox>
#include <QTest>

#include <cstdio>

using namespace velmor;

namespace {

// Reports a disc that is always present and stopped, with two tracks and track 1 at frame 0; every
// command returns 0, so the CD group can be drawn with no drive attached.
struct DemoCd : CdPlayer {
    bool Present() override { return true; }
    int Open(QString&) override { return 0; }
    void Close() override {}
    platform::CdMode Mode() override { return platform::CdMode::Stopped; }
    std::vector<platform::CdTrack> Tracks() override { return {{0, 75 * 200}, {75 * 200, 75 * 185}}; }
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

// Waits 400 ms for layout and painting to settle, then saves the window with its caption; the
// result is false when saving fails.
bool shoot(QWidget& window, const QString& file) {
    QTest::qWait(400);
    return velmor::test::saveScreenWithCaption(&window, file);
}

} // namespace

int velmor::test::takeScreenshots(const QString& out) {
    velmor::test::RecordStage stage("record-extras-screenshot");
    auto& [folder, options, prompts, card, mixer, backend] = stage;

    TDlgRecord dialog(options, prompts, nullptr, backend);
    TRecordExtras extras(options, prompts, std::make_unique<DemoCd>());
    dialog.setExtension(&extras);
    dialog.move(20, 10);
    // Widens the dialog by 120 pixels and sets a height of 780 pixels before showing, so both
    // shots use the same size.
    dialog.resize(dialog.width() + 120, 780);
    dialog.show();
    dialog.ButtonUIAdvancedClick();
    extras.CheckBoxEnableAudioDetect->click();
    // Every other band is collapsed so that only the voice band is open in the first shot.
    for (TJvScrollMaxBand* band :
         {dialog.BandSettings, dialog.BandMethod, dialog.BandAutoControl, dialog.BandSchedule, dialog.BandCueList})
        band->setExpanded(false);
    dialog.BandVoice->setExpanded(true);
    bool ok = shoot(dialog, out + "/record-voice-and-cd.png");
    dialog.BandVoice->setExpanded(false);
    dialog.BandSchedule->setExpanded(true);
    dialog.BandCueList->setExpanded(true);
    // ok stands right of &&, so the second shot is taken even when the first failed; the result
    // stays true only if both files were saved.
    ok = shoot(dialog, out + "/record-schedule-and-cues.png") && ok;
    // Prints the output folder on standard output.
    std::printf("%s\n", qPrintable(out));
    // Exit code 0 means both files were saved, 1 means at least one was not.
    return ok ? 0 : 1;
}
