/*
 * Translates between the stored options and the dialog's plain-data form, and validates the form.
 * settingsFromOptions turns numbers into decimal text and flags or wave formats into radio and
 * combo indices. checkSettings parses those texts, queues one message per failed check and may
 * swap the default folder. storeSettings parses the texts again and writes the options; it never
 * rejects text but falls back to a range minimum or 44100, so the expected order is read, check,
 * then store. Folder and free-space questions go through a SettingsMachine, so the checks can be
 * given other answers than the disk's.
 */
#include "SettingsForm.h"

#include "EngineCaptions.h"
#include "SystemInfo.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace velmor {

namespace {

// Trims spaces and parses a base-10 32-bit integer: " 512 " gives 512, while "", "12KB" or a
// number too big for int32 give nullopt.
std::optional<int32_t> integer(const QString& text) {
    bool ok = false;
    int32_t value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int32_t>(value) : std::nullopt;
}

// Finds the position of a range value in the five-entry kLevelMeterRanges; a value that is not in
// the table maps to index 0.
int rangeIndex(int32_t range) {
    for (int i = 0; i < 5; ++i)
        if (TOptions::kLevelMeterRanges[i] == range) return i;
    return 0;
}

} // namespace

// An empty path is never a folder here. Free space comes from the platform call and may be absent,
// which makes checkSettings skip the space check.
SettingsMachine SettingsMachine::real(const QString& documentsFolder, const QString& systemTempFolder) {
    return {[](const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); },
            [](const QString& path) { return platform::freeDiskSpace(path.toStdString()); }, documentsFolder,
            systemTempFolder};
}

SettingsForm settingsFromOptions(const TOptions& o) {
    SettingsForm f;
    f.AddFileToRecentMenu = o.AddFileToRecentMenu;
    f.KeepRecentFiles = o.KeepRecentFiles;
    f.DivideMix = o.DivideMix;
    f.DoRecordWhenNewFile = o.DoRecordWhenNewFile;
    f.BackupFile = o.BackupFile;
    f.DisplayPath = o.DisplayPath;
    f.UseDefaultRIFFInfo = o.UseDefaultRIFFInfo;
    f.EnableUndo = o.EnableUndo;
    f.DisplayPosition = o.DisplayPosition;
    f.RememberLastPath = o.RememberLastPath;
    f.AutoPurgeUndoAfterSave = o.AutoPurgeUndoAfterSave;
    f.UseDefaultPathElseLastPath = o.UseDefaultPathElseLastPath;
    f.DefaultPath = o.DefaultPath;
    f.NoMoreUndoRedoDataSizeWarn = o.NoMoreUndoRedoDataSizeWarn;
    f.NoMoreUndoRedoDataSizeWarnAction = o.NoMoreUndoRedoDataSizeWarnAction;
    f.NoMoreCueListOpenSaveTips = o.NoMoreCueListOpenSaveTips;
    f.NoMoreCueListOpenSaveTipsAction = o.NoMoreCueListOpenSaveTipsAction;
    // Sizes become decimal text because the form keeps what the edits show until the checks parse
    // it.
    f.MaxSamplesPerColumn = QString::number(o.MaxSamplesPerColumn);
    f.Threshold = QString::number(o.ThresholdOfMemoryOrDisk);
    f.Clipboard = QString::number(o.ThresholdOfClipboard);
    f.URMBuffer = QString::number(o.URMBufferSize);
    f.URDataSizeWarning = QString::number(o.URDataSizeWarning);
    f.TempDir = o.TempDir;
    f.MixerPath = o.MixerPath;
    f.RawFrequency = QString::number(o.RawFormat.SamplesPerSec);
    // Only exactly 2 channels selects the second radio, so any other count shows as mono; likewise
    // only 16 bits selects the second sample radio.
    f.RawChannelIndex = o.RawFormat.Channels == 2 ? 1 : 0;
    f.RawSampleIndex = o.RawFormat.BitsPerSample == 16 ? 1 : 0;
    f.NewFrequency = QString::number(o.NewFileFormat.SamplesPerSec);
    f.NewChannelIndex = o.NewFileFormat.Channels == 2 ? 1 : 0;
    f.NewSampleIndex = o.NewFileFormat.BitsPerSample == 16 ? 1 : 0;
    f.ShowDialog = o.ShowDialog;
    // A ViewFormat outside 1..4 is shown as 1, so one length-format button is always checked.
    f.ViewFormat = o.ViewFormat >= 1 && o.ViewFormat <= 4 ? o.ViewFormat : 1;
    // Each tag's list shows only its first line; an empty list gives an empty string.
    for (int i = 0; i < kFileInfoListCount; ++i) f.Info[size_t(i)] = o.DefaultRIFFInfo[size_t(i)].value(0);
    f.LevelMeterRangeIndex = rangeIndex(o.LevelMeterRange);
    f.KeepPeak = o.LevelMeterKeepPeak;
    f.KeepValley = o.LevelMeterKeepValley;
    // A true flag maps to index 0, the first radio, matching the reverse mapping in storeSettings.
    f.DSValueIndex = o.LevelMeterDSValue ? 0 : 1;
    f.PowerMethodIndex = o.LevelMeterMethod ? 0 : 1;
    return f;
}

