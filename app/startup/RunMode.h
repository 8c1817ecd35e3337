#pragma once
// The run mode and the files of a start, taken from the command line, and the installed-location test.
//
// The first argument chooses the mode by exact, case-sensitive comparison ("/Setup", "/Install", "/Uninstall");
// anything else is a normal run whose arguments are files, up to (not including) the first argument that starts
// with "-". Absolute paths start with "/", so "/setup" in lower case is simply a file. Empty arguments name no file
// and are skipped. A "/Setup" run may carry the folder of the copy that ran the installer as its second argument.
//
// The installed-location test passes only when the options say the program is installed and the stored location is
// exactly the canonical path of the program's folder: a copied folder fails it, and so does a symbolic link's name
// when the options hold the folder it points to, or the other way round.

#include <QString>
#include <QStringList>

namespace velmor {

enum class RunMode { Normal, Setup, Install, Uninstall };

struct CommandLine {
    RunMode mode = RunMode::Normal;
    QStringList files;   // normal runs only, in the order given
    QString setupFolder; // "/Setup" runs only
};

// arguments: without the program's own name.
CommandLine parseCommandLine(const QStringList& arguments);

// The arguments after the program's name as the system gave them, each read with fileNameText, so a file name that
// is not UTF-8 keeps its bytes (QCoreApplication::arguments() would not).
QStringList systemArguments(int argc, const char* const* argv);

// A file of the command line or the socket as the absolute path the system would open (platform::resolvedFilePath):
// links in its folder part are resolved as the system resolves them, never by cleaning the text.
QString resolvedFileArgument(const QString& file);

// The form the installed location is stored and compared in: the canonical path of the folder, empty when it does not
// exist.
QString installLocationOf(const QString& programFolder);
bool isInstalledAt(bool installed, const QString& installLocation, const QString& programFolder);

} // namespace velmor
