// The DC shift's limits in the sample's own scale and the measurement's exact sums, segments and empty cases.
#include "DcBiasKernel.h"

#include "KernelTestData.h"

#include <gtest/gtest.h>

using namespace velmor::filters;
using namespace velmor::kerneltest;

TEST(DcShiftKernel, AddsInTheSamplesOwnScaleAndStopsShortOfTheMostNegative) {
    EXPECT_EQ(walk8(DcShiftKernel({1, 8}, ChannelChoice::Both, 10, 0), {250, 128, 0}, 1),
              (std::vector<uint8_t>{255, 138, 10}));
    EXPECT_EQ(walk8(DcShiftKernel({1, 8}, ChannelChoice::Both, -10, 0), {5, 128, 255}, 1),
              (std::vector<uint8_t>{1, 118, 245}));
    EXPECT_EQ(walk16(DcShiftKernel({1, 16}, ChannelChoice::Both, -100, 0), {-32760, 0, 32767}, 1),
              (std::vector<int>{-32767, -100, 32667}));
    EXPECT_EQ(walk16(DcShiftKernel({1, 16}, ChannelChoice::Both, 32767, 0), {32767, -32768}, 1),
              (std::vector<int>{32767, -1}));
    // Stereo, one side only; the other keeps its bytes.
    EXPECT_EQ(walk16(DcShiftKernel({2, 16}, ChannelChoice::Left, 5, 7), {1, 1, -32768, -32768}, 2),
              (std::vector<int>{6, 1, -32763, -32768}));
    EXPECT_EQ(walk16(DcShiftKernel({2, 16}, ChannelChoice::Both, 5, 7), {1, 1}, 2), (std::vector<int>{6, 8}));
}

TEST(DcMeasure, ExactSumsOverSegmentsWithTheIncompleteOneLeftOut) {
    // A million samples of 100: a single-precision sum gives 98.68; the exact sum gives 100.
    {
        DcMeasure m({1, 16}, 0);
        const std::vector<uint8_t> data = bytes16(std::vector<int>(1000000, 100));
        m.run(data.data(), 1000000, 0);
        EXPECT_EQ(m.offset(0), 100);
        EXPECT_EQ(m.offset(1), 0);
    }
    // Segments of 3 frames: the incomplete last one (with its large values) is left out.
    {
        DcMeasure m({2, 16}, 3);
        const std::vector<uint8_t> data = bytes16({10, -1, 20, -2, 30, -3, 40, -4, 50, -5, 60, -6, 9000, 9000});
        walk(m, const_cast<std::vector<uint8_t>&>(data), 4);
        EXPECT_EQ(m.offset(0), 35);
        EXPECT_EQ(m.offset(1), -4); // -21/6 = -3.5, halves to even
    }
    // No segment completes: the frames seen are the one segment.
    {
        DcMeasure m({1, 8}, 50);
        std::vector<uint8_t> data = {138, 140, 118};
        walk(m, data, 1);
        EXPECT_EQ(m.offset(0), 4); // (10 + 12 - 10) / 3
    }
    // Nothing seen gives 0.
    EXPECT_EQ(DcMeasure({2, 8}, 0).offset(0), 0);
}
