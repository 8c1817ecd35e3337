// Renders Mirrow's decode-range and options dialogs (both pages) with Chinese texts and saves screenshots of them, to
// check by eye that the texts fit. Run by scripts/screenshot-flac under Xvfb, not by ctest.
#include "CodecLanguage.h"
#include "QtPrompts.h"
#include "ScreenshotCaption.h"
#include "ScreenshotMain.h"
#include "TDlgDecodeFLAC.h"
#include "TDlgEncodeFLAC.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Xvfb has no window manager and so no title bars: the dialog's caption is drawn as a strip above it.
void shoot(QWidget* dialog, const QString& file) { velmor::test::saveScreenWithCaption(dialog, file); }

} // namespace

int velmor::test::takeScreenshots(const QString& out) {
    velmor::codecs::SetChineseOverride(true);

    velmor::codecs::TDlgDecodeFLAC decode(3725);
    decode.move(60, 60);
    QTimer::singleShot(800, [&] {
        shoot(&decode, out + "/flac-decode-zh.png");
        decode.reject();
    });
    decode.exec();

    QTemporaryDir folder;
    velmor::QtPrompts prompts;
    velmor::mirrow::TDlgEncodeFLAC encode(prompts);
    encode.move(60, 60);
    velmor::mirrow::TFLACEncodeOptions options;
    options.Tag.Title = "示例标题";
    options.Tag.Artist = "艺术家";
    options.Tag.Genre = "Progessive Rock";
    QTimer::singleShot(800, [&] {
        shoot(&encode, out + "/flac-options-general-zh.png");
        encode.findChild<QTabWidget*>("PageControl")->setCurrentIndex(1);
    });
    QTimer::singleShot(1600, [&] {
        shoot(&encode, out + "/flac-options-tag-zh.png");
        encode.reject();
    });
    encode.Execute(options, {}, folder.filePath("MIRROW.INI"));
    return 0;
}
