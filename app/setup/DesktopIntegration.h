#pragma once
// The program tied into the user's desktop, per user, as freedesktop files (platform/FreedesktopWriter.h), and taken
// out again. Every step answers true on success, false on failure, as the setup chain needs:
//
// - the program group: a menu merge file and its directory entry, with the items for the program, the pages the
//   delivery holds, the uninstall and the home page; the groups of older releases go first, by their fixed file names;
// - a launcher file on the desktop (the folder user-dirs.dirs names) or in another of the user's folders;
// - the home page as an item of the group (there is no browser-neutral favourites folder);
// - associations: velmor.desktop lists the types; in mimeapps.list a direct type gets our ID in front of its default
//   and its added associations, a right-click type at the end of its added associations only (a type that nobody
//   handles yet goes direct); the own types (cue lists, workspaces, schedules) come from a MIME package;
// - the program on the user's PATH (~/.local/bin/velmor, only where nothing else lies under that name).
//
// Every desktop entry carries X-Velmor-Installed=true, and removal takes only such files, links to our program and
// our ID out of mimeapps.list, so the user's earlier default comes back.

#include "ProductInfo.h"
#include "TShellFolderInfo.h"

#include <QString>
#include <QStringList>

namespace velmor {

inline constexpr const char* kDesktopId = "velmor.desktop";
inline constexpr const char* kProductTitle = kProductVersionText;
inline constexpr const char* kProductLongTitle = "Velmor 2.0.0.5 正式版";

// Where the files go: read from the environment when made, so a test's folders count.
struct DesktopPlaces {
    QString home;
    QString configHome;
    QString dataHome;
    TShellFolderInfo folders; // the desktop and the other user folders, read now
    static DesktopPlaces current();
    QString applications() const { return dataHome + QStringLiteral("/applications"); }
    QString mimeAppsList() const { return configHome + QStringLiteral("/mimeapps.list"); }
};

// The MIME types of a file type of the setup lists ("WAV", "MP3", ...); empty for an unknown one.
QStringList mimeTypesOf(const QString& typeName);

// Writes "<folder>/<LinkName>.desktop" (a trailing ".lnk" replaced) launching Target with Arguments in WorkingDir,
// mode 0755. FolderKind as the setup knows it: 1 desktop, 5 documents, 6 and 9 the applications folder, 10 autostart,
// 11 templates; kinds without a folder here fail; any other kind takes LinkName as the whole path.
bool CreateShortcut(const QString& Target, const QString& Arguments, const QString& WorkingDir, int FolderKind,
                    const QString& Description, const QString& LinkName, const TShellFolderInfo& folders);

class DesktopIntegration {
public:
    // exe: the program file (absolute); its folder holds the pages.
    DesktopIntegration(DesktopPlaces places, QString exe);

    // False when exe names no file: Qt gives a path whose folder name is not UTF-8 with replacement characters, or
    // none at all, and the desktop's files (UTF-8) could only name another path. Nothing may be registered then.
    bool programNameReadable() const;

    bool createProgramGroup();
    bool createDesktopShortcut();
    bool createHomePageItem(const QString& address);
    // Registers each type of the list, stopping at the first failure; then writes the files once.
    bool associateTypes(const QStringList& typeNames, bool direct);
    bool registerAppPaths();

    // Takes out everything the steps above put in; failures of single files are passed over.
    void removeAll();

    const QStringList& mimeTypes() const { return mimeTypes_; }
    const DesktopPlaces& places() const { return places_; }

private:
    QString folder() const;
    bool writeProgramEntry();
    bool writeOwnTypes();
    QString entryPath(const QString& fileName) const;

    DesktopPlaces places_;
    QString exe_;
    QStringList mimeTypes_; // listed in velmor.desktop
};

} // namespace velmor
