// The read-only walk against a host in memory: through windows of one to seven frames it gives the statistics of
// the same document in memory, reads each window once and writes none; a stop and a refused window end it.
#include "SelectionReader.h"
#include "ContractHost.h"
#include "DcBiasKernel.h"
#include "StatisticsKernel.h"

#include <gtest/gtest.h>

namespace {

using namespace velmor::filters;
using velmor::filters::test::ContractHost;

// Fills count bytes from a fixed linear congruential sequence seeded with 12345, taking each byte
// from bit 16 up of the state, so every run and every host sees the same bytes.
std::vector<uint8_t> noise(size_t count) {
    std::vector<uint8_t> bytes(count);
    uint32_t x = 12345;
    for (uint8_t& b : bytes) b = uint8_t((x = x * 1103515245 + 12345) >> 16);
    return bytes;
}

// ContractHost::current is pointed at this host before the link is built, since the procedures
// handed to EffectLink are taken as plain function pointers from ContractHost; each call therefore
// walks the host passed in.
WalkOutcome read(ContractHost& host, StatisticsScan& scan) {
    ContractHost::current = &host;
    EffectLink link(host.doc, &ContractHost::progressProc, &ContractHost::hostProc, &host);
    return readSelection(link, scan);
}

// Joins the statistics texts of channel 0 and then channel 1, so two scans compare as a single
// list.
std::vector<std::string> texts(const StatisticsScan& s) {
    std::vector<std::string> all;
    for (uint32_t ch = 0; ch < 2; ++ch)
        for (const std::string& t : statisticsTexts(s, ch)) all.push_back(t);
    return all;
}

TEST(SelectionReader, WindowsGiveTheValuesOfMemoryAndNothingIsWritten) {
    // 30 frames of two 16-bit channels: 4 bytes a frame, 120 bytes in all.
    const std::vector<uint8_t> data = noise(30 * 4);
    // Starts step by 3 and lengths take the odd values 1, 3, 5 and so on; s + l never passes 30,
    // so every selection lies inside the data.
    for (uint32_t s = 0; s < 30; s += 3)
        for (uint32_t l = 1; s + l <= 30; l += 2) {
            // Built without a window size, this host gives the reference statistics that each
            // windowed host must match.
            ContractHost memory(data, 2, 16);
            memory.select(s * 4, l * 4);
            StatisticsScan expected({2, 16}, 2);
            ASSERT_EQ(read(memory, expected), WalkOutcome::Done);
            for (uint32_t window = 1; window <= 7; ++window) {
                SCOPED_TRACE(testing::Message() << s << " " << l << " " << window);
                // window * 4 turns a window of frames into bytes, from 4 up to 28.
                ContractHost file(data, 2, 16, window * 4);
                file.select(s * 4, l * 4);
                StatisticsScan scan({2, 16}, 2);
                ASSERT_EQ(read(file, scan), WalkOutcome::Done);
                EXPECT_EQ(texts(scan), texts(expected));
                EXPECT_EQ(scan.channel(1).minimumFrame, expected.channel(1).minimumFrame);
                uint32_t reads = 0;
                for (const ContractHost::Service& c : file.services) {
                    ASSERT_NE(c.service, hsWriteBlock);
                    reads += c.service == hsReadBlock;
                }
                // One read for each window the selection touches, from window s / window to window
                // (s + l - 1) / window. For s = 3, l = 5 and window = 2, frames 3 to 7 lie in
                // windows 1 to 3, and 7 / 2 - 3 / 2 + 1 = 3.
                EXPECT_EQ(reads, (s + l - 1) / window - s / window + 1);
                EXPECT_TRUE(file.data() == data);
            }
        }
}

TEST(SelectionReader, AStopOrARefusedWindowEndsTheWalk) {
    ContractHost stopped(noise(4000 * 4), 2, 16, 64);
    stopped.select(0, 4000 * 4);
    // With a stop set at 40, the walk ends Stopped after it has counted some frames but fewer than
    // the 4000 selected.
    stopped.cancelAt = 40;
    StatisticsScan scan({2, 16}, 10);
    EXPECT_EQ(read(stopped, scan), WalkOutcome::Stopped);
    EXPECT_GT(scan.frames(), 0u);
    EXPECT_LT(scan.frames(), 4000u);

    ContractHost refused(noise(4000 * 4), 2, 16, 64);
    refused.select(0, 4000 * 4);
    // Windows of 64 bytes hold 16 frames. The third read is refused, so only the first two windows
    // reach the scan: 32 frames.
    refused.failReadAt = 3;
    StatisticsScan partial({2, 16}, 10);
    EXPECT_EQ(read(refused, partial), WalkOutcome::Failed);
    EXPECT_EQ(partial.frames(), 32u);
}

} // namespace
