#include <QApplication>
#include <QMainWindow>

#include "TOptions.h"
#include "TShellFolderInfo.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velmor");
    TOptions options(TOptionsEnvironment::ForProgram(velmor::ShellFolderInfo().Personal));
    options.Load();
    Options = &options;
    QMainWindow window;
    window.setObjectName("FormMain");
    window.setWindowTitle("Velmor");
    window.resize(800, 500);
    window.show();
    const int result = QApplication::exec();
    Options = nullptr;
    return result;
}
