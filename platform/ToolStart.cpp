/*
 * Starts a user's tool: findToolProgram turns the execution text into an absolute path, and
 * startTool checks the working folder, then either runs an executable file detached or passes
 * anything else to the shell-open layer.
 */
#include "ToolStart.h"

#include "ProgramSearch.h"
#include "ShellOpen.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace velmor::platform {

namespace {

bool isProgramFile(const QFileInfo& info) { return info.isFile() && info.isExecutable(); }

} // namespace

QString findToolProgram(const QString& execution) {
    if (execution.isEmpty()) return {};
    // A bare name goes through the PATH search; a name with a "/" is taken as it stands, a
    // relative one against the current folder.
    if (!execution.contains(QLatin1Char('/'))) return findProgramOnPath(execution);
    const QFileInfo info(execution);
    return info.exists() ? info.absoluteFilePath() : QString();
}

bool startTool(const QString& execution, const QString& parameters, const QString& workingFolder) {
    const QString program = findToolProgram(execution);
    if (program.isEmpty()) return false;
    if (!workingFolder.isEmpty() && !QFileInfo(workingFolder).isDir()) return false;
    // A document or folder is opened instead of run, and the parameters are dropped.
    if (!isProgramFile(QFileInfo(program))) return shellOpenFile(program);
    // With an empty workingFolder the detached program starts in this process's current folder.
    return QProcess::startDetached(program, QProcess::splitCommand(parameters), workingFolder);
}

} // namespace velmor::platform
