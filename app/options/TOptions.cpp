#include "TOptions.h"

#include "IniFile.h"
#include "PlFileOps.h"
#include "PlSystemInfo.h"
#include "ProgramPaths.h"
#include "RiffInfoTable.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <string>

TOptions* Options = nullptr;

namespace {

const char* const kGeneral = "General";
const char* const kDisk = "Disk";
const char* const kDevice = "Device";
const char* const kRawFormat = "RAW Format";
const char* const kNewFileFormat = "NewFileFormat";
const char* const kLevelMeter = "Level Meter";
const char* const kDisplay = "Display";
const char* const kDefaultRIFFInfo = "DefaultRIFFInfo";
const char* const kToolSections[4] = {"ToolsListMItemCaption", "ToolsListExecution", "ToolsListWorkingDir",
                                      "ToolsListParameters"};

// The INFO identifier of file-information list i.
std::string riffInfoId(int i) { return std::string(RIFFInfoDetail.IDs[i + 1]); }

const int32_t kLevelMeterRanges[] = {24, 42, 60, 78, 90};

constexpr uint32_t kDefaultSamplesPerSecond = 22050;

QString readText(const IniFile& ini, const char* section, const char* key, const QString& defaultValue) {
    return QString::fromStdString(ini.readString(section, key, defaultValue.toStdString()));
}

// A stored size of 0 or less counts as unset; anything else is brought into the range.
int32_t sizeInRange(int32_t value, int32_t lo, int32_t hi, int32_t unset) {
    return value <= 0 ? unset : std::clamp(value, lo, hi);
}

int32_t oneOf(int32_t value, std::initializer_list<int32_t> allowed, int32_t fallback) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end() ? value : fallback;
}

TWaveFormatRecord readFormat(const IniFile& ini, const char* section) {
    int32_t rate = ini.readInteger(section, "SamplesPerSecond", kDefaultSamplesPerSecond);
    if (rate < 1 || rate > TOptions::kMaxSamplesPerSecond) rate = kDefaultSamplesPerSecond;
    const int32_t channels = oneOf(ini.readInteger(section, "Channels", 1), {1, 2}, 1);
    const int32_t bits = oneOf(ini.readInteger(section, "BitsPerSample", 8), {8, 16}, 8);
    return MakeWaveFormat(static_cast<uint32_t>(rate), static_cast<uint32_t>(channels), static_cast<uint32_t>(bits));
}

// Collects the refusals of one save, so that the rest is still written and the caller hears of it.
class IniWriter {
public:
    explicit IniWriter(IniFile& ini) : ini_(ini) {}
    void text(const char* section, const std::string& key, const QString& value) {
        note(ini_.writeString(section, key, value.toStdString()), section, key);
    }
    void integer(const char* section, const char* key, int64_t value) {
        note(ini_.writeInt64(section, key, value), section, key);
    }
    void flag(const char* section, const char* key, bool value) {
        note(ini_.writeBool(section, key, value), section, key);
    }
    void format(const char* section, const TWaveFormatRecord& f) {
        integer(section, "SamplesPerSecond", f.SamplesPerSec);
        integer(section, "Channels", f.Channels);
        integer(section, "BitsPerSample", f.BitsPerSample);
    }
    const QString& firstRefusal() const { return refused_; }

private:
    void note(bool ok, const char* section, const std::string& key) {
        if (!ok && refused_.isEmpty())
            refused_ = QStringLiteral("value of [%1] %2 refused (line break in the text)")
                           .arg(QString::fromUtf8(section), QString::fromStdString(key));
    }
    IniFile& ini_;
    QString refused_;
};

