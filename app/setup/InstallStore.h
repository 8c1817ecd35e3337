#pragma once
// The few install facts that have no freedesktop file of their own, in $XDG_DATA_HOME/velmor/install.ini: where the
// program lies ([AppPaths]: Path the program file, Folder its folder; the installer's default folder comes from it)
// and how to remove it ([Uninstall]: UninstallString, DisplayName). Failures: a store that cannot be written answers
// false; a missing store reads as empty.

#include <QString>

namespace velmor {

QString installStorePath();

bool writeAppPaths(const QString& exe, const QString& folder);
bool writeUninstallEntry(const QString& exe);
// The folder of the installed program, empty when none is recorded.
QString storedProgramFolder();
QString storedProgramFile();
// Removes both sections, and the file and its folder when nothing else is left in them.
void removeInstallStore();

} // namespace velmor
