// The entry rules and the exception barrier of the plug-in SDK, seen through the real loader and a plug-in built on
// the SDK whose handlers misbehave on request.
#include "Module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmor::platform;

namespace {

// Every about name the fake host received, cleared before each test.
std::vector<std::string> shownNames;

// Fake host callback: answers success to every service and records the about name only when the
// size is the contract's about size.
extern "C" void showAbout(void*, int32_t service, void** data, int32_t* size, int32_t* result) {
    *result = 0;
    if (service == hsShowAbout && *size == kAboutDataSize)
        shownNames.push_back(static_cast<THostProcAboutData*>(*data)->AboutName.str());
}

class EntryDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        shownNames.clear();
        module = loadLibrary(VELMOR_SDK_FIXTURE);
        ASSERT_NE(module, nullptr);
        // The fixture library exports ordinals 1 to 3; each test picks the entry whose handlers
        // fit its case.
        for (int ordinal = 1; ordinal <= 3; ++ordinal) {
            entries.push_back(getProcByOrdinal(module, ordinal));
            ASSERT_NE(entries.back(), nullptr);
        }
    }
    void TearDown() override { freeLibrary(module); }

    // The result starts at a preset (77) so a test can tell an answer that was written from one
    // that was left alone.
    int32_t send(int ordinal, int32_t msg, void* data, int32_t size = kInterfaceRecordSize, int32_t preset = 77) {
        int32_t result = preset;
        entries[ordinal - 1](msg, data, size, &result);
        return result;
    }

    // A record of the current interface version with the fake host, whose Result starts at 77 like
    // the preset.
    static THostPluginInterfaceRecord record(int32_t kind, void* data, int32_t operation = poProcess) {
        THostPluginInterfaceRecord rec{};
        rec.Version = kInterfaceVersion;
        rec.HostCallback = showAbout;
        rec.Operation = operation;
        rec.DataKind = kind;
        rec.Data = data;
        rec.Result = 77;
        return rec;
    }

    Module* module = nullptr;
    std::vector<TPluginEntryProc> entries;
};

TEST_F(EntryDispatch, GetInfoAndInitializeAnswerForEveryEntry) {
    // Ordinal 2 is left out: its handlers throw, as the barrier test shows.
    for (int ordinal : {1, 3}) {
        SCOPED_TRACE(ordinal);
        TPluginInfoRecord info{};
        EXPECT_EQ(send(ordinal, pmGetInfo, &info, 0), 0);
        EXPECT_EQ(info.Instance, resourceTable(module));
        EXPECT_EQ(info.InfoVersion, 1);
        // Only entry 1's describe handler sets a menu caption; entry 3's stays empty.
        EXPECT_EQ(info.MenuCaption.str(), ordinal == 1 ? "SDK" : "");
        EXPECT_EQ(send(ordinal, pmInitialize, nullptr, 0), 0);
    }
    // A nil info record is refused with 1 before any handler runs.
    EXPECT_EQ(send(1, pmGetInfo, nullptr, 0), 1);
}

