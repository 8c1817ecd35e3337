/*
 * Loads and saves the program's settings through one table, kSettings, where each entry names a
 * section, key, member pointer, default and rule for checking the value. Load builds a LoadContext
 * that supplies defaults taken from the machine (a quarter of memory, a mixer found on PATH, the
 * personal and temporary folders) and walks the table. It then rebuilds both wave formats from
 * their three stored fields and reads the RIFF info and tool lists. Save walks the same table
 * through an IniWriter, which keeps the first refused value but goes on writing. The table order
 * matters: the clipboard threshold's default reads the memory threshold, so that setting must load
 * first.
 */
#include "TOptions.h"

#include "FileNameText.h"
#include "Folders.h"
#include "IniFile.h"
#include "ProgramPaths.h"
#include "ProgramSearch.h"
#include "RiffInfoTable.h"
#include "SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <span>
#include <string>
#include <variant>

using velmor::fileNameBytes;
using velmor::fileNameText;
using velmor::IniFile;
using velmor::ProgramPaths;
using velmor::RIFFInfoDetail;
namespace platform = velmor::platform;
using velmor::readIniList;

// Null until main() creates and loads the instance.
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
// Four parallel sections keyed by the same tool index; the first holds the captions, and its entry
// count decides how many tools load.
const char* const kToolSections[4] = {"ToolsListMItemCaption", "ToolsListExecution", "ToolsListWorkingDir",
                                      "ToolsListParameters"};

// The INFO identifier of file-information list i.
std::string riffInfoId(int i) { return std::string(RIFFInfoDetail.IDs[i + 1]); }

// Default sample rate of both the RAW and the new-file format.
constexpr int32_t kDefaultSamplesPerSecond = 22050;
// Allowed values for OneOf rules; Setting keeps only a span over them, so they must have static
// storage like these.
constexpr int32_t kViewFormats[] = {1, 2, 3, 4};
constexpr int32_t kZeroOrOne[] = {0, 1};
constexpr int32_t kChannels[] = {1, 2};
constexpr int32_t kBitsPerSample[] = {8, 16};

// Where the default of a setting comes from when it is no constant.
enum class From { Constant, PersonalFolder, SystemTemp, DefaultMixer, QuarterOfMemory, QuarterOfMemoryThreshold };

// How a loaded value is brought into what the settings dialog offers; a value outside gets the default.
enum class Valid {
    // The loaded value is kept unchanged.
    Any,
    OneOf,        // one of `allowed`
    InRange,      // lo..hi
    Size,         // 0 or less is unset (the default); anything else is clamped into lo..hi
    NonZeroIsOne, // 0 or 1, and any other number means 1
    Folder,       // an existing folder
    File,         // an existing file
};

// One of the three stored fields of a format; the other two are derived after loading.
struct FormatField {
    // Picks which format record (RawFormat or NewFileFormat) and then which field in it the
    // setting fills.
    TWaveFormatRecord TOptions::*format;
    uint32_t TWaveFormatRecord::*field;
};
using Member = std::variant<bool TOptions::*, int32_t TOptions::*, QString TOptions::*, FormatField>;

// One row of kSettings: where the value lives in the file, which member it fills, its default and
// how a loaded value is checked.
struct Setting {
    const char* section;
    const char* key;
    Member member;
    int32_t value = 0; // the default of a flag or a number when `from` is Constant
    From from = From::Constant;
    Valid valid = Valid::Any;
    // Bounds for InRange and Size, and also the clamp applied to the QuarterOfMemoryThreshold
    // default.
    int32_t lo = 0, hi = 0;
    // Read only by OneOf.
    std::span<const int32_t> allowed = {};
    // A file or folder name: stored as its bytes, so that a name that is not UTF-8 comes back as it was.
    bool fileName = false;
};

