// Renders Corvand's MP3 decode dialog with Chinese texts for a tagged file, once at rest and once previewing (on a
// fakesink), and saves a screenshot of each, to check by eye that the texts fit. Run by scripts/screenshot-mp3 under
// Xvfb, not by ctest.
#include "CodecLanguage.h"
#include "GstTesting.h"
#include "QtPrompts.h"
#include "ScreenshotCaption.h"
#include "ScreenshotMain.h"
#include "TDlgDecodeMP3.h"
#include "TMP3Decoder.h"
#include "TMP3SHAudio.h"
#include "TestFolder.h"

#include <QPushButton>
#include <QTimer>

#include <cstdio>

int velmor::test::takeScreenshots(const QString& out) {
    // Xvfb has no window manager and so no title bars: the dialog's caption is drawn as a strip above it.
    bool saved = true;
    const auto shoot = [&saved](QWidget* dialog, const QString& file) {
        saved = velmor::test::saveScreenWithCaption(dialog, file) && saved;
    };
    velmor::test::PrepareGstForTests();
    velmor::codecs::SetChineseOverride(true);
    velmor::test::TestFolder folder("mp3shot");
    velmor::test::AddKestrin(folder.path());
    if (!velmor::test::MakeMp3(folder / "tone.mp3", 44100, 2, 95.0)) return 1;
    velmor::corvand::TMP3SHAudio audio;
    audio.SetFileName(folder.str("tone.mp3"));
    // The tag in code page 936, as Chinese players write it.
    audio.SetTitle("示例标题");
    audio.SetArtist("艺术家");
    audio.SetAlbum("专辑");
    audio.SetYear("2026");
    audio.SetComment("示例注释");
    audio.SetTrack(5);
    audio.SetGenre(8);
    if (audio.WriteTag() != 0) return 1;
    velmor::corvand::TMP3Decoder decoder;
    std::string error;
    if (!decoder.Init(folder.str(), audio, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    decoder.SetSourceFile(folder.str("tone.mp3"));
    decoder.SetDumpFile(folder.str("dump.raw"));
    velmor::QtPrompts prompts;
    velmor::corvand::TDlgDecodeMP3 dialog(decoder, audio, nullptr, prompts, nullptr);
    dialog.move(60, 60);
    QTimer::singleShot(800, [&] { shoot(&dialog, out + "/mp3-decode-zh.png"); });
    QTimer::singleShot(1000, [&] { dialog.findChild<QPushButton*>(QStringLiteral("ButtonPlay"))->click(); });
    QTimer::singleShot(3600, [&] { shoot(&dialog, out + "/mp3-decode-playing-zh.png"); });
    QTimer::singleShot(3800, [&] { dialog.reject(); });
    dialog.exec();
    return saved ? 0 : 1;
}
