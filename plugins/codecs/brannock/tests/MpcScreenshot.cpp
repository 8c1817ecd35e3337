// Renders Brannock's decode-range dialog and the five pages of its options dialog with Chinese texts and saves
// screenshots of them, to check by eye that the texts fit. Run by scripts/screenshot-mpc under Xvfb, not by ctest.
#include "CodecLanguage.h"
#include "QtPrompts.h"
#include "ScreenshotCaption.h"
#include "TDlgDecodeMPC.h"
#include "TDlgEncodeMPC.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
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
    velmor::codecs::SetChineseOverride(true);

    velmor::brannock::TDlgDecodeMPC decode(3725);
    decode.move(60, 60);
    QTimer::singleShot(800, [&] {
        shoot(&decode, out + "/mpc-decode-zh.png");
        decode.reject();
    });
    decode.exec();

    QTemporaryDir folder;
    velmor::QtPrompts prompts;
    velmor::brannock::TDlgEncodeMPC encode(prompts);
    encode.move(60, 60);
    velmor::brannock::TMPCEncodeOptions options;
    options.EnableATHBandwidth = true;
    options.Tag.Title = "示例标题";
    options.Tag.Artist = "艺术家";
    auto* pages = encode.findChild<QTabWidget*>("PageControl");
    const char* names[] = {"general", "masking", "ath", "stuff", "tag"};
    for (int i = 0; i < 5; ++i) {
        QTimer::singleShot(800 + 600 * i, [&, i] {
            pages->setCurrentIndex(i);
            QTimer::singleShot(300, [&, i] {
                shoot(&encode, out + "/mpc-options-" + names[i] + "-zh.png");
                if (i == 4) encode.reject();
            });
        });
    }
    encode.Execute(options, {}, folder.filePath("BRANNOCK.INI"));
    return 0;
}
