// Shows the playback volume control and the recording source control over the fake HDA card, with the Chinese
// captions their owners set, and saves a screenshot of each, to check by eye. Run by scripts/screenshot-mixer under
// Xvfb, not by ctest.
#include "FakeMixer.h"
#include "ScreenshotMain.h"
#include "TMixerControlPlayVolume.h"
#include "TMixerControlRecord.h"

#include <QListWidget>
#include <QTest>

#include <cstdio>

using namespace velmor;

int velmor::test::takeScreenshots(const QString& out) {
    mixertest::CardLayout layout = mixertest::HdaCard();
    mixertest::FakeMixerInstall install(layout.card);

    TMixerControlPlayVolume play;
    play.setCaptionCallMixer("系统混音器");
    play.setCaptionCollapse("全部折叠");
    play.setCaptionExpand("全部展开");
    play.setWindowTitle("TMixerControlPlayVolume");
    play.resize(320, 260);
    play.move(20, 20);
    play.show();
    play.Open();

    TMixerControlRecord record;
    record.setCaptionRecordPort("录音端口");
    record.setCaptionVolume("音量");
    record.setCaptionCallMixer("系统混音器");
    record.setWindowTitle("TMixerControlRecord");
    record.resize(320, 220);
    record.move(360, 20);
    record.show();
    record.Open();
    record.setRecordPort(2);

    QTest::qWait(300);
    bool ok = play.grab().save(out + "/mixer-play-volume.png");
    ok = record.grab().save(out + "/mixer-record.png") && ok;
    record.Close();
    play.Close();
    std::printf("%s\n", qPrintable(out));
    return ok ? 0 : 1;
}
