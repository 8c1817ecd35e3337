// Renders Ostrane's extraction dialog with Chinese texts for an AVI made with gst-launch-1.0, at rest and while the
// preview shows its pictures (sound on a fakesink), and saves a screenshot of each, to check by eye. Run by
// scripts/screenshot-ostrane under Xvfb, not by ctest.
#include "CodecLanguage.h"
#include "GstTesting.h"
#include "QtPrompts.h"
#include "ScreenshotCaption.h"
#include "TAE.h"
#include "TAEVideoView.h"
#include "TDlgAE.h"
#include "TestFolder.h"
#include "VideoMedia.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

void shoot(QWidget* dialog, const QString& file) {
    velmor::test::withCaption(QApplication::primaryScreen()->grabWindow(0), dialog).save(file);
    std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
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
    return 0;
}
