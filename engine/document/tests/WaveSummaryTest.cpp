// Summaries of documents in memory and in temporary files against minima and maxima counted here.
#include "WaveSummary.h"
#include "ScriptedPrompts.h"
#include "TWaveObject.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

using namespace velmor;
using namespace velmor::test;

namespace {

class Summary : public ::testing::Test {
protected:
    // Builds a document over the given bytes, either as one malloc'd block or as a numbered file
    // read through a window of `window` bytes. In the file case window 0 is loaded, so FData holds
    // the first bytes of the file.
    std::unique_ptr<TWaveObject> document(const std::vector<uint8_t>& bytes, const TWaveFormatRecord& format,
                                          bool inMemory, int64_t window = 4096) {
        auto doc = std::make_unique<TWaveObject>(prompts);
        if (inMemory) {
            // Allocates at least one byte, so empty input still gets a block.
            auto* block = static_cast<uint8_t*>(std::malloc(std::max<size_t>(bytes.size(), 1)));
            std::memcpy(block, bytes.data(), bytes.size());
            EXPECT_TRUE(doc->takeData(format, {true, int64_t(bytes.size()), block, int64_t(bytes.size()), {}}));
        } else {
            const std::filesystem::path file = folder.path() / ("data" + std::to_string(++files) + ".TMP");
            writeBytes(file, bytes);
            auto* block = static_cast<uint8_t*>(std::malloc(size_t(window)));
            EXPECT_TRUE(doc->takeData(format, {false, int64_t(bytes.size()), block, window, file.string()}));
            EXPECT_TRUE(doc->LoadWindow(0));
        }
        return doc;
    }
    static std::vector<uint8_t> noise(size_t count, uint32_t seed) {
        std::mt19937 random(seed);
        std::vector<uint8_t> bytes(count);
        for (uint8_t& b : bytes) b = uint8_t(random());
        return bytes;
    }
    // The extremes of a channel over frames first..end-1, counted from the bytes.
    static std::pair<int, int> counted(const std::vector<uint8_t>& bytes, const TWaveFormatRecord& f, int64_t first,
                                       int64_t end, int channel) {
        // Starting from the opposite extremes lets the first sample set both values. An empty
        // frame range returns them unchanged.
        int low = INT16_MAX, high = INT16_MIN;
        const bool bits16 = f.BitsPerSample == 16;
        for (int64_t frame = first; frame < end; ++frame) {
            const uint8_t* p = bytes.data() + frame * f.BlockAlign + channel * (bits16 ? 2 : 1);
            // 16-bit samples are read as little-endian signed values. 8-bit samples are unsigned,
            // so subtracting 128 centres them on zero.
            const int v = bits16 ? int(int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8)) : int(p[0]) - 128;
            low = std::min(low, v);
            high = std::max(high, v);
        }
        return {low, high};
    }

    ScriptedPrompts prompts;
    TestFolder folder{"summary"};
    int files = 0;
};

