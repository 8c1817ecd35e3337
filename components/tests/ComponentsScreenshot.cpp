// Renders the yes/no question and the folder picker on the screen and saves screenshots of it, to check by eye that
// the Chinese texts show. Run by scripts/screenshot-components under Xvfb, not by ctest.
#include "BrowseForFolder.h"
#include "TDialogYesNoWithNoMore.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// Xvfb has no window manager and so no title bars: the dialog's caption is drawn as a strip above it.
QPixmap withCaption(QPixmap screen, const QWidget* dialog) {
    QPainter p(&screen);
    const QRect frame = dialog->geometry();
    const QRect bar(frame.left(), frame.top() - 24, frame.width(), 24);
    p.fillRect(bar, QColor(60, 90, 150));
    p.setPen(Qt::white);
    p.drawText(bar.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, dialog->windowTitle());
    return screen;
}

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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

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
    return 0;
}