// The bool default is stored as 0 or 1 in value and read back as value != 0.
Setting flag(const char* section, const char* key, bool TOptions::*member, bool value) {
    return {section, key, member, value};
}
// value stays 0 because a text default comes from `from`, or is empty for Constant.
Setting text(const char* section, const char* key, QString TOptions::*member, From from = From::Constant,
             Valid valid = Valid::Any) {
    return {section, key, member, 0, from, valid};
}
Setting oneOf(const char* section, const char* key, Member member, int32_t value, std::span<const int32_t> allowed) {
    return {section, key, member, value, From::Constant, Valid::OneOf, 0, 0, allowed};
}
Setting inRange(const char* section, const char* key, Member member, int32_t value, int32_t lo, int32_t hi) {
    return {section, key, member, value, From::Constant, Valid::InRange, lo, hi};
}
// With From::QuarterOfMemory or QuarterOfMemoryThreshold, the value passed here is ignored and
// numberDefault supplies the default.
Setting size(const char* section, const char* key, int32_t TOptions::*member, int32_t value, int32_t lo, int32_t hi,
             From from = From::Constant) {
    return {section, key, member, value, from, Valid::Size, lo, hi};
}
// A plain text setting with no existence check and an empty default, marked to be read and written
// as raw bytes.
Setting name(const char* section, const char* key, QString TOptions::*member) {
    Setting s = text(section, key, member);
    s.fileName = true;
    return s;
}
// Builds the FormatField of a RAW-format field; newFile below does the same for NewFileFormat.
FormatField raw(uint32_t TWaveFormatRecord::*field) { return {&TOptions::RawFormat, field}; }
FormatField newFile(uint32_t TWaveFormatRecord::*field) { return {&TOptions::NewFileFormat, field}; }

// Every single-valued setting, in the order of the file: Load and Save both walk this table.
const Setting kSettings[] = {
    flag(kGeneral, "FirstRun", &TOptions::FirstRun, true),
    flag(kGeneral, "Installed", &TOptions::Installed, false),
    text(kGeneral, "InstallLocation", &TOptions::InstallLocation),
    flag(kGeneral, "AddFileToRecentMenu", &TOptions::AddFileToRecentMenu, false),
    flag(kGeneral, "KeepRecentFiles", &TOptions::KeepRecentFiles, false),
    flag(kGeneral, "DivideMix", &TOptions::DivideMix, true),
    flag(kGeneral, "DoRecordWhenNewFile", &TOptions::DoRecordWhenNewFile, true),
    flag(kGeneral, "BackupFile", &TOptions::BackupFile, true),
    flag(kGeneral, "DisplayPath", &TOptions::DisplayPath, true),
    oneOf(kGeneral, "ViewFormat", &TOptions::ViewFormat, 1, kViewFormats),
    flag(kGeneral, "UseDefaultRIFFInfo", &TOptions::UseDefaultRIFFInfo, false),
    flag(kGeneral, "EnableUndo", &TOptions::EnableUndo, true),
    flag(kGeneral, "RememberLastPath", &TOptions::RememberLastPath, true),
    name(kGeneral, "LastOpenPath", &TOptions::LastOpenPath),
    name(kGeneral, "LastSavePath", &TOptions::LastSavePath),
    flag(kGeneral, "AutoPurgeUndoAfterSave", &TOptions::AutoPurgeUndoAfterSave, false),
    flag(kGeneral, "UseDefaultPathElseLastPath", &TOptions::UseDefaultPathElseLastPath, false),
    text(kGeneral, "DefaultPath", &TOptions::DefaultPath, From::PersonalFolder),
    flag(kGeneral, "NoMoreUndoRedoDataSizeWarn", &TOptions::NoMoreUndoRedoDataSizeWarn, false),
    // 1 records the large step; 0 empties the history on every large edit, so only a stored 0 may mean that.
    {kGeneral, "NoMoreUndoRedoDataSizeWarnAction", &TOptions::NoMoreUndoRedoDataSizeWarnAction, 0, From::Constant,
     Valid::NonZeroIsOne},
    flag(kGeneral, "NoMoreCueListOpenSaveTips", &TOptions::NoMoreCueListOpenSaveTips, false),
    oneOf(kGeneral, "NoMoreCueListOpenSaveTipsAction", &TOptions::NoMoreCueListOpenSaveTipsAction, 0, kZeroOrOne),
    size(kDisk, "ThresholdOfMemoryOrDisk", &TOptions::ThresholdOfMemoryOrDisk, 0, TOptions::kMinThresholdOfMemoryOrDisk,
         TOptions::kMaxThresholdOfMemoryOrDisk, From::QuarterOfMemory),
    size(kDisk, "ThresholdOfClipboard", &TOptions::ThresholdOfClipboard, 0, TOptions::kMinThresholdOfClipboard,
         TOptions::kMaxThresholdOfClipboard, From::QuarterOfMemoryThreshold),
    size(kDisk, "URMBufferSize", &TOptions::URMBufferSize, 384, TOptions::kMinURMBufferSize,
         TOptions::kMaxURMBufferSize),
    size(kDisk, "URDataSizeWarning", &TOptions::URDataSizeWarning, 8192, TOptions::kMinURDataSizeWarning,
         TOptions::kMaxURDataSizeWarning),
    text(kDisk, "TempDir", &TOptions::TempDir, From::SystemTemp, Valid::Folder),
    text(kDisk, "MixerPath", &TOptions::MixerPath, From::DefaultMixer, Valid::File),
    inRange(kDevice, "DeviceNumber", &TOptions::DeviceNumber, 0, -1, TOptions::kMaxDeviceNumber),
    text(kDevice, "DeviceName", &TOptions::DeviceName),
    inRange(kRawFormat, "SamplesPerSecond", raw(&TWaveFormatRecord::SamplesPerSec), kDefaultSamplesPerSecond, 1,
            TOptions::kMaxSamplesPerSecond),
    oneOf(kRawFormat, "Channels", raw(&TWaveFormatRecord::Channels), 1, kChannels),
    oneOf(kRawFormat, "BitsPerSample", raw(&TWaveFormatRecord::BitsPerSample), 8, kBitsPerSample),
    inRange(kNewFileFormat, "SamplesPerSecond", newFile(&TWaveFormatRecord::SamplesPerSec), kDefaultSamplesPerSecond, 1,
            TOptions::kMaxSamplesPerSecond),
    oneOf(kNewFileFormat, "Channels", newFile(&TWaveFormatRecord::Channels), 1, kChannels),
    oneOf(kNewFileFormat, "BitsPerSample", newFile(&TWaveFormatRecord::BitsPerSample), 8, kBitsPerSample),
    flag(kNewFileFormat, "ShowDialog", &TOptions::ShowDialog, false),
    oneOf(kLevelMeter, "LevelMeterRange", &TOptions::LevelMeterRange, 90, TOptions::kLevelMeterRanges),
    flag(kLevelMeter, "LevelMeterKeepPeak", &TOptions::LevelMeterKeepPeak, false),
    flag(kLevelMeter, "LevelMeterKeepValley", &TOptions::LevelMeterKeepValley, false),
    flag(kLevelMeter, "LevelMeterDSValue", &TOptions::LevelMeterDSValue, false),
    flag(kLevelMeter, "LevelMeterMethod", &TOptions::LevelMeterMethod, true),
    flag(kDisplay, "DisplayPosition", &TOptions::DisplayPosition, false),
    size(kDisplay, "PageControlMultiFunctionWidth", &TOptions::PageControlMultiFunctionWidth, 1, 1, INT32_MAX),
    // The thumbnails divide by it.
    size(kDisplay, "MaxSamplesPerColumn", &TOptions::MaxSamplesPerColumn, 100, TOptions::kMinMaxSamplesPerColumn,
         TOptions::kMaxMaxSamplesPerColumn),
};

