#pragma once
// The file work of install and uninstall, as plain functions.
//
// The build writes a delivery manifest (velmor.manifest) into the program folder: every file of the delivery, one
// relative path a line. Install moves exactly those files (links as links) and writes what it moved into the target
// as the install manifest (velmor.installed); uninstall deletes exactly those, plus the settings files the program
// makes by known names. So no sweep by name ever takes a user's file that happens to share a generic name.
//
// Failures of single files are passed over where the callers say so; the functions that answer bool stop at the
// first failure.

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmor {

inline constexpr const char* kDeliveryManifestName = "velmor.manifest";
inline constexpr const char* kInstallManifestName = "velmor.installed";
inline constexpr const char* kProgramFileName = "velmor";

// The names of the program's files and settings files (compared in upper case), in their fixed order.
const QStringList& knownFileNames();

// Step receives the list position (from 1) of each matching entry.
using KnownFileStep = std::function<void(int position)>;

// For every entry of folder whose upper-cased name is a known name: with moveIni, an ".INI" file moves to
// moveTarget + its name (never over an existing file); every other match is deleted, when deletable is given only if
// its name is in it (the names a previous install manifest lists). Links are removed, never followed; a folder that is
// a link is left alone.
void DeleteKnownFiles(const QString& folder, const QString& moveTarget, bool moveIni, const KnownFileStep& step,
                      const QSet<QString>* deletable = nullptr);

// The four numbers of the file's version note joined by "."; empty when the file has none; unchanged when the file
// does not exist. Read as data: nothing is loaded or run.
void GetFileVersionText(const QString& fileName, QString& version);

// Dotted versions compared number by number (a missing number is 0): negative, 0 or positive. A text that is not
// dotted numbers compares as bytes.
int compareVersions(const QString& a, const QString& b);

// The old settings, left under "_" names below sourceFolder by the sweep, merged into the new ones there; nothing when
// oldVersion is older than 1.7.0.7111. Every "_" INI file below sourceFolder is gone afterwards (when it ran).
void MergeSettings(const QString& sourceFolder, const QString& oldVersion);

// A manifest's relative paths; empty when missing or when a line is absolute or climbs out with "..".
QStringList readManifest(const QString& file);
bool writeManifest(const QString& file, const QStringList& paths);

// Moves folder-relative files from source to target (folders made as needed): by rename, else by copy and delete; a
// link is made again as the same link. False at the first file that cannot be moved.
bool moveFiles(const QString& source, const QString& target, const QStringList& paths);

// Deletes the listed files of folder (links included, never followed; a missing one is passed over), then the folders
// they lay in when empty, deepest first, and folder itself when empty. Nothing is deleted through a link: a folder of
// the list that is a link is removed as the link.
void removeInstalledFiles(const QString& folder, const QStringList& paths);

} // namespace velmor
