/*
 * Tests how TOptions loads and saves its INI file inside a scratch folder made for each test. The
 * fixture's env() supplies the INI name, a documents folder, a memory size, a temp folder and a
 * mixer program name, and it reads memory_ at each call. Each test writes or edits the INI, builds
 * a TOptions through loaded(), which also expects Load() to succeed, and then checks the fields or
 * reads the saved file back with IniFile. The cases cover the defaults, thresholds derived from
 * memory, a full round trip, values clamped or reset on load, path fallbacks, gaps in the tool
 * list and saves that fail.
 */
#include "TOptions.h"

#include "IniFile.h"
#include "ProgramPaths.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

using velmor::IniFile;
using velmor::ProgramPaths;

namespace fs = std::filesystem;

namespace {

// The memory sizes in the cases are multiples of this, so values such as 1 GiB >> 12 can be read
// off directly.
constexpr uint64_t kGiB = 1ull << 30;

class OptionsTest : public ::testing::Test {
protected:
    // The temp and documents folders must exist, because the loader only keeps a TempDir or
    // DefaultPath that is a real folder, as the tests below show.
    void SetUp() override {
        fs::create_directories(dir_ / "tmp");
        fs::create_directories(dir_ / "Documents");
        // The default mixer is looked up on PATH, so PATH is limited to the still-empty bin folder
        // of this scratch folder.
        environment_.set("PATH", path("bin")); // no mixer unless a test puts one there
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    QString qpath(const std::string& name) const { return QString::fromStdString(path(name)); }

    // The lambdas capture this, so a test that changes memory_ before calling loaded() gets
    // thresholds derived from the new size.
    TOptionsEnvironment env() const {
        TOptionsEnvironment e;
        e.IniFileName = qpath("velmor.ini");
        e.PersonalFolder = qpath("Documents");
        e.PhysicalMemory = [this] { return memory_; };
        e.SystemTempPath = [this] { return qpath("tmp"); };
        e.MixerPrograms = {QStringLiteral("velmor-test-mixer")};
        return e;
    }
    // Returns by value, so every call reads the INI file afresh and sees whatever the test wrote
    // just before.
    TOptions loaded() const {
        TOptions o(env());
        EXPECT_TRUE(o.Load());
        return o;
    }
    void putIni(const std::string& text) const { velmor::test::writeFile(path("velmor.ini"), text); }
    std::string iniText() const { return velmor::test::readFile(path("velmor.ini")); }
    // The file only has to exist and carry the execute bit; owner_all sets it, and the parent
    // folder is created first for names such as "tools/mixer".
    void makeExecutable(const std::string& name) const {
        fs::create_directories(fs::path(path(name)).parent_path());
        velmor::test::writeFile(path(name), "#!/bin/sh\n");
        fs::permissions(path(name), fs::perms::owner_all);
    }

    // Declared before dir_ on purpose: members start in declaration order, and dir_ reads
    // folder_.path().
    velmor::test::TestFolder folder_{"options"};
    const fs::path dir_ = folder_.path();
    velmor::test::ScopedEnvironment environment_;
    // 1 GiB is the size behind the default thresholds in the table of the first test.
    uint64_t memory_ = 1 * kGiB;
};

TEST_F(OptionsTest, MissingIniGivesTheDefaultOfEveryKey) {
    TOptions fresh(env());
    // Defaults are set by Load(), not by the constructor, so a TOptions that was never loaded has
    // FirstRun false and zero sizes.
    EXPECT_FALSE(fresh.FirstRun); // the constructor leaves everything zero
    EXPECT_EQ(fresh.URMBufferSize, 0);

    TOptions o = loaded();
    ASSERT_TRUE(o.Save());
    const IniFile ini(path("velmor.ini"));
    struct Row {
        const char* section;
        const char* key;
        std::string expected;
    };
    // The full set of keys Save() writes after a load with no INI file, in the order they appear
    // in the file.
    std::vector<Row> table = {
        {"General", "FirstRun", "1"},
        {"General", "Installed", "0"},
        {"General", "InstallLocation", ""},
        {"General", "AddFileToRecentMenu", "0"},
        {"General", "KeepRecentFiles", "0"},
        {"General", "DivideMix", "1"},
        {"General", "DoRecordWhenNewFile", "1"},
        {"General", "BackupFile", "1"},
        {"General", "DisplayPath", "1"},
        {"General", "ViewFormat", "1"},
        {"General", "UseDefaultRIFFInfo", "0"},
        {"General", "EnableUndo", "1"},
        {"General", "RememberLastPath", "1"},
        {"General", "LastOpenPath", ""},
        {"General", "LastSavePath", ""},
        {"General", "AutoPurgeUndoAfterSave", "0"},
        {"General", "UseDefaultPathElseLastPath", "0"},
        {"General", "DefaultPath", path("Documents")},
        {"General", "NoMoreUndoRedoDataSizeWarn", "0"},
        {"General", "NoMoreUndoRedoDataSizeWarnAction", "0"},
        {"General", "NoMoreCueListOpenSaveTips", "0"},
        {"General", "NoMoreCueListOpenSaveTipsAction", "0"},
        {"Disk", "ThresholdOfMemoryOrDisk", "262144"}, // 1 GiB >> 12
        {"Disk", "ThresholdOfClipboard", "65536"},
        {"Disk", "URMBufferSize", "384"},
        {"Disk", "URDataSizeWarning", "8192"},
        {"Disk", "TempDir", path("tmp")},
        {"Disk", "MixerPath", ""},
        {"Device", "DeviceNumber", "0"},
        {"Device", "DeviceName", ""},
        {"RAW Format", "SamplesPerSecond", "22050"},
        {"RAW Format", "Channels", "1"},
        {"RAW Format", "BitsPerSample", "8"},
        {"NewFileFormat", "SamplesPerSecond", "22050"},
        {"NewFileFormat", "Channels", "1"},
        {"NewFileFormat", "BitsPerSample", "8"},
        {"NewFileFormat", "ShowDialog", "0"},
        {"Level Meter", "LevelMeterRange", "90"},
        {"Level Meter", "LevelMeterKeepPeak", "0"},
        {"Level Meter", "LevelMeterKeepValley", "0"},
        {"Level Meter", "LevelMeterDSValue", "0"},
        {"Level Meter", "LevelMeterMethod", "1"},
        {"Display", "DisplayPosition", "0"},
        {"Display", "PageControlMultiFunctionWidth", "1"},
        {"Display", "MaxSamplesPerColumn", "100"},
    };
    // The 23 RIFF info ids are each written empty under DefaultRIFFInfo, adding one row per id.
    for (const char* id :
         {"IART", "IPRD", "ISBJ", "ISRC", "INAM", "ICOP", "ICRD", "ISFT", "ICMT", "IENG", "IGNR", "IKEY",
          "IMED", "ITCH", "ISRF", "IARL", "ICMS", "ICRP", "IDIM", "IDPI", "ILGT", "IPLT", "ISHP"})
        table.push_back({"DefaultRIFFInfo", id, ""});

    // Counts every key in every section, so an extra key written anywhere makes the count larger
    // than the table.
    size_t keys = 0;
    for (const std::string& section : ini.readSections()) keys += ini.readSection(section).size();
    EXPECT_EQ(keys, table.size()) << "nothing but the table is written\n" << iniText();
    for (const Row& r : table) {
        EXPECT_TRUE(ini.valueExists(r.section, r.key)) << r.section << "/" << r.key;
        EXPECT_EQ(ini.readString(r.section, r.key, "<missing>"), r.expected) << r.section << "/" << r.key;
    }
    // The file of the same options stays the same bytes: sections and keys in the order of the table.
    std::string expected;
    // Rebuilds the exact file text: a section header each time the section changes, a blank line
    // before every header except the first, and one "key=value" line per row.
    for (size_t i = 0; i < table.size(); ++i) {
        const bool first = i == 0 || std::string(table[i - 1].section) != table[i].section;
        if (first) expected += std::string(i == 0 ? "" : "\n") + "[" + table[i].section + "]\n";
        expected += std::string(table[i].key) + "=" + table[i].expected + "\n";
    }
    EXPECT_EQ(iniText(), expected);

    // Both formats default to 22050 Hz, mono, 8 bits, so AvgBytesPerSec = 22050 * 1 * 8 / 8 =
    // 22050 and BlockAlign = 1.
    EXPECT_EQ(o.RawFormat.AvgBytesPerSec, 22050u);
    EXPECT_EQ(o.RawFormat.BlockAlign, 1u);
    EXPECT_EQ(o.NewFileFormat.AvgBytesPerSec, 22050u);
    // Every info list loads as one empty string rather than as an empty list.
    for (const QStringList& list : o.DefaultRIFFInfo) EXPECT_EQ(list, QStringList{QString()});
    EXPECT_TRUE(o.Tools.isEmpty());
}

TEST_F(OptionsTest, ThresholdsDerivedFromMemoryStayWithinTheContractRange) {
    struct Case {
        uint64_t memory;
        int32_t threshold;
        int32_t clipboard;
    };
    // The threshold is memory >> 12 and the clipboard threshold memory >> 14, clamped to
    // 256..524288 and 64..131072. For example, 512 KiB gives 128 and 32, which are raised to 256
    // and 64; 2 GiB gives 524288 and 131072, which are exactly the upper limits.
    const Case cases[] = {
        {1 * kGiB, 262144, 65536},   {512ull << 20, 131072, 32768}, {2 * kGiB, 524288, 131072},
        {64 * kGiB, 524288, 131072}, // would be 16 GiB in bytes: far beyond the 32-bit fields
        {0, 524288, 131072},         // unknown
        {512ull << 10, 256, 64},
    };
    for (const Case& c : cases) {
        memory_ = c.memory;
        const TOptions o = loaded();
        EXPECT_EQ(o.ThresholdOfMemoryOrDisk, c.threshold) << c.memory;
        EXPECT_EQ(o.ThresholdOfClipboard, c.clipboard) << c.memory;
        // The threshold counts 1024-byte units: even the maximum, 524288 * 1024 = 536870912, stays
        // below INT32_MAX.
        EXPECT_LE(int64_t{o.ThresholdOfMemoryOrDisk} * 1024, int64_t{INT32_MAX});
    }
}

TEST_F(OptionsTest, SaveThenLoadKeepsEverySetting) {
    // TempDir and MixerPath only survive a load if they point at an existing folder and an
    // existing executable file, so both are created first.
    fs::create_directories(path("other tmp"));
    makeExecutable("tools/mixer");
    TOptions a = loaded();
    a.FirstRun = false;
    a.Installed = true;
    a.InstallLocation = qpath("prog");
    a.AddFileToRecentMenu = true;
    a.KeepRecentFiles = true;
    a.DivideMix = false;
    a.DoRecordWhenNewFile = false;
    a.BackupFile = false;
    a.DisplayPath = false;
    // ViewFormat 3 lies inside the accepted range; the damaged-value test shows 0 and 7 being
    // reset to 1.
    a.ViewFormat = 3;
    a.UseDefaultRIFFInfo = true;
    a.EnableUndo = false;
    a.RememberLastPath = false;
    a.LastOpenPath = QStringLiteral("/音乐/打开");
    a.LastSavePath = QStringLiteral("/x y");
    a.AutoPurgeUndoAfterSave = true;
    a.UseDefaultPathElseLastPath = true;
    a.DefaultPath = QStringLiteral("/srv/a=b");
    a.NoMoreUndoRedoDataSizeWarn = true;
    a.NoMoreUndoRedoDataSizeWarnAction = 1;
    a.NoMoreCueListOpenSaveTips = true;
    a.NoMoreCueListOpenSaveTipsAction = 1;
    a.ThresholdOfMemoryOrDisk = 1234;
    a.ThresholdOfClipboard = 300;
    a.URMBufferSize = 512;
    a.URDataSizeWarning = 1000;
    a.TempDir = qpath("other tmp");
    a.MixerPath = qpath("tools/mixer");
    // -1 is a device number the loader accepts, while 99 is reset to 0.
    a.DeviceNumber = -1;
    a.DeviceName = QStringLiteral("WAVE MAPPER");
    // 44100 Hz, 2 channels, 16 bits gives BlockAlign 2 * 16 / 8 = 4 and AvgBytesPerSec 44100 * 4 =
    // 176400, as checked after the reload.
    a.RawFormat = MakeWaveFormat(44100, 2, 16);
    a.NewFileFormat = MakeWaveFormat(8000, 2, 8);
    a.ShowDialog = true;
    a.LevelMeterRange = 42;
    a.LevelMeterKeepPeak = true;
    a.LevelMeterKeepValley = true;
    a.LevelMeterDSValue = true;
    a.LevelMeterMethod = false;
    a.DisplayPosition = true;
    a.PageControlMultiFunctionWidth = 250;
    a.MaxSamplesPerColumn = 50;
    for (int i = 0; i < kFileInfoListCount; ++i)
        a.DefaultRIFFInfo[i] = QStringList{QStringLiteral("信息 %1 \"q\"").arg(i)};
    // The second tool leaves Execution and WorkingDir empty and puts '=' in its parameters, so
    // values containing the separator must round-trip.
    a.Tools = {
        {QStringLiteral("编辑器"), QStringLiteral("/usr/bin/ed"), QStringLiteral("/tmp"), QStringLiteral("\"%1\"")},
        {QStringLiteral("Two"), QString(), QString(), QStringLiteral("-a = b")}};
    ASSERT_TRUE(a.Save());
    const std::string first = iniText();

    TOptions b = loaded();
    EXPECT_EQ(b.LastOpenPath, a.LastOpenPath);
    EXPECT_EQ(b.RawFormat.AvgBytesPerSec, 176400u);
    EXPECT_EQ(b.RawFormat.BlockAlign, 4u);
    EXPECT_EQ(b.NewFileFormat.BlockAlign, 2u);
    // Index 22 is the last of the 23 info lists.
    EXPECT_EQ(b.DefaultRIFFInfo[22], a.DefaultRIFFInfo[22]);
    ASSERT_EQ(b.Tools.size(), 2);
    EXPECT_EQ(b.Tools[0].Parameters, QStringLiteral("\"%1\""));
    EXPECT_EQ(b.Tools[1].Parameters, QStringLiteral("-a = b"));
    // Every field went through the file: saving what was loaded writes the same file.
    ASSERT_TRUE(b.Save());
    EXPECT_EQ(iniText(), first);
}

TEST_F(OptionsTest, DamagedOrHandEditedValuesLoadValid) {
    struct Case {
        const char* section;
        const char* key;
        const char* stored;
        std::function<int64_t(const TOptions&)> field;
        int64_t expected;
    };
    const auto viewFormat = [](const TOptions& o) { return o.ViewFormat; };
    const auto threshold = [](const TOptions& o) { return o.ThresholdOfMemoryOrDisk; };
    const auto clipboard = [](const TOptions& o) { return o.ThresholdOfClipboard; };
    const auto urm = [](const TOptions& o) { return o.URMBufferSize; };
    const auto rawBlockAlign = [](const TOptions& o) { return o.RawFormat.BlockAlign; };
    const auto largeStep = [](const TOptions& o) { return o.NoMoreUndoRedoDataSizeWarnAction; };
    // Each case writes a one-key INI file, loads it and compares a single field. An out-of-range
    // or unreadable value gets the default, while some keys clamp an overlarge number to their
    // limit instead.
    const Case cases[] = {
        {"General", "ViewFormat", "7", viewFormat, 1},
        {"General", "ViewFormat", "0", viewFormat, 1},
        {"General", "ViewFormat", "abc", viewFormat, 1},
        {"general", "VIEWFORMAT", " 4 ", viewFormat, 4},
        {"General", "FirstRun", "abc", [](const TOptions& o) { return o.FirstRun; }, 1},
        {"General", "FirstRun", "0", [](const TOptions& o) { return o.FirstRun; }, 0},
        {"General", "Installed", "2", [](const TOptions& o) { return o.Installed; }, 1},
        // Only a stored 0 means "empty the history on every large edit"; a damaged number keeps "record".
        {"General", "NoMoreUndoRedoDataSizeWarnAction", "5", largeStep, 1},
        {"General", "NoMoreUndoRedoDataSizeWarnAction", "-1", largeStep, 1},
        {"General", "NoMoreUndoRedoDataSizeWarnAction", "1", largeStep, 1},
        {"General", "NoMoreUndoRedoDataSizeWarnAction", "0", largeStep, 0},
        {"General", "NoMoreUndoRedoDataSizeWarnAction", "abc", largeStep, 0},
        {"General", "NoMoreCueListOpenSaveTipsAction", "5",
         [](const TOptions& o) { return o.NoMoreCueListOpenSaveTipsAction; }, 0},
        {"Disk", "ThresholdOfMemoryOrDisk", "0", threshold, 262144},
        {"Disk", "ThresholdOfMemoryOrDisk", "1234", threshold, 1234},
        {"Disk", "ThresholdOfMemoryOrDisk", "-5", threshold, 262144},
        {"Disk", "ThresholdOfMemoryOrDisk", "99999999999", threshold, 262144},
        {"Disk", "ThresholdOfMemoryOrDisk", "3000000", threshold, 524288},
        {"Disk", "ThresholdOfMemoryOrDisk", "100", threshold, 256},
        {"Disk", "ThresholdOfClipboard", "-1", clipboard, 65536},
        {"Disk", "ThresholdOfClipboard", "999999", clipboard, 131072},
        {"Disk", "URMBufferSize", "0", urm, 384},
        {"Disk", "URMBufferSize", "100", urm, 384},
        {"Disk", "URMBufferSize", "4000000", urm, 1024},
        {"Disk", "URMBufferSize", "$200", urm, 512},
        {"Disk", "URDataSizeWarning", "-7", [](const TOptions& o) { return o.URDataSizeWarning; }, 8192},
        {"Device", "DeviceNumber", "99", [](const TOptions& o) { return o.DeviceNumber; }, 0},
        {"Device", "DeviceNumber", "-1", [](const TOptions& o) { return o.DeviceNumber; }, -1},
        {"RAW Format", "Channels", "0", rawBlockAlign, 1},
        {"RAW Format", "BitsPerSample", "7", rawBlockAlign, 1},
        {"RAW Format", "BitsPerSample", "16", rawBlockAlign, 2},
        {"RAW Format", "SamplesPerSecond", "-1", [](const TOptions& o) { return o.RawFormat.AvgBytesPerSec; }, 22050},
        {"NewFileFormat", "SamplesPerSecond", "2000000000",
         [](const TOptions& o) { return o.NewFileFormat.SamplesPerSec; }, 22050},
        {"NewFileFormat", "Channels", "3", [](const TOptions& o) { return o.NewFileFormat.Channels; }, 1},
        {"Level Meter", "LevelMeterRange", "50", [](const TOptions& o) { return o.LevelMeterRange; }, 90},
        {"Level Meter", "LevelMeterRange", "24", [](const TOptions& o) { return o.LevelMeterRange; }, 24},
        {"Display", "PageControlMultiFunctionWidth", "-5",
         [](const TOptions& o) { return o.PageControlMultiFunctionWidth; }, 1},
        {"Display", "MaxSamplesPerColumn", "0", [](const TOptions& o) { return o.MaxSamplesPerColumn; }, 100},
        {"Display", "MaxSamplesPerColumn", "1000", [](const TOptions& o) { return o.MaxSamplesPerColumn; }, 200},
    };
    for (const Case& c : cases) {
        // CRLF line ends are written on purpose so that the reader is shown to accept them.
        putIni(std::string("[") + c.section + "]\r\n" + c.key + "=" + c.stored + "\r\n");
        EXPECT_EQ(c.field(loaded()), c.expected) << "[" << c.section << "] " << c.key << "=" << c.stored;
    }

    // Not an INI file at all.
    std::string junk(4096, '\0');
    // Fills the file with a repeating byte pattern that is not INI text; Load() still succeeds and
    // every key reads as its default.
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 131) & 0xFF);
    putIni(junk);
    const TOptions o = loaded();
    EXPECT_EQ(o.ViewFormat, 1);
    EXPECT_EQ(o.RawFormat.BlockAlign, 1u);
    EXPECT_EQ(o.URMBufferSize, 384);
}

