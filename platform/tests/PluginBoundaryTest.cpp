// Records, texts and lists crossing between the host and a separately built plug-in library.
#include "ContractLayout.h"
#include "Module.h"
#include "TestProcess.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <array>

using namespace velmor::platform;

namespace {

const std::string fixtures = VELMOR_FIXTURE_DIR;

class PluginBoundary : public ::testing::Test {
protected:
    // Each test loads the contract fixture again and takes its entry procedure by ordinal 1; the
    // ASSERTs end the test before a null entry could be called.
    void SetUp() override {
        module = loadLibrary(fixtures + "/ContractFixture.so");
        ASSERT_NE(module, nullptr);
        entry = getProcByOrdinal(module, 1);
        ASSERT_NE(entry, nullptr);
    }
    void TearDown() override { freeLibrary(module); }

    Module* module = nullptr;
    TPluginEntryProc entry = nullptr;
};

// Holds what the plug-in passed to the host callback, so the test can check it after entry has
// returned.
struct ServiceLog {
    int32_t service = 0;
    void* data = nullptr;
    int32_t size = 0;
    std::string aboutName;
};

// Host callback given to the plug-in in THostPluginInterfaceRecord; context is the ServiceLog
// stored in rec.Context. It always reports 0 through result and, for hsShowAbout, copies the about
// name while the data is still in reach.
extern "C" void recordService(void* context, int32_t service, void** data, int32_t* size, int32_t* result) {
    *result = 0;
    auto* log = static_cast<ServiceLog*>(context);
    log->service = service;
    log->data = *data;
    log->size = *size;
    if (service == hsShowAbout) log->aboutName = static_cast<THostProcAboutData*>(*data)->AboutName.str();
}

TEST_F(PluginBoundary, RecordLayoutSeenByThePluginEqualsTheHosts) {
    const auto host = contractLayout();
    // Eight spare slots filled with -1 leave room for a plug-in that reports more entries than the
    // host; result must equal the host's count, and only that many entries are compared.
    std::vector<int32_t> seen(host.size() + 8, -1);
    int32_t result = 0;
    entry(kFixtureReportLayout, seen.data(), static_cast<int32_t>(seen.size()), &result);
    ASSERT_EQ(result, static_cast<int32_t>(host.size()));
    seen.resize(host.size());
    EXPECT_EQ(seen, host);
}

TEST_F(PluginBoundary, GetInfoFillsTheSlotRecordWithItsInstanceAndCutTexts) {
    TPluginInfoRecord info{};
    int32_t result = -1;
    entry(pmGetInfo, &info, 0, &result);
    EXPECT_EQ(result, 0);
    // Instance must be the same resource table the host finds in the loaded module.
    EXPECT_EQ(info.Instance, resourceTable(module));
    EXPECT_EQ(info.Flags, pfProcess);
    EXPECT_EQ(info.MenuCaption.view(), "A caption of forty characters,");
    EXPECT_EQ(info.MenuGroup.view(), "测试");
    EXPECT_EQ(info.GlyphName.view(), "TestGlyph");
}

TEST_F(PluginBoundary, AboutTextsMadeInThePluginAreReleasedByTheHost) {
    ServiceLog log;
    THostProcAboutData about{};
    // The plug-in echoes HostExeName back into AboutVersion, which is checked below.
    about.HostExeName = "/opt/velmor/velmor";
    THostPluginInterfaceRecord rec{};
    rec.Version = kInterfaceVersion;
    rec.HostCallback = recordService;
    rec.Context = &log;
    rec.DataKind = pkAboutData;
    rec.Data = &about;
    int32_t result = 0;
    entry(pmAbout, &rec, kInterfaceRecordSize, &result);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(log.service, hsShowAbout);
    EXPECT_EQ(log.data, &about);
    EXPECT_EQ(log.size, kAboutDataSize);
    EXPECT_EQ(log.aboutName, "Contract fixture");
    EXPECT_EQ(about.AboutVersion, "from /opt/velmor/velmor");
    EXPECT_EQ(about.AboutComment, "插件注释");
    // A count of 1 means only the host's record refers to the plug-in's text block, so the
    // assignment below is where that block is released.
    EXPECT_EQ(about.AboutName.refCount(), 1);
    about.AboutName = "replaced by the host"; // frees the plug-in's block here
}

TEST_F(PluginBoundary, HostTextsAreReleasedByThePluginAndListsFilledThere) {
    // One text list per file info slot, handed over as an array of pointers. List 0 starts with
    // "old artist", so one entry after the call shows the plug-in replaced it rather than adding
    // to it.
    std::array<VTextList, kFileInfoListCount> lists{};
    std::array<VTextList*, kFileInfoListCount> listPointers;
    for (int i = 0; i < kFileInfoListCount; ++i) listPointers[i] = &lists[i];
    lists[0].add("old artist");

    TWaveObjectInfoAndData wave{};
    wave.WaveIndex = 1;
    wave.FileName = std::string("/music/host.wav");
    // A host-made text that the plug-in must release; it comes back empty.
    wave.DataFileName = std::string("/tmp/QZ_ABCDE.TMP");
    wave.FileInfoLists = listPointers.data();

    THostPluginInterfaceRecord rec{};
    rec.Version = kInterfaceVersion;
    rec.DataKind = pkWaveObject;
    rec.Data = &wave;
    rec.DataSize = kWaveObjectDataSize;
    rec.Result = -1;
    int32_t result = 1;
    entry(pmExecute, &rec, kInterfaceRecordSize, &result);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(rec.Result, prOK);
    EXPECT_EQ(wave.FileName, "seen:/music/host.wav");
    EXPECT_TRUE(wave.DataFileName.empty());
    ASSERT_EQ(lists[0].Count, 1);
    EXPECT_EQ(lists[0].first(), "艺术家");
    // The lists the plug-in filled are disposed here by the test.
    for (auto& list : lists) list.dispose();
}

// With Version set to 2 the plug-in answers 1 and leaves rec.Result at its marker 77, so nothing
// in the record was written.
TEST_F(PluginBoundary, ARecordOfAnotherVersionIsRefusedUntouched) {
    THostPluginInterfaceRecord rec{};
    rec.Version = 2;
    rec.Result = 77;
    int32_t result = 0;
    entry(pmExecute, &rec, kInterfaceRecordSize, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(rec.Result, 77);
}

// nm lists the defined dynamic symbols; in the posix format the first space-separated field of
// each line is the name, and the sorted names must be exactly the two tables.
TEST(PluginExports, EveryPluginExportsOnlyItsTwoTables) {
    for (const char* name : {"ContractFixture.so", "VersionFixture.so"}) {
        const auto nm =
            velmor::test::runProcess({"nm", "-D", "--defined-only", "--format=posix", fixtures + "/" + name});
        ASSERT_TRUE(nm.ok()) << nm.errors.toStdString();
        QStringList symbols;
        for (const QString& line : QString::fromUtf8(nm.output).split('\n', Qt::SkipEmptyParts))
            symbols << line.section(' ', 0, 0);
        symbols.sort();
        EXPECT_EQ(symbols, QStringList({"VelmorEntries", "VelmorResources"})) << name;
    }
}

} // namespace
