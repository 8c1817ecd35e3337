// Renders the five pages of Corvand's MP3 options dialog with Chinese texts (an 8-bit document, so that the warning
// shows) and saves a screenshot of each, to check by eye that the texts fit. Run by scripts/screenshot-mp3 under
// Xvfb, not by ctest.
#include "CodecLanguage.h"
#include "QtPrompts.h"
#include "ScreenshotCaption.h"
#include "ScreenshotMain.h"
#include "TDlgMP3Options.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Xvfb has no window manager and so no title bars: the dialog's caption is drawn as a strip above it.
void shoot(QWidget* dialog, const QString& file) { velmor::test::saveScreenWithCaption(dialog, file); }

} // namespace

int velmor::test::takeScreenshots(const QString& out) {
    velmor::codecs::SetChineseOverride(true);
    QTemporaryDir folder;
    velmor::QtPrompts prompts;
    velmor::corvand::TDlgMP3Options dialog(prompts, 8, 2);
    dialog.move(60, 60);
    velmor::corvand::TMP3Settings settings;
    settings.VBR = true;
    settings.ID3V1Tag.Title = "示例标题";
    settings.ID3V1Tag.Artist = "艺术家";
    settings.ID3V1Tag.GenreIndex = 17;
    const char* pages[] = {"general", "vbr", "expert", "audio", "id3"};
    auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("PageControl"));
    for (int i = 0; i < 5; ++i)
        QTimer::singleShot(800 * (i + 1), [&, i] {
            tabs->setCurrentIndex(i);
            QTimer::singleShot(300, [&, i] { shoot(&dialog, out + "/mp3-options-" + pages[i] + "-zh.png"); });
        });
    QTimer::singleShot(800 * 6 + 400, [&] { dialog.reject(); });
    dialog.Execute(settings, {}, false, folder.filePath("CORVAND.INI"));
    return 0;
}