TEST_F(EntryDispatch, ExecuteTurnsEveryOutcomeOfTheHandlerIntoResultCodes) {
    struct Case {
        const char* what;
        int32_t version, kind, operation, waveIndex;
        bool document;
        int32_t entryResult, recordResult; // the record's Result starts at 77
    } cases[] = {
        {"done", 1, pkWaveObject, poProcess, 0, true, 0, prOK},
        {"declined", 1, pkWaveObject, poProcess, 4, true, 1, prCancelled},
        {"a std::exception", 1, pkWaveObject, poProcess, 1, true, 1, prFailed},
        {"no memory while opening", 1, pkWaveObject, poOpen, 2, true, 1, prOutOfMemory},
        {"no memory while saving", 1, pkWaveObject, poSave, 2, true, 1, prSaveFailed},
        {"no memory while processing", 1, pkWaveObject, poProcess, 2, true, 1, prFailed},
        {"something that is no std::exception", 1, pkWaveObject, poOpen, 3, true, 1, prOpenFailed},
        {"another interface version", 2, pkWaveObject, poProcess, 0, true, 1, 77},
        {"an about record", 1, pkAboutData, poOpen, 0, true, 1, prUnsupportedKind},
        {"no document", 1, pkWaveObject, poProcess, 0, false, 1, 9},
    };
    // Each case starts a fresh document and record, so no earlier case's Result or DataLength
    // carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TWaveObjectInfoAndData wave{};
        wave.WaveIndex = c.waveIndex;
        THostPluginInterfaceRecord rec = record(c.kind, c.document ? &wave : nullptr, c.operation);
        rec.Version = c.version;
        EXPECT_EQ(send(1, pmExecute, &rec), c.entryResult);
        // A recordResult of 77 means the record was left untouched, as for another interface
        // version.
        EXPECT_EQ(rec.Result, c.recordResult);
        if (c.recordResult == prOK) {
            // The handler's echo of the entry's size argument shows that size reaches ExecuteCall.
            EXPECT_EQ(wave.DataLength, uint32_t(kInterfaceRecordSize)) << "the entry's size";
        }
    }
    // A nil record is refused with 1 before any version check.
    EXPECT_EQ(send(1, pmExecute, nullptr), 1);
}

TEST_F(EntryDispatch, AboutShowsTheTextsOnlyForAnAboutRecord) {
    THostProcAboutData about{};
    THostPluginInterfaceRecord rec = record(pkAboutData, &about);
    EXPECT_EQ(send(3, pmAbout, &rec), 0);
    EXPECT_EQ(rec.DataSize, kAboutDataSize);
    EXPECT_EQ(rec.Result, 0) << "the host's answer";
    // The fixture's about handler puts the library's own file name into AboutName.
    EXPECT_EQ(shownNames, std::vector<std::string>{VELMOR_SDK_FIXTURE}) << "the library names its own file";

    rec = record(pkAboutData, &about);
    rec.Version = 2;
    EXPECT_EQ(send(3, pmAbout, &rec), 1);
    EXPECT_EQ(rec.Result, 77) << "a record of another version is left untouched";
    // A wave record and an about record without data are no about record: Result 0 and nothing
    // shown.
    for (THostPluginInterfaceRecord other : {record(pkWaveObject, &about), record(pkAboutData, nullptr)}) {
        EXPECT_EQ(send(3, pmAbout, &other), 0);
        EXPECT_EQ(other.Result, 0);
    }
    rec = record(pkAboutData, &about);
    // Entry 1 has no about handler, so nothing is shown and shownNames still holds one name.
    EXPECT_EQ(send(1, pmAbout, &rec), 0) << "an entry without about texts";
    EXPECT_EQ(shownNames.size(), 1u);
}

TEST_F(EntryDispatch, NoExceptionLeavesAnEntry) {
    TPluginInfoRecord info{};
    THostProcAboutData about{};
    TWaveObjectInfoAndData wave{};
    THostPluginInterfaceRecord aboutRec = record(pkAboutData, &about);
    THostPluginInterfaceRecord executeRec = record(pkWaveObject, &wave);
    // Every message to entry 2 throws inside its handler; the barrier answers 1, and execute also
    // sets prFailed.
    EXPECT_EQ(send(2, pmGetInfo, &info, 0), 1);
    EXPECT_EQ(send(2, pmInitialize, nullptr, 0), 1);
    EXPECT_EQ(send(2, pmAbout, &aboutRec), 1);
    EXPECT_EQ(send(2, pmExecute, &executeRec), 1);
    EXPECT_EQ(executeRec.Result, prFailed);
    EXPECT_EQ(send(2, 101, nullptr), 1);
    EXPECT_TRUE(shownNames.empty());

    EXPECT_EQ(send(1, 100, nullptr), 1) << "a message handler that throws";
    // Returns 5 where the preset was 77, so the handler's answer replaced the preset.
    EXPECT_EQ(send(1, 101, nullptr, 5), 5) << "a message handler's answer";
    // Entry 3 has no message handler, so the preset 33 comes back unchanged.
    EXPECT_EQ(send(3, 101, nullptr, 5, 33), 33) << "without a message handler the result is left alone";
}

} // namespace