bool checkSettings(SettingsForm& f, const SettingsMachine& machine, std::vector<SettingsMessage>& messages) {
    bool ok = true;
    // Records the message and marks the result failed; the caption defaults to the error caption,
    // and only the free-space check passes the warning one.
    auto fail = [&](const QString& text, const QString& caption = kErrorCaption) {
        messages.push_back({caption, text});
        ok = false;
    };
    // An invalid default folder is reported but does not fail the checks: the form gets the
    // documents folder, which BtnOKClick writes back into the edit.
    if (!machine.isFolder(f.DefaultPath)) {
        messages.push_back({kErrorCaption, "默认打开、保存文件夹路径无效，已使用系统设置。"});
        f.DefaultPath = machine.documentsFolder;
    }
    if (!integer(f.Threshold)) fail("文件大小阀值无效");
    if (!integer(f.Clipboard)) fail("剪贴板数据阀值无效");
    // The buffer size must parse and be at least kMinURMBufferSize; no upper bound is checked
    // here, storeSettings clamps it instead.
    if (auto v = integer(f.URMBuffer); !v || *v < TOptions::kMinURMBufferSize)
        fail("重复/撤销缓冲区阀值无效，至少为384KB");
    if (!integer(f.URDataSizeWarning)) fail("无效的重复/撤销数据量警告值");
    // The result is kept because the free-space check below needs to know which folder to measure.
    bool tempFolder = machine.isFolder(f.TempDir);
    if (!tempFolder) fail("临时文件文件夹路径无效");
    // A frequency or column value that is no number gets its check's message too.
    if (auto v = integer(f.RawFrequency); !v || *v < 1 || *v > TOptions::kMaxSamplesPerSecond) fail("无效RAW频率");
    if (auto v = integer(f.NewFrequency); !v || *v < 1 || *v > TOptions::kMaxSamplesPerSecond) fail("无效新文件频率");
    if (auto v = integer(f.MaxSamplesPerColumn);
        !v || *v < TOptions::kMinMaxSamplesPerColumn || *v > TOptions::kMaxMaxSamplesPerColumn)
        fail("无效的剪贴板显示精细程度值，必须在10-200之间。");
    // With a valid temp dir its drive is measured; otherwise the system temp folder is, so a space
    // warning can follow a folder error.
    QString spaceFolder = tempFolder ? f.TempDir : machine.systemTempFolder;
    // Unknown free space skips the check. kMinTempFreeBytes is 52428800 = 50 x 1024 x 1024 bytes;
    // anything less fails with the warning caption.
    if (auto free = machine.freeBytes(spaceFolder); free && *free < kMinTempFreeBytes)
        fail("临时文件存放驱动器可用空间少于50M，请设置为其他驱动器", kWarningCaption);
    return ok;
}

