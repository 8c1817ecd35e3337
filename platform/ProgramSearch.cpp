/*
 * Finds a helper program by bare name along a colon-separated search path, skipping relative
 * entries, and returns the first executable regular file.
 */
#include "ProgramSearch.h"

#include <QDir>
#include <QFileInfo>

namespace velmor::platform {

QString findInSearchPath(const QString& name, const QString& searchPath) {
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) return {};
    // Empty entries are dropped by the split and relative ones by the check below, so
    // "/usr/bin::bin" searches /usr/bin alone.
    for (const QString& entry : searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(entry)) continue;
        const QFileInfo candidate(QDir(entry).filePath(name));
        if (candidate.isFile() && candidate.isExecutable()) return candidate.absoluteFilePath();
    }
    return {};
}

QString findProgramOnPath(const QString& name) { return findInSearchPath(name, qEnvironmentVariable("PATH")); }

} // namespace velmor::platform