TEST_F(OptionsTest, TempDirFallsBackToThePrivateTemporaryFolder) {
    fs::create_directories(path("mine"));
    velmor::test::writeFile(path("a file"), "x");
    struct Case {
        std::string stored;
        std::string expected;
    };
    // The stored folder is kept only if it exists and is a folder; a blank value, a missing path
    // or a plain file falls back to SystemTempPath.
    const Case cases[] = {
        {path("mine"), path("mine")},
        {"", path("tmp")},
        {path("missing"), path("tmp")},
        {path("a file"), path("tmp")},
    };
    for (const Case& c : cases) {
        putIni("[Disk]\nTempDir=" + c.stored + "\n");
        EXPECT_EQ(loaded().TempDir.toStdString(), c.expected) << c.stored;
    }
}

// The start folder of the dialogs: a blank one is the documents folder; the documents folder the desktop names is
// used only when it is there, else the home folder.
TEST_F(OptionsTest, DefaultPathIsNeverBlank) {
    // A non-blank path is kept even though it does not exist; only a blank one is replaced by
    // PersonalFolder.
    for (const std::string& stored : {std::string("/srv/a=b"), std::string("")}) {
        putIni("[General]\nDefaultPath=" + stored + "\n");
        EXPECT_EQ(loaded().DefaultPath.toStdString(), stored.empty() ? path("Documents") : stored) << stored;
    }
    // ForProgram falls back to HOME, so HOME is pointed at a folder that exists.
    environment_.set("HOME", path("home"));
    fs::create_directories(path("home"));
    EXPECT_EQ(TOptionsEnvironment::ForProgram(qpath("Documents")).PersonalFolder, qpath("Documents"));
    EXPECT_EQ(TOptionsEnvironment::ForProgram(qpath("no such folder")).PersonalFolder, qpath("home"));
}