void loadGeneral(TOptions& o, const IniFile& ini, const QString& personalFolder) {
    o.FirstRun = ini.readBool(kGeneral, "FirstRun", true);
    o.Installed = ini.readBool(kGeneral, "Installed", false);
    o.InstallLocation = readText(ini, kGeneral, "InstallLocation", {});
    o.AddFileToRecentMenu = ini.readBool(kGeneral, "AddFileToRecentMenu", false);
    o.KeepRecentFiles = ini.readBool(kGeneral, "KeepRecentFiles", false);
    o.DivideMix = ini.readBool(kGeneral, "DivideMix", true);
    o.DoRecordWhenNewFile = ini.readBool(kGeneral, "DoRecordWhenNewFile", true);
    o.BackupFile = ini.readBool(kGeneral, "BackupFile", true);
    o.DisplayPath = ini.readBool(kGeneral, "DisplayPath", true);
    o.ViewFormat = oneOf(ini.readInteger(kGeneral, "ViewFormat", 1), {1, 2, 3, 4}, 1);
    o.UseDefaultRIFFInfo = ini.readBool(kGeneral, "UseDefaultRIFFInfo", false);
    o.EnableUndo = ini.readBool(kGeneral, "EnableUndo", true);
    o.RememberLastPath = ini.readBool(kGeneral, "RememberLastPath", true);
    o.LastOpenPath = readText(ini, kGeneral, "LastOpenPath", {});
    o.LastSavePath = readText(ini, kGeneral, "LastSavePath", {});
    o.AutoPurgeUndoAfterSave = ini.readBool(kGeneral, "AutoPurgeUndoAfterSave", false);
    o.UseDefaultPathElseLastPath = ini.readBool(kGeneral, "UseDefaultPathElseLastPath", false);
    o.DefaultPath = readText(ini, kGeneral, "DefaultPath", personalFolder);
    o.NoMoreUndoRedoDataSizeWarn = ini.readBool(kGeneral, "NoMoreUndoRedoDataSizeWarn", false);
    o.NoMoreUndoRedoDataSizeWarnAction =
        oneOf(ini.readInteger(kGeneral, "NoMoreUndoRedoDataSizeWarnAction", 0), {0, 1}, 0);
    o.NoMoreCueListOpenSaveTips = ini.readBool(kGeneral, "NoMoreCueListOpenSaveTips", false);
    o.NoMoreCueListOpenSaveTipsAction =
        oneOf(ini.readInteger(kGeneral, "NoMoreCueListOpenSaveTipsAction", 0), {0, 1}, 0);
}

void saveGeneral(const TOptions& o, IniWriter& w) {
    w.flag(kGeneral, "FirstRun", o.FirstRun);
    w.flag(kGeneral, "Installed", o.Installed);
    w.text(kGeneral, "InstallLocation", o.InstallLocation);
    w.flag(kGeneral, "AddFileToRecentMenu", o.AddFileToRecentMenu);
    w.flag(kGeneral, "KeepRecentFiles", o.KeepRecentFiles);
    w.flag(kGeneral, "DivideMix", o.DivideMix);
    w.flag(kGeneral, "DoRecordWhenNewFile", o.DoRecordWhenNewFile);
    w.flag(kGeneral, "BackupFile", o.BackupFile);
    w.flag(kGeneral, "DisplayPath", o.DisplayPath);
    w.integer(kGeneral, "ViewFormat", o.ViewFormat);
    w.flag(kGeneral, "UseDefaultRIFFInfo", o.UseDefaultRIFFInfo);
    w.flag(kGeneral, "EnableUndo", o.EnableUndo);
    w.flag(kGeneral, "RememberLastPath", o.RememberLastPath);
    w.text(kGeneral, "LastOpenPath", o.LastOpenPath);
    w.text(kGeneral, "LastSavePath", o.LastSavePath);
    w.flag(kGeneral, "AutoPurgeUndoAfterSave", o.AutoPurgeUndoAfterSave);
    w.flag(kGeneral, "UseDefaultPathElseLastPath", o.UseDefaultPathElseLastPath);
    w.text(kGeneral, "DefaultPath", o.DefaultPath);
    w.flag(kGeneral, "NoMoreUndoRedoDataSizeWarn", o.NoMoreUndoRedoDataSizeWarn);
    w.integer(kGeneral, "NoMoreUndoRedoDataSizeWarnAction", o.NoMoreUndoRedoDataSizeWarnAction);
    w.flag(kGeneral, "NoMoreCueListOpenSaveTips", o.NoMoreCueListOpenSaveTips);
    w.integer(kGeneral, "NoMoreCueListOpenSaveTipsAction", o.NoMoreCueListOpenSaveTipsAction);
}

void saveDisk(const TOptions& o, IniWriter& w) {
    w.integer(kDisk, "ThresholdOfMemoryOrDisk", o.ThresholdOfMemoryOrDisk);
    w.integer(kDisk, "ThresholdOfClipboard", o.ThresholdOfClipboard);
    w.integer(kDisk, "URMBufferSize", o.URMBufferSize);
    w.integer(kDisk, "URDataSizeWarning", o.URDataSizeWarning);
    w.text(kDisk, "TempDir", o.TempDir);
    w.text(kDisk, "MixerPath", o.MixerPath);
}

