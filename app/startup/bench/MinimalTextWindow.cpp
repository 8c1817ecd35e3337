// The second reference of the start-up benchmark: the least a Qt Widgets program does to show a window with text in
// the program's language, a main window with a menu bar of a few menus and a label.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    for (const char* title : {"文件", "编辑", "查看", "帮助"}) window.menuBar()->addMenu(QString::fromUtf8(title));
    window.setCentralWidget(new QLabel(QStringLiteral("就绪")));
    window.resize(800, 600);
    // Maximised, as the program shows its window: both pay for the same window size.
    window.showMaximized();
    return QApplication::exec();
}
