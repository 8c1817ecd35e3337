// Shows the tools dialogs, the new-file dialog and the file-information dialog (two of its pages) on the screen and
// saves screenshots of them, to check by eye that the Chinese texts show. Run by scripts/screenshot-dialogs under
// Xvfb, not by ctest.
#include "QtPrompts.h"
#include "ScreenshotCaption.h"
#include "ScreenshotMain.h"
#include "TDataModules.h"
#include "TDlgNewFile.h"
#include "TDlgSampleInfo.h"
#include "TDlgToolProperties.h"
#include "TDlgToolsConfigure.h"
#include "TDualImageList.h"
#include "TOptions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace velmor;

namespace {

// Once the modal dialog has painted: prepare it, save the whole screen, then close the dialog.
void shootThenClose(const QString& file, std::function<void(QWidget*)> prepare = {}) {
    // Execute blocks in the modal loop, so this must be armed before it. The first timer gives the
    // dialog time to appear, and then prepare may change it. The second timer lets those changes
    // repaint before the grab.
    QTimer::singleShot(300, [file, prepare] {
        QWidget* modal = QApplication::activeModalWidget();
        // A fixed place keeps each dialog at the same spot in every shot.
        if (modal) modal->move(40, 60);
        if (modal && prepare) prepare(modal);
        QTimer::singleShot(700, [file] {
            QWidget* modal = QApplication::activeModalWidget();
            // Window id 0 grabs the whole screen, not only the dialog.
            QPixmap screen = QApplication::primaryScreen()->grabWindow(0);
            if (modal) screen = velmor::test::withCaption(screen, modal);
            screen.save(file);
            std::printf("%s\n", qPrintable(file));
            // Closing the dialog ends its Execute, so takeScreenshots goes on to its next dialog.
            if (modal) modal->close();
        });
    });
}

} // namespace

// Each dialog follows the same order: it is made, shootThenClose is armed for it, and then its
// Execute blocks until the timers close it. Returns 0.
int velmor::test::takeScreenshots(const QString& out) {
    // The options' INI file is put in this folder, and QTemporaryDir removes the folder when the
    // function returns.
    QTemporaryDir temp;
    QtPrompts prompts;

    TOptionsEnvironment env;
    env.IniFileName = temp.filePath("velmor.ini");
    TOptions options(env);
    // Only the second tool has a working folder and parameters, and that is the row the shot
    // selects.
    options.Tools = {{"文本编辑器", "/usr/bin/gedit", "", ""},
                     {"音频分析 (Audacity)", "audacity", "/tmp", "\"%1\""},
                     {"计算器", "/usr/bin/galculator", "", ""}};
    TDataModules modules;
    QMenu menu;
    TDlgToolsConfigure configure(options, prompts, modules.dualList("Tools"));
    shootThenClose(out + "/tools-configure.png",
                   [](QWidget* d) { d->findChild<QListWidget*>("ListBoxConfiguredTools")->setCurrentRow(1); });
    configure.Execute(&menu);

    TDlgToolProperties properties(prompts);
    QString caption = "音频分析 (Audacity)", execution = "audacity", parameters = "--new \"录音 1.wav\"",
            workingDir = QDir::homePath();
    shootThenClose(out + "/tool-properties.png");
    properties.Execute(caption, execution, parameters, workingDir);

    // This is written before the dialog is made. The items give name|rate|channel button|sample
    // button, and ItemDefault gives the same without the name, as NewFileTest reads them back.
    QFile ini(env.IniFileName);
    ini.open(QIODevice::WriteOnly);
    ini.write("[DialogFileNew]\nItemDefault=22050|0|1\nItem0=电话音质|8000|0|0\nItem1=CD 音质|44100|1|1\n"
              "Item2=广播|32000|1|1\n");
    ini.close();
    TDlgNewFile newFile(prompts, env.IniFileName);
    TWaveFormatRecord format{};
    shootThenClose(out + "/new-file.png");
    newFile.Execute(format);

    // The date function returns a fixed day, so any date the dialog adds is the same in every
    // shot.
    TDlgSampleInfo info(prompts, nullptr, [] { return QDate(2026, 12, 14); });
    std::array<VTextList, kFileInfoListCount> lists{};
    InfoListRefs refs{};
    // The refs point into lists, so lists must outlive every Execute below. The lists are disposed
    // only after the loop.
    for (int i = 0; i < kFileInfoListCount; ++i) refs[i] = &lists[i];
    lists[0].add("王小明");
    lists[4].add("春天的早晨");
    lists[4].add("（现场录音）");
    InfoTextLists defaults;
    format = {44100, 2, 16, 176400, 4};
    // There is one Execute per page. names[int(page)] picks the file by the page's enum value, so
    // the array's order must match those values.
    for (SampleInfoPage page : {SampleInfoPage::General, SampleInfoPage::Format, SampleInfoPage::RIFF}) {
        const char* names[] = {"sample-info-general.png", "sample-info-format.png", "sample-info-riff.png"};
        shootThenClose(out + "/" + names[int(page)], [page](QWidget* d) {
            // Row 4 is the name row, which holds the two lines added above.
            if (page == SampleInfoPage::RIFF) d->findChild<QListWidget*>("LstBoxItems")->setCurrentRow(4);
        });
        // 5292000 bytes at the 176400 bytes a second of 44100 Hz stereo 16-bit make 30 seconds.
        info.Execute("/home/user/录音/春天的早晨.wav", 5292000, "Microsoft PCM 格式", 3, defaults, false, refs, format,
                     page);
    }
    // The lists are freed only after the dialog's last use of them.
    for (VTextList& l : lists) l.dispose();
    return 0;
}
