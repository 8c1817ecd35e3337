// The pipeline's failure paths against a host in memory that can refuse a chosen memory request or every block
// read and counts the blocks it hands out: whatever fails, the document stays as it was, no work file is left and
// every block the pipeline asked for comes back (or becomes the document's data).
#include "ConvertPipeline.h"
#include "TempFileNameGen.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using namespace velmor;
using namespace velmor::convert;

struct FaultHost {
    std::vector<uint8_t> pcm;
    TWaveObjectInfoAndData doc{};
    std::string tempDir;
    int memoryCalls = 0;
    int refuseMemoryAt = 0; // 0: never
    bool failReads = false;
    int live = 0; // blocks handed out and not yet back
    std::vector<int32_t> notices;

    static void hostProc(void* context, int32_t service, void** data, int32_t* size, int32_t* result) {
        static_cast<FaultHost*>(context)->serve(service, data, size, result);
    }
    static void progressProc(int32_t command, void*, int32_t, int32_t* state) {
        if (command == pcGetState) *state = psRunning;
    }

    void serve(int32_t service, void** data, int32_t* size, int32_t* result) {
        switch (service) {
        case hsGetMem:
            *data = nullptr;
            if (++memoryCalls == refuseMemoryAt) {
                *result = 1;
            } else if (*size > 0) {
                *data = std::malloc(size_t(*size));
                ++live;
            }
            break;
        case hsFreeMem:
            if (*data) --live, std::free(*data);
            break;
        case hsReadBlock: {
            auto* rec = static_cast<TWaveBlockRecord*>(*data);
            if (failReads || rec->Position >= pcm.size()) {
                *result = 1;
                break;
            }
            std::memcpy(rec->Buffer, pcm.data() + rec->Position,
                        std::min<size_t>(doc.BufferSize, pcm.size() - rec->Position));
            break;
        }
        case hsGetTempFileName: {
            auto* rec = static_cast<TGetTempFileNameRecord*>(*data);
            std::string name;
            if (!MakeTempFileName(tempDir, rec->Prefix.str(), rec->Extension.str(), rec->Count, name)) *result = 1;
            rec->FileName = name;
            break;
        }
        case hsNotifyWaveMemoryChange:
        case hsNotifyWaveDataChange:
        case hsNotifyWaveRegionAndFormat:
            notices.push_back(service);
            break;
        default:
            break;
        }
    }
};

class PipelineFaults : public ::testing::Test {
protected:
    // A document of 16-bit stereo noise, in memory or behind a window of windowBytes.
    void open(bool inMemory, uint32_t frames = 30000, uint32_t windowBytes = 16384) {
        host.pcm.resize(size_t(frames) * 4);
        for (size_t i = 0; i < host.pcm.size(); ++i) host.pcm[i] = uint8_t(i * 7919 >> 3);
        host.tempDir = folder.str();
        TWaveObjectInfoAndData& d = host.doc;
        d.InMemory = inMemory;
        d.DataLength = uint32_t(host.pcm.size());
        d.BufferSize = inMemory ? d.DataLength : windowBytes;
        window.assign(d.BufferSize, 0);
        if (inMemory) window = host.pcm;
        d.Data = window.data();
        d.MemoryThreshold = 1 << 30;
        d.Format = pcmFormat(44100, 2, 16);
    }
    int32_t run(ConvertSettings s, bool* noMemoryShown = nullptr) {
        sdk::EffectLink link(host.doc, &FaultHost::progressProc, &FaultHost::hostProc, &host);
        ConvertPipeline pipeline(host.doc, link, s);
        pipeline.noMemory = [noMemoryShown] {
            if (noMemoryShown) *noMemoryShown = true;
        };
        return pipeline.RunConversion();
    }
    bool workFilesLeft() const { return !std::filesystem::is_empty(folder.path()); }
    void expectUnchanged() {
        EXPECT_EQ(host.doc.Data, window.data());
        EXPECT_EQ(host.doc.Format.SamplesPerSec, 44100u);
        EXPECT_EQ(host.doc.DataLength, host.pcm.size());
        EXPECT_TRUE(host.notices.empty());
        EXPECT_EQ(host.live, 0);
        EXPECT_FALSE(workFilesLeft());
    }

    test::TestFolder folder{"convert-faults"};
    FaultHost host;
    std::vector<uint8_t> window;
    ConvertSettings settings{.NewFormat = pcmFormat(48000, 1, 8), .NeedMixLeft = true};
};

TEST_F(PipelineFaults, EveryRefusedMemoryRequestFailsCleanly) {
    // Count the requests of a run that succeeds, then refuse each of them in turn.
    open(true);
    ASSERT_EQ(run(settings), 0);
    const int requests = host.memoryCalls;
    ASSERT_GE(requests, 6);
    EXPECT_EQ(host.live, 1); // the new data, which the host now owns
    EXPECT_FALSE(workFilesLeft());
    std::free(host.doc.Data);
    for (int k = 1; k <= requests; ++k) {
        SCOPED_TRACE(k);
        host = FaultHost{};
        open(true);
        host.refuseMemoryAt = k;
        bool shown = false;
        EXPECT_EQ(run(settings, &shown), 1);
        expectUnchanged();
        // The first request is the split step's window, which tells the user; the resampler fails silently.
        EXPECT_TRUE(shown || k > 1);
    }
}

TEST_F(PipelineFaults, AFailedBlockReadFailsCleanly) {
    open(false);
    host.failReads = true;
    EXPECT_EQ(run(settings), 1);
    expectUnchanged();
}

TEST_F(PipelineFaults, ADocumentInAFileIsCopiedWindowByWindow) {
    open(false, 30001, 4000);
    ASSERT_EQ(run(settings), 0);
    EXPECT_EQ(host.doc.DataLength, uint64_t(30001) * 48000 / 44100);
    EXPECT_EQ(host.notices, (std::vector<int32_t>{hsNotifyWaveDataChange, hsNotifyWaveRegionAndFormat}));
    EXPECT_EQ(host.live, 1);
    EXPECT_FALSE(workFilesLeft());
    std::free(host.doc.Data);
}

} // namespace

namespace {

TEST_F(PipelineFaults, EveryQualityAndShortChannelsConvertToTheExactLength) {
    for (const int32_t quality : {0, 1, 2, 10, 99}) {
        for (const uint32_t frames : {1u, 10u, 999u, 3001u}) {
            SCOPED_TRACE(testing::Message() << "quality " << quality << ", " << frames << " frames");
            host = FaultHost{};
            open(true, frames);
            ConvertSettings s = settings;
            s.Quality = quality;
            ASSERT_EQ(run(s), 0);
            EXPECT_EQ(host.doc.DataLength, uint64_t(frames) * 160 / 147); // 8-bit mono: a byte a frame
            EXPECT_FALSE(workFilesLeft());
            std::free(host.doc.Data);
        }
    }
}

} // namespace