// Passes the default through as UTF-8 and converts the answer back; when the default applies is up
// to IniFile::readString.
QString readText(const IniFile& ini, const char* section, const char* key, const QString& defaultValue) {
    return QString::fromStdString(ini.readString(section, key, defaultValue.toStdString()));
}

// Examples: URMBufferSize (Size 384..1024) stored 0 gives the fallback 384, 2000 clamps to 1024
// and 100 clamps to 384. DeviceNumber (InRange -1..15) stored 16 gives the fallback 0. ViewFormat
// stored 5 is not in {1,2,3,4}, so it gives 1. NonZeroIsOne ignores the fallback, so 7 gives 1.
int32_t validNumber(const Setting& s, int32_t v, int32_t fallback) {
    switch (s.valid) {
    case Valid::OneOf:
        return std::find(s.allowed.begin(), s.allowed.end(), v) != s.allowed.end() ? v : fallback;
    case Valid::InRange:
        return v >= s.lo && v <= s.hi ? v : fallback;
    case Valid::Size:
        return v <= 0 ? fallback : std::clamp(v, s.lo, s.hi);
    case Valid::NonZeroIsOne:
        return v != 0 ? 1 : 0;
    default:
        return v;
    }
}

// What Load takes from the machine; the temporary folder is asked for only when it is needed.
struct LoadContext {
    const IniFile& ini;
    TOptions& options;
    const TOptionsEnvironment& env;
    QString defaultMixer;
    // Computed once per Load by DerivedThresholdOfMemoryOrDisk, so it is already inside the
    // memory-threshold range.
    int32_t quarterOfMemory;

