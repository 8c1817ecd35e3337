#pragma once
// The folder picker: file-system folders only, Prompt as its title, owned by ownerWindow.

#include <QString>

class QWidget;

namespace velmor {

// folder := the chosen folder (no trailing "/" except for the root), or empty when the picker was cancelled.
// start is the folder shown first; empty starts at the desktop folder.
void BrowseForFolder(QWidget* ownerWindow, const QString& prompt, QString& folder, const QString& start = QString());

} // namespace velmor
