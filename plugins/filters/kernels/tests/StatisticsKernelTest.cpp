// The statistics scan's values and texts on the edge cases, exact sums, windows, and the report's layout.
#include "StatisticsKernel.h"

#include "KernelTestData.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmor::filters;
using namespace velmor::kerneltest;

namespace {

// Builds a scan with the given shape and window, runs it once over the whole buffer and returns it
// by value. The frame count is the byte count divided by the shape's block alignment, so {1, 16}
// with five samples (10 bytes) gives 5 frames.
StatisticsScan scanOf(FrameShape shape, uint32_t window, const std::vector<uint8_t>& data) {
    StatisticsScan scan(shape, window);
    scan.run(data.data(), uint32_t(data.size() / shape.blockAlign()), 0);
    return scan;
}

} // namespace

// Unsigned 8-bit bytes are offset by 128, so 128, 255 and 0 read as 0, 127 and -128. Both extremes
// count as clipped, which gives a clip count of 2 with the first clip at frame 1. peak() reports
// the largest magnitude, 128, at frame 2.
TEST(StatisticsScan, EightBitEdgesClipThresholdsAndSilence) {
    const StatisticsScan s = scanOf({1, 8}, 1, {128, 255, 0});
    const ChannelStatistics& c = s.channel(0);
    EXPECT_EQ(c.minimum, -128);
    EXPECT_EQ(c.minimumFrame, 2u);
    EXPECT_EQ(c.maximum, 127);
    EXPECT_EQ(c.maximumFrame, 1u);
    EXPECT_EQ(c.clipped, 2);
    EXPECT_EQ(c.firstClippedFrame, 1u);
    EXPECT_EQ(s.peak(0), std::make_pair(128, 2u));
    EXPECT_EQ(statisticsTexts(s, 0)[2], "-5.987dB");

    // Thresholds: 8-bit ±127 and beyond; 16-bit 32767 and -32768 but not -32767.
    EXPECT_EQ(scanOf({1, 8}, 1, {1, 2, 254, 255}).channel(0).clipped, 2);
    EXPECT_EQ(scanOf({1, 16}, 1, bytes16({-32767, -32768, 32767, 32766})).channel(0).clipped, 2);
    // The first clipped frame is the index of the first sample at a threshold: frames 0 to 2 are
    // zero, so it is frame 3.
    EXPECT_EQ(scanOf({1, 16}, 1, bytes16({0, 0, 0, 32767})).channel(0).firstClippedFrame, 3u);

    // Silence does not give minus infinity. Texts 2, 5 and 7 fall back to a fixed floor for 16
    // bits, and the percentage text reads 0.000%.
    const auto silent16 = statisticsTexts(scanOf({2, 16}, 2, bytes16(std::vector<int>(8, 0))), 1);
    EXPECT_EQ(silent16[2], "-96.329dB");
    EXPECT_EQ(silent16[5], "-96.329dB");
    EXPECT_EQ(silent16[7], "-96.329dB");
    EXPECT_EQ(silent16[4], "0.000%");
    // An 8-bit silent run has a different floor from the 16-bit one, so the floor depends on the
    // sample width.
    EXPECT_EQ(statisticsTexts(scanOf({1, 8}, 2, std::vector<uint8_t>(4, 128)), 0)[6], "-48.131dB");
    // A lone -32768 gives a finite dB text at index 2, not the clip floor.
    EXPECT_EQ(statisticsTexts(scanOf({1, 16}, 1, bytes16({-32768})), 0)[2], "-6.020dB");
}

TEST(StatisticsScan, ExactMeanAndWindowsWithoutACompleteOneLeftEmpty) {
    // A million samples of 100: the mean is exactly 100 (single precision would give 98.68).
    const StatisticsScan big = scanOf({1, 16}, 4410, bytes16(std::vector<int>(1000000, 100)));
    EXPECT_EQ(big.mean(0), 100.0);
    // 1000000 frames in windows of 4410 give 226 complete windows of constant 100, so the smallest
    // window RMS is exactly 100.
    EXPECT_EQ(big.channel(0).smallestRms, 100.0);
    EXPECT_EQ(big.averageRms(0), 100.0);

    // Windows of 2 frames over 5: [3,4] [0,0] complete, the last frame left out.
    const StatisticsScan w = scanOf({1, 16}, 2, bytes16({3, 4, 0, 0, 1000}));
    EXPECT_TRUE(w.hasWindow());
    EXPECT_EQ(w.channel(0).windows, 2);
    // The first window holds 3 and 4, so its RMS is sqrt((9 + 16) / 2) = sqrt(12.5), and the [0,
    // 0] window at frame 2 is the smallest.
    EXPECT_DOUBLE_EQ(w.channel(0).largestRms, std::sqrt(12.5));
    EXPECT_EQ(w.channel(0).largestRmsFrame, 0u);
    EXPECT_EQ(w.channel(0).smallestRmsFrame, 2u);
    // The average RMS is the square root of the mean of the windows' mean squares, sqrt((12.5 + 0)
    // / 2), not the mean of their RMS values.
    EXPECT_DOUBLE_EQ(w.averageRms(0), std::sqrt(12.5 / 2));
    // The mean covers all five frames, including the one outside any window: (3 + 4 + 0 + 0 +
    // 1000) / 5.
    EXPECT_DOUBLE_EQ(w.mean(0), 1007.0 / 5);

    // Two stereo frames never fill a window of 10, so the window texts are left empty rather than
    // shown as zero.
    const StatisticsScan none = scanOf({2, 16}, 10, bytes16({1, 2, 3, 4}));
    EXPECT_FALSE(none.hasWindow());
    const auto t = statisticsTexts(none, 0);
    EXPECT_EQ(t[5], "");
    EXPECT_EQ(t[6], "");
    EXPECT_EQ(t[7], "");
    // A window of 0 still yields a one-frame window, and a scan that has never run reports a mean
    // of 0 rather than dividing by zero.
    EXPECT_EQ(StatisticsScan({1, 8}, 0).windowFrames(), 1u);
    EXPECT_EQ(StatisticsScan({1, 8}, 0).mean(0), 0.0);
}

// Labels are padded to 20 columns, counting each Chinese character as two: a five-character label
// takes 10 columns plus 10 spaces, and a nine-character one takes 18 plus 2. In stereo the left
// value column is 25 wide ("-128" plus 21 spaces). Mono prints only the first channel name and
// each row's first value. Lines end in CRLF, and a blank line precedes the window width, given in
// ms.
TEST(StatisticsReport, PadsToTwentyColumnsOfTheChineseCodePage) {
    const std::vector<ReportRow> rows = {{"最小样本值", "-128", "5"}, {"可能溢出的样本数目", "2", "0"}};
    EXPECT_EQ(statisticsReport("a.wav", false, "单声道", "右声道", rows, "50"), "文件名：a.wav\r\n"
                                                                                "                    单声道\r\n"
                                                                                "最小样本值          -128\r\n"
                                                                                "可能溢出的样本数目  2\r\n"
                                                                                "\r\n"
                                                                                "RMS窗口宽度         50ms\r\n");
    EXPECT_EQ(statisticsReport("b", true, "左声道", "右声道", rows, "5"),
              "文件名：b\r\n"
              "                    左声道                   右声道\r\n"
              "最小样本值          -128                     5\r\n"
              "可能溢出的样本数目  2                        0\r\n"
              "\r\n"
              "RMS窗口宽度         5ms\r\n");
}