    // QuarterOfMemoryThreshold reads the already loaded ThresholdOfMemoryOrDisk. For example, 8192
    // / 4 = 2048 stays inside 64..131072, while 200 / 4 = 50 is raised to 64.
    int32_t numberDefault(const Setting& s) const {
        if (s.from == From::QuarterOfMemory) return quarterOfMemory;
        if (s.from == From::QuarterOfMemoryThreshold)
            return std::clamp(options.ThresholdOfMemoryOrDisk / 4, s.lo, s.hi);
        return s.value;
    }
    // Each call recomputes its answer, so the temporary folder function runs only when a setting
    // actually needs that default. A missing function gives an empty path.
    QString textDefault(const Setting& s) const {
        switch (s.from) {
        case From::PersonalFolder:
            return env.PersonalFolder;
        case From::SystemTemp:
            return env.SystemTempPath ? env.SystemTempPath() : QString();
        case From::DefaultMixer:
            return defaultMixer;
        default:
            return {};
        }
    }
    // Dispatches on the member's variant alternative: bool, text (file name, free text, or folder
    // or file), and finally the numbers and format fields, which share one check.
    void load(const Setting& s) const {
        TOptions& o = options;
        if (auto* m = std::get_if<bool TOptions::*>(&s.member)) {
            o.*(*m) = ini.readBool(s.section, s.key, s.value != 0);
        } else if (auto* m = std::get_if<QString TOptions::*>(&s.member)) {
            // File names are read with an empty default, converted by fileNameText, and pass no
            // rule.
            if (s.fileName) {
                o.*(*m) = fileNameText(ini.readString(s.section, s.key, ""));
                return;
            }
            // A folder or file rule only asks for its default when the stored one is no longer there.
            if (s.valid == Valid::Any) {
                o.*(*m) = readText(ini, s.section, s.key, textDefault(s));
                // A blank start folder would leave the dialogs in whatever folder the program started from.
                if ((o.*(*m)).isEmpty() && s.from == From::PersonalFolder) o.*(*m) = textDefault(s);
                return;
            }
            // Read with an empty default; an empty or vanished path fails isDir or isFile, so a
            // deleted TempDir falls back to the system temporary folder.
            QString value = readText(ini, s.section, s.key, {});
            const bool there = s.valid == Valid::Folder ? QFileInfo(value).isDir() : QFileInfo(value).isFile();
            o.*(*m) = there ? value : textDefault(s);
        } else {
            // The fallback serves both as the default for a missing key and as the answer for an
            // invalid stored one.
            const int32_t fallback = numberDefault(s);
            const int32_t value = validNumber(s, ini.readInteger(s.section, s.key, fallback), fallback);
            if (auto* m = std::get_if<int32_t TOptions::*>(&s.member))
                o.*(*m) = value;
            else if (auto* f = std::get_if<FormatField>(&s.member))
                (o.*(f->format)).*(f->field) = static_cast<uint32_t>(value);
        }
    }
};

// Collects the refusals of one save, so that the rest is still written and the caller hears of it.
class IniWriter {
public:
    // Holds a reference, so the IniFile must outlive the writer.
    explicit IniWriter(IniFile& ini) : ini_(ini) {}
    void text(const char* section, const std::string& key, const QString& value) {
        note(ini_.writeString(section, key, value.toStdString()), section, key);
    }
    // The file-name branch is tested before the plain text branch so that names are written as
    // their raw bytes. Numbers and format fields are written through writeInt64.
    void setting(const TOptions& o, const Setting& s) {
        if (auto* m = std::get_if<bool TOptions::*>(&s.member))
            note(ini_.writeBool(s.section, s.key, o.*(*m)), s.section, s.key);
        else if (auto* m = std::get_if<QString TOptions::*>(&s.member); m && s.fileName)
            note(ini_.writeString(s.section, s.key, fileNameBytes(o.*(*m))), s.section, s.key);
        else if (auto* m = std::get_if<QString TOptions::*>(&s.member))
            text(s.section, s.key, o.*(*m));
        else if (auto* m = std::get_if<int32_t TOptions::*>(&s.member))
            note(ini_.writeInt64(s.section, s.key, o.*(*m)), s.section, s.key);
        else if (auto* f = std::get_if<FormatField>(&s.member))
            note(ini_.writeInt64(s.section, s.key, (o.*(f->format)).*(f->field)), s.section, s.key);
    }
    // Empty when every write was accepted.
    const QString& firstRefusal() const { return refused_; }

private:
    // Keeps only the first refused key; later refusals leave the message unchanged.
    void note(bool ok, const char* section, const std::string& key) {
        if (!ok && refused_.isEmpty())
            refused_ = QStringLiteral("value of [%1] %2 refused (line break in the text)")
                           .arg(QString::fromUtf8(section), QString::fromStdString(key));
    }
    IniFile& ini_;
    QString refused_;
};

// Each RIFF list becomes a one-element list holding the stored line, which may be empty. Tools are
// cleared and rebuilt from the captions, with the other three fields looked up by the same index
// and read as empty when absent.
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

