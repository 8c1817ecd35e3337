/*
 * Works out the program folder, the PlugIn and BACKEND folders beside it, and the settings folder.
 * The settings folder is the program folder when that is writable and a velmor folder under the
 * config home otherwise. The constructor decides this once, and settingsFile later creates folders
 * only in that fallback case.
 */
#include "ProgramPaths.h"

#include "Folders.h"
#include "SystemInfo.h"

#include <filesystem>
#include <system_error>

namespace velmor {

namespace {

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // Adds exactly one "/": "/opt/v" and "PlugIn" give "/opt/v/PlugIn".
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

} // namespace

std::string ProgramPaths::runningProgramFile() { return platform::executablePath(); }

ProgramPaths ProgramPaths::ofRunningProgram() { return ProgramPaths(folderOf(runningProgramFile())); }

ProgramPaths ProgramPaths::ofHostProgram(std::string_view hostExeName) {
    if (hostExeName.empty()) return ofRunningProgram();
    return ProgramPaths(folderOf(hostExeName));
}

ProgramPaths::ProgramPaths(std::string programFolder, const WritableCheck& writable, std::string configHome)
    : programFolder_(std::move(programFolder)) {
    // An empty WritableCheck counts as not writable, which selects the fallback folder.
    const bool canWrite = writable && writable(programFolder_);
    settingsFolder_ = chooseSettingsFolder(programFolder_, canWrite, configHome);
}

std::string ProgramPaths::plugInFolder() const { return joinPath(programFolder_, kPlugInFolderName); }

std::string ProgramPaths::backendFolder() const { return joinPath(programFolder_, kBackendFolderName); }

std::string ProgramPaths::settingsFile(std::string_view relativeName) const {
    const std::string path = joinPath(settingsFolder_, relativeName);
    // The created folder also covers any sub-folder named in relativeName, such as "PlugIn" for
    // "PlugIn/X.ini".
    if (!settingsBesideProgram()) {
        // A failure shows up when the file is written; reading works without the folders.
        std::error_code ignored;
        std::filesystem::create_directories(folderOf(path), ignored);
    }
    return path;
}

std::string ProgramPaths::userConfigHome() { return platform::xdgBaseFolder(platform::XdgBase::Config); }

ProgramPaths::WritableCheck ProgramPaths::defaultWritableCheck() { return platform::folderWritable; }

std::string ProgramPaths::chooseSettingsFolder(const std::string& programFolder, bool programFolderWritable,
                                               const std::string& configHome) {
    // Example: a program in "/opt/v" that cannot be written, with config home "/home/u/.config",
    // gets "/home/u/.config/velmor".
    if (programFolderWritable || configHome.empty()) return programFolder;
    return joinPath(configHome, kConfigSubfolder);
}

std::string ProgramPaths::folderOf(std::string_view path) {
    // "/a/b/c" gives "/a/b", "/c" gives "/", and "c" gives "".
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

} // namespace velmor
