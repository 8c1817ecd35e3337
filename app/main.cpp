// The program's entry: the process-wide objects in their order, the run mode (setup, install and uninstall with
// their one dialog, a forced setup where the program is not installed), the one-instance rule (a start with
// files while an instance runs hands them over and ends before any window, writing no settings), the work files of
// ended runs, the splash, the main window's creation and first showing, the first-run folder question, the event loop
// and the orderly end, also when SIGTERM or SIGHUP ends the session (a box open during start-up included).

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>

#include "EngineCaptions.h"
#include "FileNameText.h"
#include "FixToolButtons.h"
#include "FontWarmUp.h"
#include "HeapReserve.h"
#include "InstanceChannel.h"
#include "MacroLine.h"
#include "ModulePrefetch.h"
#include "PlaybackEngine.h"
#include "ProgramPaths.h"
#include "QtPrompts.h"
#include "QtTranslations.h"
#include "RunMode.h"
#include "SessionBus.h"
#include "SessionSignals.h"
#include "SplashLibrary.h"
#include "StandardIconCache.h"
#include "TClipboardArrayManager.h"
#include "TDialogChooseTempDir.h"
#include "TDialogInstall.h"
#include "TDialogSetup.h"
#include "TDialogUninstall.h"
#include "TDlgProgress.h"
#include "TFormMain.h"
#include "TOptions.h"
#include "TPlugInManager.h"
#include "TShellFolderInfo.h"
#include "TWaveObjectManager.h"
#include "TWavePreview.h"
#include "WorkFiles.h"

#include <cstdio>
#include <memory>

namespace {

using namespace velmor;

// Setup, install and uninstall: their dialog is the only window, and it ends the process.
int runOnlyDialog(QDialog& dialog, QtPrompts& prompts) {
    prompts.setOwner(&dialog);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    return QApplication::exec();
}

// Install and uninstall show their progress without Minimize, Pause and Cancel: neither run can stop half-way.
void hideProgressButtons(TDlgProgress& progress) {
    for (const char* name : {"BtnMinimize", "BtnPause", "BtnCancel"})
        if (auto* button = progress.findChild<QWidget*>(name)) button->hide();
}

int runSetupRunMode(TOptions& options, QtPrompts& prompts, const CommandLine& line) {
    const QString program = QCoreApplication::applicationFilePath();
    switch (line.mode) {
    case RunMode::Setup: {
        TDialogSetup dialog(prompts, options, program, true, line.setupFolder);
        return runOnlyDialog(dialog, prompts);
    }
    case RunMode::Install: {
        TDlgProgress progress;
        hideProgressButtons(progress);
        TDialogInstall dialog(prompts, QCoreApplication::applicationDirPath(), &progress);
        return runOnlyDialog(dialog, prompts);
    }
    case RunMode::Uninstall: {
        TDlgProgress progress;
        hideProgressButtons(progress);
        TDialogUninstall dialog(prompts, program, &progress);
        return runOnlyDialog(dialog, prompts);
    }
    case RunMode::Normal:
        break;
    }
    // A program not installed where it runs is set up first and then starts again, without this start's files.
    TDialogSetup dialog(prompts, options, program, false);
    dialog.MakeForced();
    const int result = runOnlyDialog(dialog, prompts);
    if (!QProcess::startDetached(program, {})) std::fprintf(stderr, "velmor: the program could not start again\n");
    return result;
}

// Hands the files to the running instance as LOAD lines. One box tells of the first failure; the start ends either
// way, having opened nothing.
int forwardFiles(Prompts& prompts, const QString& socketPath, const QStringList& files) {
    QStringList lines;
    for (const QString& file : files) lines.append(makeLoadMacro(resolvedFileArgument(file)));
    const ForwardResult result = InstanceChannel::forward(socketPath, lines);
    if (result.failure == ForwardResult::Failure::None) return 0;
    const QString text = result.failure == ForwardResult::Failure::NoServer
                             ? QStringLiteral("无法运行DDE服务器，请使用“外壳功能”重新设置")
                             : QStringLiteral("无法运行DDE宏");
    std::fprintf(stderr, "velmor: %s\n", qUtf8Printable(text));
    prompts.message(kErrorCaption, text, PromptIcon::Error);
    return 1;
}

// What a start loads anyway, in the order it comes to need them: Qt's image format plug-ins, all of which Qt loads at
// the first style picture it reads (by file name, so it asks each plug-in for the format), then the program's own.
std::vector<std::string> librariesToPrefetch(const std::string& plugInFolder) {
    std::vector<std::string> paths;
    const QDir images(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats"));
    for (const QFileInfo& file : images.entryInfoList({QStringLiteral("*.so")}, QDir::Files))
        paths.push_back(QFile::encodeName(file.absoluteFilePath()).toStdString());
    for (std::string& path : TPlugInManager::LoadablePaths(plugInFolder)) paths.push_back(std::move(path));
    return paths;
}

// A normal run with its window; returns the exit code.
int runWindow(TOptions& options, QtPrompts& prompts, InstanceChannel& channel, SessionSignals& signalWatch,
              const CommandLine& line) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    // A signal may come while a box of the start is open (an unreadable FAVORITE.INI): leaving every event loop ends
    // that box, and the window learns of the end as soon as it exists.
    TFormMain* ending = nullptr;
    const auto end = [&ending] {
        if (ending)
            ending->EndSession();
        else
            QCoreApplication::exit(0);
    };
    const QMetaObject::Connection endConnection =
        QObject::connect(&signalWatch, &SessionSignals::terminationRequested, end);
    if (signalWatch.requested()) end();
    const std::string plugInFolder = ProgramPaths(programFolder.toStdString()).plugInFolder();
    // Mapping and linking libraries is the longest step of a start: it runs beside the building of the window.
    auto prefetch = std::make_unique<platform::ModulePrefetch>(librariesToPrefetch(plugInFolder));
    // Before any work file: this run's temporary folder is held, and what ended runs left there goes.
    holdWorkFolder(options.TempDir);
    SplashLibrary splash;
    splash.show(programFolder);
    // The play engine outlives every document that plays through it.
    PlaybackEngine playEngine(prompts);
    TFormMain window(prompts, options);
    ending = &window;
    if (signalWatch.requested()) window.EndSession();
    prompts.setOwner(&window);
    window.Hooks.HoldTempFolder = holdWorkFolder;
    channel.OnMacro = [&window](const QString& macro) { return window.DDESCqzcoExecuteMacro(macro); };

    window.FormCreate(plugInFolder, splash.shown() ? &splash : nullptr);
    prefetch.reset();
    FixToolButtons(&window);
    window.SetPlayEngine(&playEngine);
    // Maximised at once: the first activation maximises the window anyway, and shown at its normal size first it was
    // laid out and painted twice, once at each size.
    window.showMaximized();
    window.FormShow(line.files, [&splash] { splash.close(); });
    splash.close();

    // The first activation comes with the first events, so a first-run question already finds the window maximised.
    QTimer::singleShot(0, &window, [&window] { window.FormActivate(); });
    if (line.files.isEmpty() && options.FirstRun && !window.SessionEnding() &&
        askFirstRunTempFolder(prompts, options, &window, [&window] { return window.SessionEnding(); })) {
        holdWorkFolder(options.TempDir);
        // Nothing is open yet, so the chosen folder serves this run already.
        window.Manager().FTempDir = fileNameBytes(options.TempDir);
        if (ClipboardArray) ClipboardArray->SetTempDir(window.Manager().FTempDir);
    }
    int result = window.SessionEnding() ? 0 : QApplication::exec();
    if (window.SessionEnding()) {
        window.DeleteSessionFiles();
        result = 0;
    }
    window.FormDestroy();
    channel.OnMacro = nullptr;
    QObject::disconnect(endConnection);
    return result;
}

} // namespace