TEST_F(OptionsTest, MixerPathOfAMissingFileLoadsAsTheDefaultMixer) {
    // A missing stored mixer triggers the search for MixerPrograms on PATH, and bin is still empty
    // here.
    putIni("[Disk]\nMixerPath=" + path("gone/sndvol32.exe") + "\n");
    EXPECT_EQ(loaded().MixerPath, QString()) << "no mixer program on this system";

    // Once a mixer is on PATH, the same missing stored path resolves to the full path of that
    // program.
    makeExecutable("bin/velmor-test-mixer");
    EXPECT_EQ(loaded().MixerPath, qpath("bin/velmor-test-mixer"));

    makeExecutable("my mixer");
    putIni("[Disk]\nMixerPath=" + path("my mixer") + "\n");
    EXPECT_EQ(loaded().MixerPath, qpath("my mixer"));
}

// The executable exists only in here/, which is reachable only through the relative PATH entries
// "." and "here"; an empty result means those entries are skipped.
TEST_F(OptionsTest, TheDefaultMixerIsNeverTakenFromTheCurrentFolder) {
    makeExecutable("here/velmor-test-mixer");
    const fs::path previous = fs::current_path();
    fs::current_path(dir_ / "here");
    environment_.set("PATH", ".:here:" + path("bin"));
    const QString mixer = loaded().MixerPath;
    // The working folder is restored before the check, so later tests run from the original folder
    // whatever the result.
    fs::current_path(previous);
    EXPECT_EQ(mixer, QString());
}