void loadMeterAndDisplay(TOptions& o, const IniFile& ini) {
    o.LevelMeterRange = ini.readInteger(kLevelMeter, "LevelMeterRange", 90);
    if (std::find(std::begin(kLevelMeterRanges), std::end(kLevelMeterRanges), o.LevelMeterRange) ==
        std::end(kLevelMeterRanges))
        o.LevelMeterRange = 90;
    o.LevelMeterKeepPeak = ini.readBool(kLevelMeter, "LevelMeterKeepPeak", false);
    o.LevelMeterKeepValley = ini.readBool(kLevelMeter, "LevelMeterKeepValley", false);
    o.LevelMeterDSValue = ini.readBool(kLevelMeter, "LevelMeterDSValue", false);
    o.LevelMeterMethod = ini.readBool(kLevelMeter, "LevelMeterMethod", true);
    o.DisplayPosition = ini.readBool(kDisplay, "DisplayPosition", false);
    o.PageControlMultiFunctionWidth = std::max(1, ini.readInteger(kDisplay, "PageControlMultiFunctionWidth", 1));
    // The thumbnails divide by it.
    o.MaxSamplesPerColumn = sizeInRange(ini.readInteger(kDisplay, "MaxSamplesPerColumn", 100),
                                        TOptions::kMinMaxSamplesPerColumn, TOptions::kMaxMaxSamplesPerColumn, 100);
}

void saveDeviceFormatsMeterDisplay(const TOptions& o, IniWriter& w) {
    w.integer(kDevice, "DeviceNumber", o.DeviceNumber);
    w.text(kDevice, "DeviceName", o.DeviceName);
    w.format(kRawFormat, o.RawFormat);
    w.format(kNewFileFormat, o.NewFileFormat);
    w.flag(kNewFileFormat, "ShowDialog", o.ShowDialog);
    w.integer(kLevelMeter, "LevelMeterRange", o.LevelMeterRange);
    w.flag(kLevelMeter, "LevelMeterKeepPeak", o.LevelMeterKeepPeak);
    w.flag(kLevelMeter, "LevelMeterKeepValley", o.LevelMeterKeepValley);
    w.flag(kLevelMeter, "LevelMeterDSValue", o.LevelMeterDSValue);
    w.flag(kLevelMeter, "LevelMeterMethod", o.LevelMeterMethod);
    w.flag(kDisplay, "DisplayPosition", o.DisplayPosition);
    w.integer(kDisplay, "PageControlMultiFunctionWidth", o.PageControlMultiFunctionWidth);
    w.integer(kDisplay, "MaxSamplesPerColumn", o.MaxSamplesPerColumn);
}

void loadRiffInfoAndTools(TOptions& o, const IniFile& ini) {
    for (int i = 0; i < kFileInfoListCount; ++i)
        o.DefaultRIFFInfo[i] = QStringList{readText(ini, kDefaultRIFFInfo, riffInfoId(i).c_str(), {})};
    o.Tools.clear();
    const std::vector<std::string> captions = readIniList(ini, kToolSections[0]);
    for (size_t n = 0; n < captions.size(); ++n) {
        const std::string key = std::to_string(n);
        auto other = [&](int section) {
            return QString::fromStdString(ini.readString(kToolSections[section], key, ""));
        };
        o.Tools.append(TToolItem{QString::fromStdString(captions[n]), other(1), other(2), other(3)});
    }
}

void saveRiffInfoAndTools(const TOptions& o, IniFile& ini, IniWriter& w) {
    for (int i = 0; i < kFileInfoListCount; ++i) {
        const QStringList& list = o.DefaultRIFFInfo[i];
        w.text(kDefaultRIFFInfo, riffInfoId(i).c_str(), list.isEmpty() ? QString() : list.first());
    }
    for (const char* section : kToolSections) ini.eraseSection(section);
    for (qsizetype n = 0; n < o.Tools.size(); ++n) {
        const std::string key = std::to_string(n);
        const TToolItem& tool = o.Tools[n];
        w.text(kToolSections[0], key, tool.MItemCaption);
        w.text(kToolSections[1], key, tool.Execution);
        w.text(kToolSections[2], key, tool.WorkingDir);
        w.text(kToolSections[3], key, tool.Parameters);
    }
}

std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

} // namespace

