/*
 * Drives the WAV plug-in through the program's plug-in manager the way the document manager would.
 * The constructor loads the single plug-in from a private folder and takes its slot. open and save
 * wrap a wave description in an interface record and dispatch it, and a successful open is copied
 * into one document. The plug-in calls back through HostService, which hands out and tracks memory
 * blocks, reads and writes the document's blocks and records messages. It also calls Progress,
 * which records the progress window and answers its state from a script. Progress reaches its host
 * only through a file-level pointer, so only the most recently built host gets progress calls.
 */
#include "WavTestHost.h"

#include "TempFileNameGen.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

using velmor::MakeTempFileName;

namespace velmor::wavtest {

namespace {

// The progress callback carries no context: it reaches the one host of the running test.
WavTestHost* current = nullptr;

// The filter a user picks in the save dialog.
const QString kSaveFilter = QStringLiteral("WAV音频(*.wav)|*.wav");

} // namespace

WavTestHost::WavTestHost() {
    // The temporary folder must exist before any open, since open reserves its data file name
    // inside it.
    fs::create_directory(tempFolder());
    plugIns_.addLibrary(VELMOR_WAVIO_PLUGIN, "WavIO.so");
    // The pointer is set before the plug-in is loaded, so any progress call from then on reaches
    // this host.
    current = this;
    manager_.SetSignature(velmor::plugInSignature());
    EXPECT_TRUE(manager_.LoadPlugIns(plugIns_.plugIn().string()));
    int count = 0;
    manager_.GetCount(count);
    EXPECT_EQ(count, 1);
    // With exactly one plug-in loaded, its slot is number 1.
    EXPECT_TRUE(manager_.GetSlot(1, slot_));
    // The document starts with wave index 1, the same index open puts in each description;
    // HostService ignores block and notice requests for any other index.
    doc.Reset(1);
}

WavTestHost::~WavTestHost() {
    doc.FreeData();
    manager_.UnloadPlugIns();
    // Clearing the pointer makes a later stray Progress call fail its assertion instead of
    // touching a destroyed host.
    current = nullptr;
}

THostPluginInterfaceRecord WavTestHost::record(int32_t operation, TWaveObjectInfoAndData* wave) {
    THostPluginInterfaceRecord rec{};
    rec.Version = kInterfaceVersion;
    rec.ProgressCallback = &WavTestHost::Progress;
    rec.HostCallback = &WavTestHost::HostService;
    // Context is what lets the static HostService recover this host; Progress gets no such
    // pointer.
    rec.Context = this;
    rec.Operation = operation;
    rec.Result = 0;
    rec.DataKind = pkWaveObject;
    rec.Data = wave;
    rec.DataSize = kWaveObjectDataSize;
    rec.HostExeName = (root_ / "velmor").string();
    return rec;
}

int32_t WavTestHost::open(const fs::path& file, uint32_t threshold) {
    // Each open starts from an emptied document, so nothing from an earlier open is kept.
    doc.FreeData();
    doc.Reset(1);
    // A fresh data file name is reserved for each open and passed as DataFileName; samples reads
    // that file whenever the document ends up not in memory.
    EXPECT_TRUE(MakeTempFileName(tempFolder().string(), "QZ_", "TMP", 5, reservedDataFile));
    described = TWaveObjectInfoAndData{};
    described.WaveIndex = 1;
    described.InMemory = 1;
    described.FileName = file.string();
    described.DataFileName = reservedDataFile;
    described.MemoryThreshold = threshold;
    described.FileInfoLists = doc.InfoLists();
    // Region and view stay as the previous call left them; the plug-in sets them.
    described.Region = {0, 0, 64, 128, 64, 1, 64, 0};
    described.View.VerticalRange = 3.5;
    described.View.ViewStart = 8;
    described.View.ViewEnd = 16;
    described.View.ViewLength = 8;
    described.View.ViewData = &described;
    described.View.ViewWindowOffset = 4;
    described.View.VerticalOffset = -20;
    THostPluginInterfaceRecord rec = record(poOpen, &described);
    const bool opened = manager_.OpenFile(QString::fromStdString(file.string()), rec);
    entryResult = manager_.GetLastResult();
    // The manager's boolean and the record's Result must agree: true exactly when Result is prOK.
    EXPECT_EQ(opened, rec.Result == prOK);
    if (rec.Result == prOK) {
        doc.FFormat = described.Format;
        doc.FRegion = described.Region;
        doc.FView = described.View;
        doc.FInMemory = described.InMemory != 0;
        doc.FDataLength = described.DataLength;
        // The data file size is taken as the data length, since the description carries no
        // separate size.
        doc.FDataFileSize = described.DataLength;
        doc.FData = static_cast<uint8_t*>(described.Data);
        doc.FBufferSize = described.BufferSize;
        doc.FDataFileName = reservedDataFile;
        doc.FFileName = file.string();
        // The buffer now belongs to the document, so it is dropped from the outstanding blocks;
        // what remains in liveBlocks is only what the plug-in kept. Erasing a pointer that was
        // never handed out does nothing.
        liveBlocks.erase(described.Data);
    }
    return rec.Result;
}

int32_t WavTestHost::save(const fs::path& file) {
    TWaveObjectInfoAndData wave{};
    // The description comes from the document itself; only the file name is replaced by the save
    // target.
    EXPECT_TRUE(doc.Describe(wave));
    wave.FileName = file.string();
    THostPluginInterfaceRecord rec = record(poSave, &wave);
    const bool saved = manager_.SaveFile(QString::fromStdString(file.string()), kSaveFilter, rec);
    entryResult = manager_.GetLastResult();
    EXPECT_EQ(saved, rec.Result == prOK);
    return rec.Result;
}

std::string WavTestHost::samples() const {
    // In memory, exactly FDataLength bytes are copied from FData, and a null buffer gives an empty
    // string; otherwise the whole data file is returned.
    if (doc.FInMemory) return doc.FData ? std::string(reinterpret_cast<const char*>(doc.FData), doc.FDataLength) : "";
    return velmor::test::readFile(doc.FDataFileName);
}

std::vector<std::vector<std::string>> WavTestHost::tags() const {
    std::vector<std::vector<std::string>> out;
    // InfoLists is reached through a const_cast because it is called on a non-const document; the
    // lists are only read here.
    auto* lists = const_cast<velmor::TWaveObject&>(doc).InfoLists();
    for (int i = 0; i < kFileInfoListCount; ++i) {
        out.emplace_back();
        for (int32_t k = 0; k < lists[i]->Count; ++k) out.back().emplace_back(lists[i]->get(k));
    }
    return out;
}

void WavTestHost::HostService(void* context, int32_t service, void** data, int32_t* size, int32_t* result) {
    auto& host = *static_cast<WavTestHost*>(context);
    *result = 0;
    switch (service) {
    case hsGetMem:
        *data = nullptr;
        // With refuseMemory set the request fails with no block; a size of zero or less succeeds
        // but returns a null block, which is never tracked.
        if (host.refuseMemory) {
            *result = 1;
        } else if (*size > 0) {
            *data = std::malloc(static_cast<size_t>(*size));
            host.liveBlocks.insert(*data);
        }
        break;
    case hsFreeMem:
        // A block missing from the set fails the test, and it is freed all the same.
        EXPECT_EQ(host.liveBlocks.erase(*data), 1u) << "freed a block the host never handed out";
        std::free(*data);
        break;
    case hsReallocMem: {
        // When realloc fails, the old block stays valid and tracked, and result 1 reports the
        // failure.
        void* grown = std::realloc(*data, static_cast<size_t>(*size));
        if (!grown) {
            *result = 1;
            break;
        }
        // The old address leaves the set and the new one enters, even when realloc returned the
        // same address.
        host.liveBlocks.erase(*data);
        host.liveBlocks.insert(grown);
        *data = grown;
        break;
    }
    case hsShowAbout: {
        const auto& about = *static_cast<const THostProcAboutData*>(*data);
        host.aboutShown.push_back(
            {about.AboutName.str(), about.AboutVersion.str(), about.AboutCopyright.str(), about.AboutComment.str()});
        break;
    }
    case hsReadBlock:
    case hsWriteBlock: {
        const auto& block = *static_cast<const TWaveBlockRecord*>(*data);
        // A block for another wave index is skipped and still reports success.
        if (block.WaveIndex != host.doc.FWaveIndex) break;
        const bool ok = service == hsReadBlock ? host.doc.ReadBlock(block.Position, block.Buffer)
                                               : host.doc.WriteBlock(block.Position, block.Buffer);
        *result = ok ? 0 : 1;
        break;
    }
    case hsNotifyFileExtraInformation: {
        const auto& info = *static_cast<const TNotifyFileExtraInformationRecord*>(*data);
        if (info.WaveIndex == host.doc.FWaveIndex) host.extraInformation.push_back(info.Text.str());
        break;
    }
    case hsProcessMessages:
        ++host.processMessages;
        break;
    case hsShowMessage: {
        const auto& message = *static_cast<const TPlugInMessageRecord*>(*data);
        host.messages.push_back(message.Caption.str() + "|" + message.Text.str());
        break;
    }
    default:
        // Any service not handled above fails the test, and its result stays 0.
        ADD_FAILURE() << "unexpected host service " << service;
    }
}

void WavTestHost::Progress(int32_t command, void* data, int32_t, int32_t* result) {
    // The size argument is ignored; without a host, ASSERT_NE returns from this function before
    // anything is recorded.
    ASSERT_NE(current, nullptr);
    WavTestHost& host = *current;
    host.progressCommands.push_back(command);
    switch (command) {
    case pcShow: {
        const auto& show = *static_cast<const TProgressDlgShowRecord*>(data);
        // A caption is stored with its range, e.g. "Reading 0..100".
        host.progressCaptions.push_back(show.Caption.str() + " " + std::to_string(show.Min) + ".." +
                                        std::to_string(show.Max));
        break;
    }
    case pcSetPosition:
        host.progressPositions.push_back(*static_cast<const int32_t*>(data));
        break;
    case pcGetState:
        *result = host.states.empty() ? psRunning : host.states.front();
        if (!host.states.empty()) host.states.pop_front();
        break;
    // Other commands are only recorded in progressCommands.
    default:
        break;
    }
}

} // namespace velmor::wavtest