TEST_F(OptionsTest, ToolListStopsAtTheFirstGapAndSaveRenumbers) {
    // Index 2 is missing, so the list stops after index 1 and "3=Four" is dropped. Only tool 0 has
    // Parameters, and no tool has a WorkingDir, so those fields load empty.
    putIni("[Recent Files]\n0=/a.wav\n"
           "[ToolsListMItemCaption]\n0=One\n1=Two\n3=Four\n"
           "[ToolsListExecution]\n0=/bin/one\n1=/bin/two\n3=/bin/four\n"
           "[ToolsListParameters]\n0=-x\n"
           "[DlgEcho]\nItemDefault=1|2|3\n");
    TOptions o = loaded();
    ASSERT_EQ(o.Tools.size(), 2);
    EXPECT_EQ(o.Tools[1].MItemCaption, QStringLiteral("Two"));
    EXPECT_EQ(o.Tools[1].Execution, QStringLiteral("/bin/two"));
    EXPECT_EQ(o.Tools[1].WorkingDir, QString());
    EXPECT_EQ(o.Tools[0].Parameters, QStringLiteral("-x"));
    // Save writes both tools again as 0 and 1 in all four tool sections, including the one that
    // was absent, and leaves unrelated sections such as Recent Files and DlgEcho as they were.
    ASSERT_TRUE(o.Save());

    const IniFile ini(path("velmor.ini"));
    for (const char* section :
         {"ToolsListMItemCaption", "ToolsListExecution", "ToolsListWorkingDir", "ToolsListParameters"})
        EXPECT_EQ(ini.readSection(section), (std::vector<std::string>{"0", "1"})) << section;
    EXPECT_EQ(ini.readString("Recent Files", "0", ""), "/a.wav");
    EXPECT_EQ(ini.readString("DlgEcho", "ItemDefault", ""), "1|2|3");
}