int main(int argc, char* argv[]) {
    // About what building and showing the main window allocates.
    const platform::HeapReserve heap(4 << 20);
    SessionBus bus;
    FontWarmUp fonts;
    QApplication app(argc, argv);
    fonts.applicationMade();
    const auto fontsJoined = qScopeGuard([&fonts] { fonts.join(); });
    QApplication::setApplicationName("Velmor");
    installQtTranslations(&app);
    const TShellFolderInfo& folders = ShellFolderInfo();
    TOptions options(TOptionsEnvironment::ForProgram(folders.Personal));
    options.Load();
    Options = &options;
    XPThemes();
    cacheStandardIcons();
    // Before the first text: dialogs, the splash or the window.
    fonts.waitForConfiguration();
    bus.connect();

    // QApplication has taken its own options out of argv.
    const CommandLine line = parseCommandLine(systemArguments(argc, argv));
    QtPrompts prompts;
    if (line.mode != RunMode::Normal ||
        !isInstalledAt(options.Installed, options.InstallLocation, QCoreApplication::applicationDirPath())) {
        const int result = runSetupRunMode(options, prompts, line);
        Options = nullptr;
        return result;
    }
    // From here on SIGTERM and SIGHUP end a run in order; a start that only hands its files over ends by itself.
    SessionSignals signalWatch;
    InstanceChannel channel(
        InstanceChannel::socketPathFor(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()));
    // Started without files while an instance runs, a second instance runs on without the socket.
    const InstanceClaim claim = channel.claim();
    if (claim == InstanceClaim::NoChannel)
        std::fprintf(stderr, "velmor: this start runs alone, without the instance socket %s\n",
                     channel.socketPath().isEmpty() ? "(no private folder)" : qUtf8Printable(channel.socketPath()));
    int result = 0;
    if (claim == InstanceClaim::AnotherInstance && !line.files.isEmpty()) {
        // A signal ends the box that tells of a failed hand-over.
        QObject::connect(&signalWatch, &SessionSignals::terminationRequested, [] { QCoreApplication::exit(0); });
        if (signalWatch.requested()) QCoreApplication::exit(0);
        result = forwardFiles(prompts, channel.socketPath(), line.files);
    } else {
        result = runWindow(options, prompts, channel, signalWatch, line);
    }
    Options = nullptr;
    return result;
}