// Only the first line of each RIFF list is saved, and an empty list writes an empty value.
void saveRiffInfoAndTools(const TOptions& o, IniFile& ini, IniWriter& w) {
    for (int i = 0; i < kFileInfoListCount; ++i) {
        const QStringList& list = o.DefaultRIFFInfo[i];
        w.text(kDefaultRIFFInfo, riffInfoId(i).c_str(), list.isEmpty() ? QString() : list.first());
    }
    // The tool sections are erased first so that entries beyond the current count, left by a
    // longer earlier list, do not reload next time.
    for (const char* section : kToolSections) ini.eraseSection(section);
    // Keys 0..n-1 are used in all four sections, matching what loadRiffInfoAndTools reads back.
    for (qsizetype n = 0; n < o.Tools.size(); ++n) {
        const std::string key = std::to_string(n);
        const TToolItem& tool = o.Tools[n];
        w.text(kToolSections[0], key, tool.MItemCaption);
        w.text(kToolSections[1], key, tool.Execution);
        w.text(kToolSections[2], key, tool.WorkingDir);
        w.text(kToolSections[3], key, tool.Parameters);
    }
}

// Converts with Qt's local file-name encoding, the inverse of the QFile::decodeName used for
// IniFileName.
std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

} // namespace

TOptionsEnvironment TOptionsEnvironment::ForProgram(const QString& personalFolder) {
    TOptionsEnvironment env;
    env.IniFileName = QFile::decodeName(ProgramPaths::ofRunningProgram().programIniFile().c_str());
    // The documents folder the desktop names may not have been made yet; the home folder always is there.
    env.PersonalFolder = QFileInfo(personalFolder).isDir() ? personalFolder : QDir::homePath();
    env.PhysicalMemory = platform::physicalMemoryBytes;
    // Wrapped in a lambda so the temporary folder is looked up only when TempDir needs its
    // default.
    env.SystemTempPath = [] { return QFile::decodeName(platform::defaultTempFolder().c_str()); };
    // Tried in this order; the first found on PATH becomes the default mixer path.
    env.MixerPrograms = {QStringLiteral("pavucontrol"), QStringLiteral("pavucontrol-qt")};
    return env;
}

// All other fields keep their in-class zero or empty initializers until Load.
TOptions::TOptions(TOptionsEnvironment environment) : env_(std::move(environment)) {}

// memory >> 12 is bytes / 4096, a quarter of the memory in KB. For example, 1 GiB gives 262144,
// and 8 GiB gives 2097152, which is clamped to 524288. An unknown size (no function, or 0) gives
// the maximum.
int32_t TOptions::DerivedThresholdOfMemoryOrDisk() const {
    const uint64_t memory = env_.PhysicalMemory ? env_.PhysicalMemory() : 0;
    if (memory == 0) return kMaxThresholdOfMemoryOrDisk;
    // A quarter of the memory, in KB.
    const uint64_t quarterKb = memory >> 12;
    return static_cast<int32_t>(
        std::clamp<uint64_t>(quarterKb, kMinThresholdOfMemoryOrDisk, kMaxThresholdOfMemoryOrDisk));
}

// path ends empty when none of the mixer programs is found.
void TOptions::GetDefaultMixerPath(QString& path) const {
    path.clear();
    for (const QString& name : env_.MixerPrograms) {
        path = platform::findProgramOnPath(name);
        if (!path.isEmpty()) return;
    }
}

// The mixer default and the memory quarter are worked out before the walk because the table's
// defaults read them. The formats are rebuilt afterwards because only three of their fields are
// loaded. A missing file still returns true with the defaults loaded.
bool TOptions::Load() {
    const IniFile ini(nativePath(env_.IniFileName));
    LoadContext context{ini, *this, env_, {}, DerivedThresholdOfMemoryOrDisk()};
    GetDefaultMixerPath(context.defaultMixer);
    for (const Setting& s : kSettings) context.load(s);
    RawFormat = MakeWaveFormat(RawFormat.SamplesPerSec, RawFormat.Channels, RawFormat.BitsPerSample);
    NewFileFormat = MakeWaveFormat(NewFileFormat.SamplesPerSec, NewFileFormat.Channels, NewFileFormat.BitsPerSample);
    loadRiffInfoAndTools(*this, ini);
    return ini.loadState() != IniFile::LoadState::Unreadable;
}

// A failure to write the file takes precedence in error; otherwise the first refused value is
// reported, even though everything else was written.
bool TOptions::Save(QString* error) {
    IniFile ini(nativePath(env_.IniFileName));
    IniWriter writer(ini);
    for (const Setting& s : kSettings) writer.setting(*this, s);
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
