#pragma once
// The user's shell folders, read once: the XDG user dirs (user-dirs.dirs in the config base folder) and the
// freedesktop base folders, both by the one rule of platform/Folders.h. Folder fields have no trailing "/"; TempPath
// has one. A field is empty when there is nothing like it.

#include <QString>

namespace velmor {

class TShellFolderInfo {
public:
    // Reads the environment and the user-dirs file now.
    TShellFolderInfo();

    QString Desktop;
    QString Favorites;
    QString Fonts;
    QString NetHood;
    QString Personal;
    QString Programs;
    QString Recent;
    QString SendTo;
    QString StartMenu;
    QString Startup;
    QString Templates;
    QString AppData;
    QString QuickLaunch;
    QString WindowsDir;
    QString SystemDir;
    QString TempPath;

    // The private temporary folder (platform::defaultTempFolder: velmor/tmp in the XDG cache folder, mode 0700);
    // empty when it cannot be made or is not a real folder of this user's own.
    static QString privateTempFolder();
};

// The one instance, made on first use and fixed for the run.
const TShellFolderInfo& ShellFolderInfo();

} // namespace velmor
