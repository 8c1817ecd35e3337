#include "ToolStart.h"

#include "ShellOpen.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace platform {

namespace {

bool isProgramFile(const QFileInfo& info) { return info.isFile() && info.isExecutable(); }

} // namespace

QString findInSearchPath(const QString& name, const QString& searchPath) {
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) return {};
    for (const QString& entry : searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // An empty or relative entry would mean the current folder: never searched.
        if (!QDir::isAbsolutePath(entry)) continue;
        const QFileInfo candidate(QDir(entry).filePath(name));
        if (isProgramFile(candidate)) return candidate.absoluteFilePath();
    }
    return {};
}

QString findToolProgram(const QString& execution) {
    if (execution.isEmpty()) return {};
    if (!execution.contains(QLatin1Char('/'))) return findInSearchPath(execution, qEnvironmentVariable("PATH"));
    const QFileInfo info(execution);
    return info.exists() ? info.absoluteFilePath() : QString();
}

bool startTool(const QString& execution, const QString& parameters, const QString& workingFolder) {
    const QString program = findToolProgram(execution);
    if (program.isEmpty()) return false;
    if (!workingFolder.isEmpty() && !QFileInfo(workingFolder).isDir()) return false;
    if (!isProgramFile(QFileInfo(program))) return shellOpenFile(program);
    return QProcess::startDetached(program, QProcess::splitCommand(parameters), workingFolder);
}

} // namespace platform