void storeSettings(const SettingsForm& f, TOptions& o) {
    // Text that does not parse becomes min, then the value is held inside min..max: with min 10
    // and max 200, "abc" stores 10 and "500" stores 200.
    auto clamped = [](const QString& text, int32_t min, int32_t max) {
        return std::clamp(integer(text).value_or(min), min, max);
    };
    o.AddFileToRecentMenu = f.AddFileToRecentMenu;
    o.KeepRecentFiles = f.KeepRecentFiles;
    o.DivideMix = f.DivideMix;
    o.DoRecordWhenNewFile = f.DoRecordWhenNewFile;
    o.BackupFile = f.BackupFile;
    o.DisplayPath = f.DisplayPath;
    o.UseDefaultRIFFInfo = f.UseDefaultRIFFInfo;
    o.EnableUndo = f.EnableUndo;
    o.DisplayPosition = f.DisplayPosition;
    o.RememberLastPath = f.RememberLastPath;
    // Turning off remembering forgets both the last open and the last save path at once.
    if (!o.RememberLastPath) {
        o.LastOpenPath.clear();
        o.LastSavePath.clear();
    }
    o.AutoPurgeUndoAfterSave = f.AutoPurgeUndoAfterSave;
    o.UseDefaultPathElseLastPath = f.UseDefaultPathElseLastPath;
    o.DefaultPath = f.DefaultPath;
    o.NoMoreUndoRedoDataSizeWarn = f.NoMoreUndoRedoDataSizeWarn;
    o.NoMoreUndoRedoDataSizeWarnAction = f.NoMoreUndoRedoDataSizeWarnAction;
    o.NoMoreCueListOpenSaveTips = f.NoMoreCueListOpenSaveTips;
    o.NoMoreCueListOpenSaveTipsAction = f.NoMoreCueListOpenSaveTipsAction;
    o.MaxSamplesPerColumn =
        clamped(f.MaxSamplesPerColumn, TOptions::kMinMaxSamplesPerColumn, TOptions::kMaxMaxSamplesPerColumn);
    o.ThresholdOfMemoryOrDisk =
        clamped(f.Threshold, TOptions::kMinThresholdOfMemoryOrDisk, TOptions::kMaxThresholdOfMemoryOrDisk);
    o.ThresholdOfClipboard =
        clamped(f.Clipboard, TOptions::kMinThresholdOfClipboard, TOptions::kMaxThresholdOfClipboard);
    o.URMBufferSize = clamped(f.URMBuffer, TOptions::kMinURMBufferSize, TOptions::kMaxURMBufferSize);
    o.URDataSizeWarning =
        clamped(f.URDataSizeWarning, TOptions::kMinURDataSizeWarning, TOptions::kMaxURDataSizeWarning);
    o.TempDir = f.TempDir;
    o.MixerPath = f.MixerPath;
    // A frequency that does not parse stores 44100; channel index 0 or 1 gives 1 or 2 channels,
    // and sample index 0 or 1 gives 8 or 16 bits.
    o.RawFormat = MakeWaveFormat(uint32_t(integer(f.RawFrequency).value_or(44100)), uint32_t(f.RawChannelIndex + 1),
                                 uint32_t((f.RawSampleIndex + 1) * 8));
    o.NewFileFormat = MakeWaveFormat(uint32_t(integer(f.NewFrequency).value_or(44100)), uint32_t(f.NewChannelIndex + 1),
                                     uint32_t((f.NewSampleIndex + 1) * 8));
    o.ShowDialog = f.ShowDialog;
    o.ViewFormat = f.ViewFormat;
    // Each tag list is replaced, not merged: a non-empty text becomes its single entry and an
    // empty text leaves the list empty.
    for (int i = 0; i < kFileInfoListCount; ++i) {
        QStringList& list = o.DefaultRIFFInfo[size_t(i)];
        list.clear();
        if (!f.Info[size_t(i)].isEmpty()) list << f.Info[size_t(i)];
    }
    // The index is clamped to 0..4 before indexing, so it stays inside the five-entry table.
    o.LevelMeterRange = TOptions::kLevelMeterRanges[std::clamp(f.LevelMeterRangeIndex, 0, 4)];
    o.LevelMeterKeepPeak = f.KeepPeak;
    o.LevelMeterKeepValley = f.KeepValley;
    // Radio index 0 stands for true in both groups, mirroring settingsFromOptions.
    o.LevelMeterDSValue = f.DSValueIndex == 0;
    o.LevelMeterMethod = f.PowerMethodIndex == 0;
}

} // namespace velmor
