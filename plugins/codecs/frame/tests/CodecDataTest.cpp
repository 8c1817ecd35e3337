// The document side of the codec frame on real files: decoded data placed in memory or in its data file, ranges that
// cannot be placed, the information lines and the tags a save takes back.
#include "CodecData.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "WaveFormatRules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

using namespace velmor::codecs;
using namespace velmor::test;

namespace {

namespace fs = std::filesystem;

// Answers hsGetMem from malloc, or refuses; counts what it handed out.
struct MemoryHost {
    bool refuse = false;
    std::set<void*> blocks;

    // Any service other than an allowed hsGetMem or hsFreeMem answers 1; a request for 0 bytes
    // still gets a 1-byte block, and blocks holds every block not yet freed.
    static void Service(void* context, int32_t service, void** data, int32_t* size, int32_t* result) {
        auto& self = *static_cast<MemoryHost*>(context);
        *result = 1;
        if (service == hsGetMem && !self.refuse) {
            *data = std::malloc(size_t(std::max(*size, 1)));
            self.blocks.insert(*data);
            *result = 0;
        } else if (service == hsFreeMem) {
            self.blocks.erase(*data);
            std::free(*data);
            *result = 0;
        }
    }
};

class PlaceData : public ::testing::Test {
protected:
    // The pattern i * 7 % 251 makes each byte depend on its offset, so a misplaced range shows up
    // as different bytes; the 160000 bytes are 10 s of 8000 samples of 2 bytes.
    void SetUp() override {
        rec.Version = kInterfaceVersion;
        rec.HostCallback = &MemoryHost::Service;
        rec.Context = &memory;
        // Ten seconds of 8000 Hz mono 16-bit, each byte its own position's low byte.
        for (size_t i = 0; i < 160000; ++i) pcm.push_back(char(i * 7 % 251));
    }
    void TearDown() override {
        // Frees any blocks a failing test left behind.
        for (void* b : memory.blocks) std::free(b);
    }

    // Places pcm (or a file of size bytes) with the given range and threshold; the code.
    int32_t place(const TDecodeRange& range, uint32_t threshold, int64_t sparseSize = -1) {
        writeFile(dataFile, sparseSize < 0 ? pcm : std::string());
        // A given size writes an empty file and then only resizes it, so the large cases need no
        // written data.
        if (sparseSize >= 0) fs::resize_file(dataFile, uintmax_t(sparseSize));
        wave = {};
        dataName = dataFile.string();
        wave.DataFileName = dataName;
        wave.MemoryThreshold = threshold;
        return PlaceDecodedData(velmor::sdk::HostLink(rec), wave, format, range, kept);
    }

    std::string placed() const {
        // Memory placement is read back from Data, and file placement from the data file.
        if (wave.InMemory) return std::string(static_cast<const char*>(wave.Data), wave.DataLength);
        return readFile(dataFile);
    }

    TestFolder folder{"codec-data"};
    const fs::path dataFile = folder / "data.raw";
    std::string dataName;
    MemoryHost memory;
    THostPluginInterfaceRecord rec{};
    TWaveObjectInfoAndData wave{};
    TWaveFormatRecord format = MakeWaveFormat(8000, 1, 16);
    std::string pcm;
    bool kept = false;
};

TEST_F(PlaceData, ARangeGoesToMemoryBelowTheThresholdAndToTheDataFileFromIt) {
    // One second is 16000 bytes here, so 2-5 s covers bytes 32000 to 79999, which is 48000 bytes.
    const std::string range = pcm.substr(2 * 16000, 3 * 16000);
    // The first three cases show that data goes to memory only when its length is below the
    // threshold: 48001 keeps it in memory, while 48000 and 47999 send it to the file.
    const struct {
        const char* what;
        TDecodeRange range;
        uint32_t threshold;
        std::string expected;
        bool inMemory;
    } cases[] = {
        {"2-5 s, one byte above", {2, 5, false}, uint32_t(range.size() + 1), range, true},
        {"2-5 s, exactly the threshold", {2, 5, false}, uint32_t(range.size()), range, false},
        {"2-5 s, one byte below", {2, 5, false}, uint32_t(range.size() - 1), range, false},
        {"from 0, file only cut", {0, 5, false}, 0, pcm.substr(0, 5 * 16000), false},
        {"to the end of the file", {7, 8, true}, 0, pcm.substr(7 * 16000), false},
        {"an end beyond the data", {9, 60, false}, UINT32_MAX, pcm.substr(9 * 16000), true},
        {"an empty range", {4, 4, false}, UINT32_MAX, "", true},
    };
    // In the later cases, an end past the data is cut at 160000 bytes, "to the end" from 7 s gives
    // 48000 bytes, and an equal begin and end places nothing, in memory.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(place(c.range, c.threshold), prOK);
        EXPECT_EQ(bool(wave.InMemory), c.inMemory);
        // kept is expected exactly when the data file holds the result.
        EXPECT_EQ(kept, !c.inMemory);
        EXPECT_EQ(wave.DataLength, c.expected.size());
        EXPECT_EQ(placed(), c.expected);
        EXPECT_EQ(wave.BufferSize, c.inMemory ? c.expected.size() : size_t(2) << 19);
        EXPECT_EQ(wave.View.ViewEnd, wave.DataLength);
        EXPECT_EQ(wave.View.ViewData, wave.Data);
        EXPECT_EQ(wave.View.VerticalRange, 32767.0);
        if (!c.inMemory) {
            // In the file case Data holds a loaded window starting at offset 0, checked here over
            // its first 1000 bytes.
            EXPECT_EQ(std::string(static_cast<const char*>(wave.Data), std::min<size_t>(c.expected.size(), 1000)),
                      c.expected.substr(0, 1000))
                << "the window at 0 is loaded";
        }
        // Erased before freeing, so TearDown does not free the same block again.
        memory.blocks.erase(wave.Data);
        std::free(wave.Data);
    }
}

