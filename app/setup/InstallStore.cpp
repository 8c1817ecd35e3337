/*
 * Keeps the install facts in the one INI file that installStorePath names. The writers go through
 * update, which loads the file, applies one change and writes it back. The readers open the file
 * afresh on each call and answer "" for a missing file or key. An empty data folder makes every
 * function give up: writers answer false, readers answer empty, and removal does nothing.
 */
#include "InstallStore.h"

#include "Folders.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmor {

namespace {

constexpr const char* kAppPaths = "AppPaths";
constexpr const char* kUninstall = "Uninstall";

std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString text(const std::string& value) { return QString::fromStdString(value); }

// Other sections already in the file survive, since the file is loaded before change runs and then
// written back whole.
bool update(const std::function<void(IniFile&)>& change) {
    const QString path = installStorePath();
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    // The store is ours alone: a link under its name is replaced, never written through.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path)) return false;
    IniFile ini(native(path));
    change(ini);
    return ini.updateFile();
}

} // namespace

QString installStorePath() {
    const std::string data = platform::xdgBaseFolder(platform::XdgBase::Data);
    // With a data folder of "/home/u/.local/share", the store is
    // "/home/u/.local/share/velmor/install.ini".
    return data.empty() ? QString() : QFile::decodeName(QByteArray::fromStdString(data)) + "/velmor/install.ini";
}

bool writeAppPaths(const QString& exe, const QString& folder) {
    return update([&](IniFile& ini) {
        ini.writeString(kAppPaths, "Path", exe.toStdString());
        ini.writeString(kAppPaths, "Folder", folder.toStdString());
    });
}

bool writeUninstallEntry(const QString& exe) {
    return update([&](IniFile& ini) {
        // The command is the program path with " /Uninstall" appended as is.
        ini.writeString(kUninstall, "UninstallString", (exe + " /Uninstall").toStdString());
        ini.writeString(kUninstall, "DisplayName", "Velmor");
    });
}

QString storedProgramFolder() {
    const QString path = installStorePath();
    if (path.isEmpty()) return {};
    return text(IniFile(native(path)).readString(kAppPaths, "Folder", ""));
}

QString storedProgramFile() {
    const QString path = installStorePath();
    if (path.isEmpty()) return {};
    return text(IniFile(native(path)).readString(kAppPaths, "Path", ""));
}

void removeInstallStore() {
    const QString path = installStorePath();
    if (path.isEmpty()) return;
    if (QFileInfo(path).isSymLink()) {
        QFile::remove(path); // not our store: only the link goes
        return;
    }
    if (!QFileInfo::exists(path)) return;
    IniFile ini(native(path));
    ini.eraseSection(kAppPaths);
    ini.eraseSection(kUninstall);
    // The file and its folder go only when no other section remains; rmdir leaves a folder that
    // still holds other files.
    if (ini.readSections().empty()) {
        QFile::remove(path);
        QDir().rmdir(QFileInfo(path).absolutePath());
    } else {
        ini.updateFile();
    }
}

} // namespace velmor
