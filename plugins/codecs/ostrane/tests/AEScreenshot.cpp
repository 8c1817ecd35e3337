// Renders Ostrane's extraction dialog with Chinese texts for an AVI made with gst-launch-1.0, at rest and while the
// preview shows its pictures (sound on a fakesink), and saves a screenshot of each, to check by eye. Run by
// scripts/screenshot-ostrane under Xvfb, not by ctest.
#include "CodecLanguage.h"
#include "GstTesting.h"
#include "QtPrompts.h"
#include "ScreenshotCaption.h"
#include "ScreenshotMain.h"
#include "TAE.h"
#include "TAEVideoView.h"
#include "TDlgAE.h"
#include "TestFolder.h"
#include "VideoMedia.h"

#include <QPushButton>
#include <QTimer>

int velmor::test::takeScreenshots(const QString& out) {
    // Xvfb has no window manager and so no title bars: the dialog's caption is drawn as a strip above it.
    bool saved = true;
    const auto shoot = [&saved](QWidget* dialog, const QString& file) {
        saved = velmor::test::saveScreenWithCaption(dialog, file) && saved;
    };
    velmor::test::PrepareGstForTests();
    velmor::codecs::SetChineseOverride(true);
    velmor::test::TestFolder folder("aeshot");
    velmor::test::AddKestrin(folder.path());
    const std::filesystem::path file = folder / "clip.avi";
    if (!velmor::test::makeLongAvi(file, 30)) return 1;
    velmor::QtPrompts prompts;
    velmor::ostrane::TAE ae;
    TWaveFormatRecord format{};
    if (!velmor::ostrane::PrepareAE(ae, folder.str(), prompts, file.string(), folder.str("dump.raw"), format)) return 1;
    velmor::ostrane::TDlgAE dialog(ae, nullptr, prompts, nullptr);
    dialog.move(60, 60);
    QTimer::singleShot(800, [&] { shoot(&dialog, out + "/ostrane-zh.png"); });
    QTimer::singleShot(1000, [&] { dialog.findChild<QPushButton*>(QStringLiteral("ButtonPlay"))->click(); });
    // Shot once pictures have arrived, looked for every 100 ms.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (dialog.VideoWindow()->FramesShown() < 10) return;
        poll.stop();
        QTimer::singleShot(300, [&] {
            shoot(&dialog, out + "/ostrane-playing-zh.png");
            dialog.reject();
        });
    });
    QTimer::singleShot(1100, [&] { poll.start(100); });
    dialog.exec();
    return saved ? 0 : 1;
}