// Each case must fail before any host memory is asked for or Data is set: begin after end, begin
// at 11 s of a 10 s file, a negative begin, a sparse file of 2^31 bytes and a refused allocation.
TEST_F(PlaceData, RangesThatCannotBePlacedAreRefusedBeforeAnythingIsAllocated) {
    const struct {
        const char* what;
        TDecodeRange range;
        int64_t sparseSize;
        bool refuseMemory;
        int32_t code;
    } cases[] = {
        {"begin after end", {5, 2, false}, -1, false, prOpenFailed},
        {"begin after the data", {11, 12, true}, -1, false, prOpenFailed},
        {"a negative begin", {-1, 2, false}, -1, false, prOpenFailed},
        {"more than 32-bit sizes hold", {0, 0, true}, int64_t(1) << 31, false, prOutOfMemory},
        {"memory refused", {0, 1, false}, -1, true, prOutOfMemory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set per case, so only the refusing case fails in the host.
        memory.refuse = c.refuseMemory;
        EXPECT_EQ(place(c.range, UINT32_MAX, c.sparseSize), c.code);
        EXPECT_TRUE(memory.blocks.empty());
        EXPECT_EQ(wave.Data, nullptr);
    }
}

TEST_F(PlaceData, EightBitDataHasTheNarrowVerticalRange) {
    // 8000 Hz stereo 8-bit is also 16000 bytes a second, so one second gives 16000 bytes.
    format = MakeWaveFormat(8000, 2, 8);
    ASSERT_EQ(place({0, 1, false}, UINT32_MAX), prOK);
    EXPECT_EQ(wave.View.VerticalRange, 127.0);
    EXPECT_EQ(wave.DataLength, 16000u);
    memory.blocks.erase(wave.Data);
    std::free(wave.Data);
}

TEST(CodecTags, SavedLinesLoseAnyCodecsPrefixAndOtherLinesStayWhole) {
    const struct {
        std::string line, value;
    } cases[] = {
        {"FLAC - Artist: Queen ", "Queen"},     {"MPC - Title:  a: b", "a: b"},
        {"MP3 - Genre: Rock", "Rock"},          {" plain text ", " plain text "},
        {"FLAC - no colon", "FLAC - no colon"}, {"flac - Title: x", "flac - Title: x"},
    };
    // Only the exact-case prefix up to the first colon is dropped and the value's outer blanks are
    // trimmed: "a: b" keeps its inner colon, while "flac - ", colonless and plain lines come back
    // unchanged.
    for (const auto& c : cases) EXPECT_EQ(TagValueOf(c.line), c.value) << c.line;
}

TEST(CodecTags, OpenAddsSevenLinesInOrderAndSaveTakesTheFirstOfEach) {
    std::array<VTextList, kFileInfoListCount> lists{};
    std::array<VTextList*, kFileInfoListCount> pointers{};
    for (int i = 0; i < kFileInfoListCount; ++i) pointers[size_t(i)] = &lists[size_t(i)];
    TWaveObjectInfoAndData wave{};
    wave.FileInfoLists = pointers.data();
    // An earlier line in the artist list makes the new artist line its second entry, so the save
    // takes "earlier artist".
    lists[0].add("earlier artist");
    AddInfoLines(wave, "FLAC - ", {"T", "A", "", "1999", "Rock", "07", "C"});
    EXPECT_EQ(lists[0].get(1), "FLAC - Artist: A");
    EXPECT_EQ(lists[1].first(), "FLAC - Album: ");
    EXPECT_EQ(lists[2].first(), "FLAC - Title: T");
    EXPECT_EQ(lists[3].first(), "FLAC - Track: 07");
    EXPECT_EQ(lists[6].first(), "FLAC - Year: 1999");
    EXPECT_EQ(lists[8].first(), "FLAC - Comment: C");
    EXPECT_EQ(lists[10].first(), "FLAC - Genre: Rock");
    // Emptying the genre list checks that a save with no line leaves the tag's genre alone and
    // reports it as not taken.
    lists[10].clear();

    TTag tag;
    tag.Title = "kept";
    tag.Genre = "kept genre";
    const auto taken = TagsFromDocument(wave, tag);
    EXPECT_EQ(tag.Artist, "earlier artist");
    EXPECT_EQ(tag.Title, "T");
    EXPECT_EQ(tag.Album, "");
    EXPECT_EQ(tag.Genre, "kept genre") << "an empty list keeps the last-used value";
    EXPECT_EQ(taken, (std::array<bool, 7>{true, true, true, true, true, true, false}));
    for (VTextList& l : lists) l.dispose();
}

} // namespace
