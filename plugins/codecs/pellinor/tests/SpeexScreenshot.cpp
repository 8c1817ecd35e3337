// Renders Pellinor's decode dialog and the three pages of its options dialog with Chinese texts and saves a
// screenshot of each, to check by eye that the texts fit. Run by scripts/screenshot-speex under Xvfb, not by ctest.
#include "CodecLanguage.h"
#include "QtPrompts.h"
#include "ScreenshotCaption.h"
#include "ScreenshotMain.h"
#include "TDlgDecodeSpeex.h"
#include "TDlgEncodeSpeex.h"

#include <QCheckBox>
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
    QTemporaryDir folder;
    velmor::QtPrompts prompts;

    velmor::pellinor::TDlgDecodeSpeex decode(prompts);
    decode.move(60, 60);
    velmor::pellinor::TSpeexDecodeOptions decodeOptions;
    QTimer::singleShot(800, [&] {
        shoot(&decode, out + "/speex-decode-zh.png");
        decode.reject();
    });
    decode.Execute(decodeOptions, folder.filePath("PELLINOR.INI"));

    velmor::pellinor::TDlgEncodeSpeex encode(prompts);
    encode.move(60, 60);
    velmor::pellinor::TSpeexEncodeOptions options;
    options.ABR = options.VBR = true;
    options.EnableComplexity = true;
    options.Tag.Title = "示例标题";
    options.Tag.Artist = "艺术家";
    options.Tag.Genre = "Speech";
    auto* pages = encode.findChild<QTabWidget*>("PageControl");
    QTimer::singleShot(800, [&] {
        shoot(&encode, out + "/speex-options-general-zh.png");
        pages->setCurrentIndex(1);
    });
    QTimer::singleShot(1600, [&] {
        shoot(&encode, out + "/speex-options-expert-zh.png");
        pages->setCurrentIndex(2);
    });
    QTimer::singleShot(2400, [&] {
        shoot(&encode, out + "/speex-options-tag-zh.png");
        encode.reject();
    });
    encode.Execute(options, folder.filePath("PELLINOR.INI"));
    return saved ? 0 : 1;
}
