/*
 * Shows a directories-only picker that starts at the given folder, falling back to the desktop and
 * then the home folder, and hands back the chosen path cleaned, or empty.
 */
#include "BrowseForFolder.h"

#include "Folders.h"
#include "TShellFolderInfo.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace velmor {

void BrowseForFolder(QWidget* ownerWindow, const QString& prompt, QString& folder, const QString& start) {
    folder.clear();
    QString first = start;
    if (first.isEmpty() || !QDir(first).exists()) first = ShellFolderInfo().Desktop;
    if (!QDir(first).exists()) first = QFile::decodeName(platform::userHome().c_str());
    const QString chosen = QFileDialog::getExistingDirectory(ownerWindow, prompt, first, QFileDialog::ShowDirsOnly);
    // cleanPath drops a trailing separator and collapses ".." parts.
    if (!chosen.isEmpty()) folder = QDir::cleanPath(chosen);
}

} // namespace velmor