TEST_F(Summary, BucketsHoldTheExtremesOfEveryChannelWhateverTheFormatAndStorage) {
    const TWaveFormatRecord formats[] = {MakeWaveFormat(8000, 1, 8), MakeWaveFormat(8000, 2, 8),
                                         MakeWaveFormat(8000, 1, 16), MakeWaveFormat(8000, 2, 16)};
    const std::vector<uint8_t> bytes = noise(4 * 3000, 11); // a last bucket that is not full
    for (const TWaveFormatRecord& f : formats) {
        for (bool inMemory : {true, false}) {
            // The window holds 1000 frames, so a file document is summarised across several
            // windows.
            auto doc = document(bytes, f, inMemory, 1000 * f.BlockAlign);
            // Build must finish in a single call, so Complete() is required straight away.
            const WaveSummary summary = WaveSummary::Build(*doc);
            ASSERT_TRUE(summary.Complete());
            const int64_t frames = int64_t(bytes.size()) / f.BlockAlign;
            const int64_t K = WaveSummary::kBucketFrames;
            struct Range {
                int64_t first, end, bucketFirst, bucketEnd;
            };
            // A range is widened to whole buckets; the end is cut at the data.
            const Range ranges[] = {{0, 1, 0, K},
                                    {K - 1, K + 1, 0, 2 * K},
                                    {300, 900, K, 4 * K},
                                    {frames - 1, frames + 50, (frames - 1) / K * K, frames}};
            for (const Range& r : ranges) {
                for (int c = 0; c < int(f.Channels); ++c) {
                    int low = 0, high = 0;
                    // The result must equal the extremes counted over the widened bucket range, so
                    // the summary never reports less than whole buckets.
                    ASSERT_TRUE(summary.Range(r.first, r.end, c, low, high));
                    EXPECT_EQ(std::make_pair(low, high),
                              counted(bytes, f, r.bucketFirst, std::min(r.bucketEnd, frames), c))
                        << f.Channels << "x" << f.BitsPerSample << (inMemory ? " memory " : " file ") << r.first;
                }
            }
            int low, high;
            EXPECT_FALSE(summary.Range(frames, frames + 5, 0, low, high)) << "beyond the data";
            EXPECT_FALSE(summary.Range(10, 10, 0, low, high)) << "empty";
            EXPECT_FALSE(summary.Range(0, 10, int(f.Channels), low, high)) << "no such channel";
        }
    }
}

TEST_F(Summary, ABuildInSmallStepsEqualsOneAtOnceAndAChangeMakesItStale) {
    const std::vector<uint8_t> bytes = noise(40000, 5);
    auto doc = document(bytes, MakeWaveFormat(8000, 2, 16), false, 4096);
    std::memset(doc->FData, 0x7f, 4096); // the loaded window holds changes the file does not have yet
    // Start and then repeated Step calls with a budget of 999. More than 30 steps are required, so
    // the build really is split up.
    WaveSummary stepped;
    stepped.Start(*doc);
    int steps = 0;
    while (!stepped.Complete()) {
        ASSERT_TRUE(stepped.Step(*doc, 999));
        ++steps;
    }
    EXPECT_GT(steps, 30);
    // The stepped build must equal a one-shot Build, and both must use the changed window bytes
    // rather than the file's.
    EXPECT_EQ(stepped, WaveSummary::Build(*doc));
    int low, high;
    ASSERT_TRUE(stepped.Range(0, 1, 0, low, high));
    EXPECT_EQ(high, 0x7f7f) << "the document's own window counts";
    EXPECT_TRUE(stepped.Matches(*doc));
    // Raising FDataVersion alone must make Matches fail, so changes to the data are detected
    // through that counter.
    ++doc->FDataVersion;
    EXPECT_FALSE(stepped.Matches(*doc));
    --doc->FDataVersion;
    doc->FFormat = MakeWaveFormat(8000, 1, 16); // relabelled: same bytes, other channels
    EXPECT_FALSE(stepped.Matches(*doc));
}

TEST_F(Summary, AnUnreadableDataFileLeavesTheSummaryIncompleteWithWhatWasRead) {
    auto doc = document(noise(20000, 3), MakeWaveFormat(8000, 1, 8), false, 4096);
    // The file is cut to 8192 bytes while the document still claims 20000, so reading the rest
    // fails.
    std::filesystem::resize_file(doc->FDataFileName, 8192);
    WaveSummary summary;
    summary.Start(*doc);
    // A budget larger than the whole data reaches the short file, and Step must report the
    // failure.
    EXPECT_FALSE(summary.Step(*doc, 1 << 20));
    EXPECT_FALSE(summary.Complete());
    int low, high;
    EXPECT_TRUE(summary.Range(0, 10, 0, low, high)) << "what could be read is there to draw";
    EXPECT_FALSE(summary.Range(8000, 8500, 0, low, high)) << "a bucket reaching past what was read";
    EXPECT_FALSE(summary.Range(0, 20000, 0, low, high));
}

} // namespace
