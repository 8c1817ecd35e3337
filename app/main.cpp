#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velmor");
    QMainWindow window;
    window.setObjectName("FormMain");
    window.setWindowTitle("Velmor");
    window.resize(800, 500);
    window.show();
    return QApplication::exec();
}
