// The program's entry: the process-wide objects in their order, the run mode, the one-instance rule (a start with
// files while an instance runs hands them over and ends before any window, writing no settings), the splash, the
// main window's creation and first showing, the first-run folder question, the event loop and the orderly end, also
// when SIGTERM or SIGHUP ends the session.

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include "FixToolButtons.h"
#include "InstanceChannel.h"
#include "MacroLine.h"
#include "PlaybackEngine.h"
#include "QtPrompts.h"
#include "RunMode.h"
#include "SessionSignals.h"
#include "SplashLibrary.h"
#include "TClipboardArrayManager.h"
#include "TDialogChooseTempDir.h"
#include "TFormMain.h"
#include "TOptions.h"
#include "TShellFolderInfo.h"
#include "TWaveObjectManager.h"
#include "TWavePreview.h"

#include <cstdio>

namespace {

using namespace velmor;

// Setup, install and uninstall come with their dialogs; until then such a start says so and fails.
int unavailableMode(const QString& argument) {
    std::fprintf(stderr, "velmor: %s is not available in this build\n", qUtf8Printable(argument));
    return 2;
}

// Hands the files to the running instance as LOAD lines. One box tells of the first failure; the start ends either
// way, having opened nothing.
int forwardFiles(Prompts& prompts, const QString& socketPath, const QStringList& files) {
    QStringList lines;
    for (const QString& file : files) lines.append(makeLoadMacro(QFileInfo(file).absoluteFilePath()));
    const ForwardResult result = InstanceChannel::forward(socketPath, lines);
    if (result.failure == ForwardResult::Failure::None) return 0;
    const QString text = result.failure == ForwardResult::Failure::NoServer
                             ? QStringLiteral("无法运行DDE服务器，请使用“外壳功能”重新设置")
                             : QStringLiteral("无法运行DDE宏");
    std::fprintf(stderr, "velmor: %s\n", qUtf8Printable(text));
    prompts.message(QStringLiteral("错误"), text, PromptIcon::Error);
    return 1;
}

// A normal run with its window; returns the exit code.
int runWindow(TOptions& options, QtPrompts& prompts, InstanceChannel& channel, const CommandLine& line) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    SplashLibrary splash;
    splash.show(programFolder);
    SessionSignals signalWatch;
    // The play engine outlives every document that plays through it.
    PlaybackEngine playEngine(prompts);
    TFormMain window(prompts, options);
    prompts.setOwner(&window);
    QObject::connect(&signalWatch, &SessionSignals::terminationRequested, &window, [&window] { window.EndSession(); });
    channel.OnMacro = [&window](const QString& macro) { return window.DDESCqzcoExecuteMacro(macro); };

    window.FormCreate(programFolder.toStdString() + "/PlugIn", splash.shown() ? &splash : nullptr);
    FixToolButtons(&window);
    window.SetPlayEngine(&playEngine);
    window.show();
    window.FormShow(line.files, [&splash] { splash.close(); });
    splash.close();

    // The first activation comes with the first events, so a first-run question already finds the window maximised.
    QTimer::singleShot(0, &window, [&window] { window.FormActivate(); });
    if (line.files.isEmpty() && options.FirstRun && !window.SessionEnding()) {
        TDialogChooseTempDir dialog(prompts, options, &window);
        dialog.exec();
        options.FirstRun = false;
        // Nothing is open yet, so the chosen folder serves this run already.
        window.Manager().FTempDir = options.TempDir.toStdString();
        if (ClipboardArray) ClipboardArray->SetTempDir(window.Manager().FTempDir);
    }
    int result = window.SessionEnding() ? 0 : QApplication::exec();
    if (window.SessionEnding()) {
        window.DeleteSessionFiles();
        result = 0;
    }
    window.FormDestroy();
    channel.OnMacro = nullptr;
    return result;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velmor");
    const TShellFolderInfo& folders = ShellFolderInfo();
    TOptions options(TOptionsEnvironment::ForProgram(folders.Personal));
    options.Load();
    Options = &options;
    XPThemes();

    const CommandLine line = parseCommandLine(QApplication::arguments().mid(1));
    if (line.mode != RunMode::Normal) return unavailableMode(QApplication::arguments().value(1));
    // The forced setup comes with the setup dialog; until then a start outside the installed folder goes on.
    [[maybe_unused]] const bool installed =
        isInstalledAt(options.Installed, options.InstallLocation, QCoreApplication::applicationDirPath());

    QtPrompts prompts;
    InstanceChannel channel(
        InstanceChannel::socketPathFor(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()));
    // Started without files while an instance runs, a second instance runs on without the socket.
    const InstanceClaim claim = channel.claim();
    int result = 0;
    if (claim == InstanceClaim::AnotherInstance && !line.files.isEmpty())
        result = forwardFiles(prompts, channel.socketPath(), line.files);
    else
        result = runWindow(options, prompts, channel, line);
    Options = nullptr;
    return result;
}
