// Renders the yes/no question, the folder picker, the preset box and a spin edit with its pop-up on the screen and
// saves screenshots of them, to check by eye that the Chinese texts show. Run by scripts/screenshot-components under
// Xvfb, not by ctest.
#include "BrowseForFolder.h"
#include "QtPrompts.h"
#include "ScreenshotCaption.h"
#include "ScreenshotMain.h"
#include "TDialogYesNoWithNoMore.h"
#include "TPresetManagerPro.h"
#include "TTrackBarSpinEdit.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

using velmor::test::withCaption;

// Once the modal dialog has painted: save the whole screen, then close the dialog.
void shootThenClose(const QString& file) {
    QTimer::singleShot(1000, [file] {
        QWidget* modal = QApplication::activeModalWidget();
        QPixmap screen = QApplication::primaryScreen()->grabWindow(0);
        if (modal) screen = withCaption(screen, modal);
        screen.save(file);
        std::printf("%s\n", qPrintable(file));
        if (modal) modal->close();
    });
}

// A spin edit with its pop-up track bar held open by a press on the arrow button.
void shootSpinEditWithPopUp(const QString& file) {
    QWidget window;
    window.setGeometry(40, 60, 260, 90);
    QLabel label("音量 (%)：", &window);
    label.move(10, 14);
    velmor::TTrackBarSpinEdit spin(&window);
    spin.move(90, 10);
    spin.setMax(200);
    spin.setDefaultPosition(100);
    spin.setPosition(100);
    window.show();
    QWidget* arrow = spin.findChild<QWidget*>("FArrowButton");
    QEventLoop loop;
    QTimer::singleShot(300, [&] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 9), arrow->mapToGlobal(QPointF(5, 9)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(arrow, &press);
    });
    QTimer::singleShot(1000, [&] {
        QApplication::primaryScreen()->grabWindow(0).save(file);
        std::printf("%s\n", qPrintable(file));
        loop.quit();
    });
    loop.exec();
}

// A preset box with Chinese captions and names, as an effect dialog shows it.
void shootPresetBox(const QString& out, const QString& folder) {
    QFile ini(folder + "/presets.ini");
    ini.open(QIODevice::WriteOnly);
    ini.write("[Echo]\nItemDefault=500|50\nItem0=山谷回声|800|60\nItem1=小房间|120|30\nItem2=体育馆的长回声|1500|70\n");
    ini.close();
    velmor::QtPrompts prompts;
    velmor::TPresetManagerPro box(prompts);
    box.setTitle("预设(&P)");
    box.setLanguage(velmor::TPresetManagerPro::Chinese);
    box.LoadPresets(ini.fileName(), "Echo");
    box.setGeometry(40, 60, 260, 200);
    box.show();
    QEventLoop wait;
    QTimer::singleShot(1000, &wait, &QEventLoop::quit);
    wait.exec();
    box.grab().save(out + "/preset-box.png");
    std::printf("%s\n", qPrintable(out + "/preset-box.png"));
}

} // namespace

int velmor::test::takeScreenshots(const QString& out) {

    velmor::TDialogYesNoWithNoMore question;
    question.move(40, 60);
    shootThenClose(out + "/yes-no-with-no-more.png");
    bool noMore = false;
    question.Execute("撤销数据将占用很多磁盘空间，是否继续？", "录音编辑器", noMore);

    QTemporaryDir temp;
    for (const char* name : {"录音", "音乐", "文档", "工作区"}) QDir(temp.path()).mkpath(QString::fromUtf8(name));
    shootThenClose(out + "/browse-for-folder.png");
    QString folder;
    velmor::BrowseForFolder(nullptr, "请选择临时文件夹", folder, temp.path());
    shootSpinEditWithPopUp(out + "/track-bar-spin-edit.png");
    shootPresetBox(out, temp.path());
    return 0;
}