TEST_F(OptionsTest, FailedSaveIsReported) {
    velmor::test::writeFile(path("plain file"), "x");
    TOptionsEnvironment e = env();
    e.IniFileName = qpath("plain file/velmor.ini"); // its folder is a file: not even root can write there
    TOptions o(e);
    // The Load() result is not checked here, because only the failure of the save is being tested.
    o.Load();
    QString error;
    EXPECT_FALSE(o.Save(&error));
    // The error text names the file that could not be written.
    EXPECT_TRUE(error.contains(qpath("plain file/velmor.ini"))) << error.toStdString();

    // An INI "file" that is a folder reads as defaults and is never replaced.
    fs::create_directories(path("folder.ini"));
    e.IniFileName = qpath("folder.ini");
    // Load() reports failure when the path is a folder, yet it still sets the defaults, so
    // FirstRun is true.
    TOptions onFolder(e);
    EXPECT_FALSE(onFolder.Load());
    EXPECT_TRUE(onFolder.FirstRun);
    EXPECT_FALSE(onFolder.Save(&error));
    EXPECT_TRUE(fs::is_directory(path("folder.ini")));

    // A line break cannot be stored: the rest is saved all the same, and the caller hears of it.
    TOptions broken = loaded();
    // The embedded line break would add a line that sets Installed; the reload checks that it did
    // not get in.
    broken.InstallLocation = QStringLiteral("/a\n[General]\nInstalled=1");
    broken.ViewFormat = 2;
    EXPECT_FALSE(broken.Save(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("InstallLocation"))) << error.toStdString();
    const TOptions back = loaded();
    // The other fields are still written: ViewFormat 2 comes back, and Installed stays false.
    EXPECT_EQ(back.ViewFormat, 2);
    EXPECT_FALSE(back.Installed);
}

TEST_F(OptionsTest, ReadOnlyProgramFolderKeepsSettingsInTheConfigFolder) {
    fs::create_directories(path("prog"));
    // The predicate says no folder is writable, so ProgramPaths places the INI under
    // config/velmor.
    auto readOnly = [](const std::string&) { return false; };
    const ProgramPaths paths(path("prog"), readOnly, path("config"));
    TOptionsEnvironment e = env();
    e.IniFileName = QString::fromStdString(paths.programIniFile());
    TOptions o(e);
    o.Load();
    o.FirstRun = false;
    o.LastOpenPath = QStringLiteral("/music");
    ASSERT_TRUE(o.Save());
    EXPECT_TRUE(fs::exists(path("config/velmor/velmor.ini")));
    EXPECT_FALSE(fs::exists(path("prog/velmor.ini")));

    // A fresh ProgramPaths built the same way must name the same file, otherwise the settings
    // would not be found again.
    const ProgramPaths again(path("prog"), readOnly, path("config"));
    e.IniFileName = QString::fromStdString(again.programIniFile());
    TOptions back(e);
    back.Load();
    EXPECT_FALSE(back.FirstRun);
    EXPECT_EQ(back.LastOpenPath, QStringLiteral("/music"));
}

} // namespace
