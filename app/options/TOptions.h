#pragma once
// Every program setting and the program's INI file. The one instance, Options, is made and loaded by main() before
// the main window and saved when the main window closes; the settings dialog and setup save it as well. Sections the
// recent-file list and the dialog presets own live in the same file and are left as they are. Each setting is declared
// once, in a table of section, key, member, default and valid values that Load and Save both walk. A damaged value
// loads valid, and never as a more destructive answer than the one it stands for.

#include "WaveFormatRules.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <cstdint>
#include <functional>

struct TToolItem {
    QString MItemCaption;
    QString Execution;
    QString WorkingDir;
    QString Parameters;
};

// What the options take from the machine and the desktop. ForProgram() gives the program's; tests bring their own.
struct TOptionsEnvironment {
    QString IniFileName;                      // the program's INI file
    QString PersonalFolder;                   // the user's documents folder: default of DefaultPath
    std::function<uint64_t()> PhysicalMemory; // bytes; 0 = unknown
    std::function<QString()> SystemTempPath;  // used when TempDir is empty or no folder
    QStringList MixerPrograms;                // looked up in PATH, first found = default mixer path

    // velmor.ini in the settings folder of the running program (beside it, or under XDG config when that folder
    // takes no files), the private temporary folder, pavucontrol as the mixer.
    static TOptionsEnvironment ForProgram(const QString& personalFolder);
};

class TOptions {
public:
    // Ranges a loaded value is brought into: those the settings dialog offers. A memory threshold thus never
    // exceeds what the 32-bit byte fields of the plug-in contract carry.
    static constexpr int32_t kMinThresholdOfMemoryOrDisk = 256, kMaxThresholdOfMemoryOrDisk = 524288;
    static constexpr int32_t kMinThresholdOfClipboard = 64, kMaxThresholdOfClipboard = 131072;
    static constexpr int32_t kMinURMBufferSize = 384, kMaxURMBufferSize = 1024;
    static constexpr int32_t kMinURDataSizeWarning = 64, kMaxURDataSizeWarning = 524288;
    static constexpr int32_t kMinMaxSamplesPerColumn = 10, kMaxMaxSamplesPerColumn = 200;
    static constexpr int32_t kMaxSamplesPerSecond = 48000;
    static constexpr int32_t kMaxDeviceNumber = 15; // -1 is the wave mapper
    // The level meter's ranges in decibels, as the settings dialog lists them.
    static constexpr int32_t kLevelMeterRanges[] = {24, 42, 60, 78, 90};

    // Every field zero or empty, as before the first Load.
    explicit TOptions(TOptionsEnvironment environment);

    // Reads every setting with its default and applies the derived values. False only when the file exists but
    // could not be read (the settings are then the defaults).
    bool Load();
    // Writes every setting into the file, keeping the other sections. False when the file could not be written or
    // a value was refused; error then tells why.
    bool Save(QString* error = nullptr);
    void GetDefaultMixerPath(QString& path) const;

    const QString& IniFileName() const { return env_.IniFileName; }

    // "General"
    bool FirstRun = false;
    bool Installed = false;
    QString InstallLocation;
    bool AddFileToRecentMenu = false;
    bool KeepRecentFiles = false;
    bool DivideMix = false;
    bool DoRecordWhenNewFile = false;
    bool BackupFile = false;
    bool DisplayPath = false;
    int32_t ViewFormat = 0;
    bool UseDefaultRIFFInfo = false;
    bool EnableUndo = false;
    bool RememberLastPath = false;
    QString LastOpenPath;
    QString LastSavePath;
    bool AutoPurgeUndoAfterSave = false;
    bool UseDefaultPathElseLastPath = false;
    QString DefaultPath;
    bool NoMoreUndoRedoDataSizeWarn = false;
    int32_t NoMoreUndoRedoDataSizeWarnAction = 0;
    bool NoMoreCueListOpenSaveTips = false;
    int32_t NoMoreCueListOpenSaveTipsAction = 0;
    // "Disk" (sizes in KB)
    int32_t ThresholdOfMemoryOrDisk = 0;
    int32_t ThresholdOfClipboard = 0;
    int32_t URMBufferSize = 0;
    int32_t URDataSizeWarning = 0;
    QString TempDir;
    QString MixerPath;
    // "Device"
    int32_t DeviceNumber = 0;
    QString DeviceName;
    // "RAW Format", "NewFileFormat"
    TWaveFormatRecord RawFormat{};
    TWaveFormatRecord NewFileFormat{};
    bool ShowDialog = false;
    // "Level Meter"
    int32_t LevelMeterRange = 0;
    bool LevelMeterKeepPeak = false;
    bool LevelMeterKeepValley = false;
    bool LevelMeterDSValue = false;
    bool LevelMeterMethod = false;
    // "Display"
    bool DisplayPosition = false;
    int32_t PageControlMultiFunctionWidth = 0;
    int32_t MaxSamplesPerColumn = 0;
    // "DefaultRIFFInfo": list i - 1 belongs to INFO tag i; only the first line is stored.
    std::array<QStringList, kFileInfoListCount> DefaultRIFFInfo;
    // The four tool-list sections.
    QVector<TToolItem> Tools;

private:
    int32_t DerivedThresholdOfMemoryOrDisk() const;

    TOptionsEnvironment env_;
};

// The program's one instance; main() sets it for the run.
extern TOptions* Options;
