#pragma once
// The icon the desktop shows for a program: the Icon of a desktop entry (a .desktop file under the applications
// folder of $XDG_DATA_HOME or of a folder of $XDG_DATA_DIRS, searched in that order, sub-folders included) whose
// TryExec or the first word of whose Exec names the program. A word with a folder part names it when it is the same
// file; a bare word when it is the program's file name. Entries marked Hidden are passed over.
//
// Failures: none shown. An unreadable entry is skipped; no match gives an empty text.

#include <QString>
#include <QStringList>

namespace velmor::platform {

// The applications folders in search order.
QStringList desktopEntryFolders();

// The Icon value (a theme icon name or an absolute image path) for programPath, an absolute file path.
QString desktopEntryIconFor(const QString& programPath);
QString desktopEntryIconFor(const QString& programPath, const QStringList& folders);

} // namespace velmor::platform
