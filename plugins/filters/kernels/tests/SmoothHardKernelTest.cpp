#include "HardKernel.h"
#include "SmoothKernel.h"

#include "KernelTestData.h"

#include <gtest/gtest.h>

using namespace velmor::filters;
using namespace velmor::kerneltest;

namespace {

using Ints = std::vector<int>;
using Bytes = std::vector<uint8_t>;

struct StepCase {
    int32_t previous, x, y;
};

TEST(Smooth, StepAveragesTowardTheInputWithDivisionTowardZero) {
    const StepCase cases[] = {
        {0, -3, -2},     // (0 - 3) div 2 = -1, (-1 - 3) div 2 = -2
        {0, 3, 2},       //
        {0, -256, -192}, // the 8-bit byte 127
        {0, -1, 0},      //
        {-32768, -32768, -32768},
        {32767, 32767, 32767},
        {-32768, 32767, 16383},
        {32767, -32768, -16384},
        {100, 100, 100},
    };
    for (const StepCase& c : cases) EXPECT_EQ(smoothStep(c.previous, c.x), c.y) << c.previous << " then " << c.x;
}

TEST(Hard, StepBoostsTheChangeAndLimitsTo32767) {
    const StepCase cases[] = {
        {0, 32767, 32767},     // 32767 + (32767 - 16383) div 2 = 40959, limited
        {32767, 32767, 32767}, // the limited state: 32767 + 0
        {0, 32512, 32767},     // the 8-bit byte 255: 40640, limited
        {0, -32768, -32767},   //
        {0, 3, 4},             // 3 + (3 - 1) div 2
        {0, -3, -4},           // -3 + (-3 + 1) div 2
        {0, 1000, 1250},       //
        {1250, 1000, 938},     // 1000 + (1000 - 1125) div 2 = 1000 - 62
        {-32767, 32767, 32767},
    };
    for (const StepCase& c : cases) EXPECT_EQ(hardStep(c.previous, c.x), c.y) << c.previous << " then " << c.x;
}

TEST(SmoothHard, TheStateIsThePreviousOutput) {
    EXPECT_EQ(walk16(SmoothKernel({1, 16}, ChannelChoice::Both), {1000, 1000, 1000, 1000}, 1),
              (Ints{750, 937, 984, 996}));
    // Hard: the first output is limited, and the next one starts from 32767, not from 40959.
    EXPECT_EQ(walk16(HardKernel({1, 16}, ChannelChoice::Both), {32767, 32767, 0}, 1), (Ints{32767, 32767, -8191}));
}

TEST(SmoothHard, EightBitDataKeepsItsStateOnTheSixteenBitScale) {
    EXPECT_EQ(walk8(SmoothKernel({1, 8}, ChannelChoice::Both), {127}, 1), (Bytes{128})); // -192 -> 128
    EXPECT_EQ(walk8(HardKernel({1, 8}, ChannelChoice::Both), {255}, 1), (Bytes{255}));   // 40640 -> 32767 -> 255
    // Bytes 1, 161: -24384 (byte 33), then (-24384 + 8448) div 2 = -7968, (-7968 + 8448) div 2 = 240 (byte 128). A
    // state kept as the written byte (-24320) would give 256 (byte 129).
    EXPECT_EQ(walk8(SmoothKernel({1, 8}, ChannelChoice::Both), {1, 161}, 1), (Bytes{33, 128}));
    // 8-bit extremes: the byte 0 smoothed from silence gives -24576 -> 32; hard gives -32767 -> 1.
    EXPECT_EQ(walk8(SmoothKernel({1, 8}, ChannelChoice::Both), {0}, 1), (Bytes{32}));
    EXPECT_EQ(walk8(HardKernel({1, 8}, ChannelChoice::Both), {0}, 1), (Bytes{1}));
}

TEST(SmoothHard, EachKernelStartsFromSilence) {
    // A second pass is a second kernel: it starts from 0 again, so two passes are two runs of the one-pass filter.
    const Ints once = walk16(SmoothKernel({1, 16}, ChannelChoice::Both), {-3, 3, 1000}, 1);
    EXPECT_EQ(once, (Ints{-2, 1, 750}));
    EXPECT_EQ(walk16(SmoothKernel({1, 16}, ChannelChoice::Both), once, 1), (Ints{-1, 0, 562}));
}

TEST(SmoothHard, StereoChannelsKeepSeparateStates) {
    EXPECT_EQ(walk16(SmoothKernel({2, 16}, ChannelChoice::Both), {1000, -1000, 1000, -1000}, 2),
              (Ints{750, -750, 937, -937}));
    EXPECT_EQ(walk16(HardKernel({2, 16}, ChannelChoice::Both), {1000, -1000, 1000, -1000}, 2),
              (Ints{1250, -1250, 938, -938}));
}

} // namespace
