// The reference of the start-up benchmark: the least a Qt Widgets program does to show a window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);
    // Maximised, as the program shows its window: both pay for the same window size.
    window.showMaximized();
    return QApplication::exec();
}
