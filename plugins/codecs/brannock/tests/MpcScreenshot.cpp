// Renders Brannock's decode-range dialog and the five pages of its options dialog with Chinese texts and saves
// screenshots of them, to check by eye that the texts fit. Run by scripts/screenshot-mpc under Xvfb, not by ctest.
#include "CodecLanguage.h"
#include "QtPrompts.h"
#include "ScreenshotCaption.h"
#include "ScreenshotMain.h"
#include "TDlgDecodeMPC.h"
#include "TDlgEncodeMPC.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

int velmor::test::takeScreenshots(const QString& out) {
    // Xvfb has no window manager and so no title bars: the dialog's caption is drawn as a strip above it.
    bool saved = true;
    const auto shoot = [&saved](QWidget* dialog, const QString& file) {
        saved = velmor::test::saveScreenWithCaption(dialog, file) && saved;
    };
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
    return saved ? 0 : 1;
}
