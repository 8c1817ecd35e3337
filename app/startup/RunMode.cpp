/*
 * Reads the start's mode and files from the arguments, turns system arguments and file names into
 * text by their bytes, and compares the stored install location with the canonical path of the
 * program's folder.
 */
#include "RunMode.h"

#include "FileNameText.h"
#include "Instance.h"

namespace velmor {

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine line;
    const QString first = arguments.value(0);
    if (first == QLatin1String("/Setup")) {
        line.mode = RunMode::Setup;
        line.setupFolder = arguments.value(1);
        return line;
    }
    if (first == QLatin1String("/Install")) {
        line.mode = RunMode::Install;
        return line;
    }
    if (first == QLatin1String("/Uninstall")) {
        line.mode = RunMode::Uninstall;
        return line;
    }
    for (const QString& argument : arguments) {
        // The first argument starting with "-" ends the file list: for "a.wav -x b.wav" only a.wav
        // is kept.
        if (argument.startsWith(QLatin1Char('-'))) break;
        if (!argument.isEmpty()) line.files.append(argument);
    }
    return line;
}

QStringList systemArguments(int argc, const char* const* argv) {
    QStringList arguments;
    // Skips argv[0], the program's name; a null entry ends the list early.
    for (int i = 1; i < argc && argv[i]; ++i) arguments.append(fileNameText(argv[i]));
    return arguments;
}

QString resolvedFileArgument(const QString& file) {
    return fileNameText(platform::resolvedFilePath(fileNameBytes(file)));
}

QString installLocationOf(const QString& programFolder) {
    return QString::fromStdString(platform::canonicalPath(programFolder.toStdString()));
}

bool isInstalledAt(bool installed, const QString& installLocation, const QString& programFolder) {
    // Not installed, or no stored location, fails at once without resolving the folder.
    if (!installed || installLocation.isEmpty()) return false;
    return installLocation == installLocationOf(programFolder);
}

} // namespace velmor
