#pragma once
// The settings dialog's values as plain data, with the checks OK runs and the store into the options, so the dialog
// itself only moves values between its controls and this form. Numbers stay the texts the user typed until the
// checks have read them.
//
// The checks run in a fixed order and each failing one adds its message; a default folder that does not exist is
// replaced by the documents folder (with a message) without failing. Stored sizes are brought into the ranges the
// dialog's spin edits offer.

#include "TOptions.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace velmor {

struct SettingsForm {
    // "使用表现"
    bool AddFileToRecentMenu = false, KeepRecentFiles = false, DivideMix = false, DoRecordWhenNewFile = false;
    bool BackupFile = false, DisplayPath = false, UseDefaultRIFFInfo = false, EnableUndo = false;
    bool DisplayPosition = false, RememberLastPath = false, AutoPurgeUndoAfterSave = false;
    bool UseDefaultPathElseLastPath = false;
    QString DefaultPath;
    bool NoMoreUndoRedoDataSizeWarn = false;
    int NoMoreUndoRedoDataSizeWarnAction = 0;
    bool NoMoreCueListOpenSaveTips = false;
    int NoMoreCueListOpenSaveTipsAction = 0;
    QString MaxSamplesPerColumn;
    // "工作"
    QString Threshold, Clipboard, URMBuffer, URDataSizeWarning, TempDir, MixerPath;
    // "RAW格式", "新文件格式": channel index + 1 channels, (sample index + 1) x 8 bits
    QString RawFrequency;
    int RawChannelIndex = 0, RawSampleIndex = 0;
    QString NewFrequency;
    int NewChannelIndex = 0, NewSampleIndex = 0;
    bool ShowDialog = false;
    // "长度格式": 1..4
    int ViewFormat = 1;
    // "默认RIFF信息": the first line of each tag's list
    std::array<QString, kFileInfoListCount> Info;
    // "电平表": range index 0..4; the two radio groups' index 0 means true
    int LevelMeterRangeIndex = 0;
    bool KeepPeak = false, KeepValley = false;
    int DSValueIndex = 0, PowerMethodIndex = 0;
};

struct SettingsMessage {
    QString caption;
    QString text;
};

// What the checks ask of the machine; tests bring their own.
struct SettingsMachine {
    std::function<bool(const QString&)> isFolder;
    std::function<std::optional<uint64_t>(const QString&)> freeBytes;
    QString documentsFolder;
    QString systemTempFolder;
    static SettingsMachine real(const QString& documentsFolder, const QString& systemTempFolder);
};

inline constexpr uint64_t kMinTempFreeBytes = 52428800;

SettingsForm settingsFromOptions(const TOptions& options);
// Runs every check in order; true when all passed. May replace form.DefaultPath.
bool checkSettings(SettingsForm& form, const SettingsMachine& machine, std::vector<SettingsMessage>& messages);
// Writes a checked form into the options (not saved).
void storeSettings(const SettingsForm& form, TOptions& options);

} // namespace velmor
