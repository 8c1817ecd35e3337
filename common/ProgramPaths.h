#pragma once
// Where the program and every plug-in find their folders and settings files. The program folder is the folder of the
// running program (or, in a plug-in, of the host program path it was handed); PlugIn and BACKEND lie beside it.
// Settings files lie beside the program too, unless that folder does not take new files: then they all lie in
// $XDG_CONFIG_HOME/velmor with the same names and sub-folders. No Qt here: plug-ins use it as well.

#include <functional>
#include <string>
#include <string_view>

namespace velmor {

class ProgramPaths {
public:
    using WritableCheck = std::function<bool(const std::string& folder)>;

    static constexpr std::string_view kPlugInFolderName = "PlugIn";
    static constexpr std::string_view kBackendFolderName = "BACKEND";
    static constexpr std::string_view kProgramIniName = "velmor.ini";
    static constexpr std::string_view kConfigSubfolder = "velmor";

    // The running program's file, as the host hands it to plug-ins.
    static std::string runningProgramFile();
    // The folder of the running program's file.
    static ProgramPaths ofRunningProgram();
    // The folder of the host program path a plug-in was given; the running program's when that path is empty.
    static ProgramPaths ofHostProgram(std::string_view hostExeName);

    // writable decides whether settings may lie beside the program (the real check by default; tests inject one,
    // as root may write anywhere). configHome is the base folder of the fallback.
    explicit ProgramPaths(std::string programFolder, const WritableCheck& writable = defaultWritableCheck(),
                          std::string configHome = userConfigHome());

    const std::string& programFolder() const { return programFolder_; }
    std::string plugInFolder() const;
    std::string backendFolder() const;

    // Folder the settings files lie in, and whether that is the program folder.
    const std::string& settingsFolder() const { return settingsFolder_; }
    bool settingsBesideProgram() const { return settingsFolder_ == programFolder_; }

    // A settings file named as it lies beside the program ("velmor.ini", "PlugIn/VelmorFilter1.ini"). In the fallback
    // folder the missing folders on the way are created, so that the file can be written.
    std::string settingsFile(std::string_view relativeName) const;
    std::string programIniFile() const { return settingsFile(kProgramIniName); }

    // The config base folder of the XDG rules in Folders.h: $XDG_CONFIG_HOME when it is absolute, else the home
    // folder's .config; empty when there is no home at all.
    static std::string userConfigHome();
    static WritableCheck defaultWritableCheck();

    // The decision alone: the program folder when it is writable, else configHome/velmor (the program folder again
    // when there is no config home at all, so that a save there fails visibly instead of going astray).
    static std::string chooseSettingsFolder(const std::string& programFolder, bool programFolderWritable,
                                            const std::string& configHome);

    // The folder part of a file path without a trailing "/" ("/" for a file in the root, "" for a bare name).
    static std::string folderOf(std::string_view path);

private:
    std::string programFolder_;
    std::string settingsFolder_;
};

} // namespace velmor