TOptionsEnvironment TOptionsEnvironment::ForProgram(const QString& personalFolder) {
    TOptionsEnvironment env;
    env.IniFileName = QFile::decodeName(ProgramPaths::ofRunningProgram().programIniFile().c_str());
    env.PersonalFolder = personalFolder;
    env.PhysicalMemory = platform::plPhysicalMemoryBytes;
    env.SystemTempPath = [] { return QFile::decodeName(platform::plDefaultTempFolder().c_str()); };
    env.MixerPrograms = {QStringLiteral("pavucontrol"), QStringLiteral("pavucontrol-qt")};
    return env;
}

TOptions::TOptions(TOptionsEnvironment environment) : env_(std::move(environment)) {}

int32_t TOptions::DerivedThresholdOfMemoryOrDisk() const {
    const uint64_t memory = env_.PhysicalMemory ? env_.PhysicalMemory() : 0;
    if (memory == 0) return kMaxThresholdOfMemoryOrDisk;
    // A quarter of the memory, in KB.
    const uint64_t quarterKb = memory >> 12;
    return static_cast<int32_t>(
        std::clamp<uint64_t>(quarterKb, kMinThresholdOfMemoryOrDisk, kMaxThresholdOfMemoryOrDisk));
}

void TOptions::GetDefaultMixerPath(QString& path) const {
    path.clear();
    for (const QString& name : env_.MixerPrograms) {
        path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty()) return;
    }
}

bool TOptions::Load() {
    const IniFile ini(nativePath(env_.IniFileName));
    loadGeneral(*this, ini, env_.PersonalFolder);

    ThresholdOfMemoryOrDisk =
        sizeInRange(ini.readInteger(kDisk, "ThresholdOfMemoryOrDisk", 0), kMinThresholdOfMemoryOrDisk,
                    kMaxThresholdOfMemoryOrDisk, DerivedThresholdOfMemoryOrDisk());
    ThresholdOfClipboard = sizeInRange(
        ini.readInteger(kDisk, "ThresholdOfClipboard", 0), kMinThresholdOfClipboard, kMaxThresholdOfClipboard,
        std::clamp(ThresholdOfMemoryOrDisk / 4, kMinThresholdOfClipboard, kMaxThresholdOfClipboard));
    URMBufferSize =
        sizeInRange(ini.readInteger(kDisk, "URMBufferSize", 384), kMinURMBufferSize, kMaxURMBufferSize, 384);
    URDataSizeWarning = sizeInRange(ini.readInteger(kDisk, "URDataSizeWarning", 8192), kMinURDataSizeWarning,
                                    kMaxURDataSizeWarning, 8192);

    TempDir = readText(ini, kDisk, "TempDir", {});
    if (TempDir.isEmpty() || !QFileInfo(TempDir).isDir())
        TempDir = env_.SystemTempPath ? env_.SystemTempPath() : QString();

    QString defaultMixer;
    GetDefaultMixerPath(defaultMixer);
    MixerPath = readText(ini, kDisk, "MixerPath", defaultMixer);
    if (!QFileInfo(MixerPath).isFile()) MixerPath = defaultMixer;

    DeviceNumber = ini.readInteger(kDevice, "DeviceNumber", 0);
    if (DeviceNumber < -1 || DeviceNumber > kMaxDeviceNumber) DeviceNumber = 0;
    DeviceName = readText(ini, kDevice, "DeviceName", {});
    RawFormat = readFormat(ini, kRawFormat);
    NewFileFormat = readFormat(ini, kNewFileFormat);
    ShowDialog = ini.readBool(kNewFileFormat, "ShowDialog", false);
    loadMeterAndDisplay(*this, ini);
    loadRiffInfoAndTools(*this, ini);
    return ini.loadState() != IniFile::LoadState::Unreadable;
}

bool TOptions::Save(QString* error) {
    IniFile ini(nativePath(env_.IniFileName));
    IniWriter writer(ini);
    saveGeneral(*this, writer);
    saveDisk(*this, writer);
    saveDeviceFormatsMeterDisplay(*this, writer);
    saveRiffInfoAndTools(*this, ini, writer);

    std::string why;
    const bool written = ini.updateFile(&why);
    if (!written) {
        if (error) *error = QStringLiteral("%1: %2").arg(env_.IniFileName, QString::fromStdString(why));
        return false;
    }
    if (!writer.firstRefusal().isEmpty()) {
        if (error) *error = QStringLiteral("%1: %2").arg(env_.IniFileName, writer.firstRefusal());
        return false;
    }
    return true;
}
