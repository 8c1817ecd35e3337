#include <QApplication>

#include "PlaybackEngine.h"
#include "QtPrompts.h"
#include "TFormMain.h"
#include "TOptions.h"
#include "TShellFolderInfo.h"
#include "TWavePreview.h"

#include <filesystem>

namespace {

// PlugIn lies beside the running program.
std::string plugInFolder() {
    return (std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "PlugIn").string();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velmor");
    TOptions options(TOptionsEnvironment::ForProgram(velmor::ShellFolderInfo().Personal));
    options.Load();
    Options = &options;
    int result = 0;
    {
        velmor::QtPrompts prompts;
        // The play engine outlives every document that plays through it.
        velmor::PlaybackEngine playEngine(prompts);
        velmor::TFormMain window(prompts, options);
        prompts.setOwner(&window);
        window.Initialize(plugInFolder());
        window.SetPlayEngine(&playEngine);
        window.show();
        // Files named on the command line open at once.
        for (const QString& file : QApplication::arguments().mid(1)) {
            window.Manager().OpenFile(file.toStdString(), QString());
            window.RefreshAll();
        }
        result = QApplication::exec();
        window.Shutdown();
    }
    Options = nullptr;
    return result;
}
