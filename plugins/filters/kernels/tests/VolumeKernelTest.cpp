#include "VolumeKernel.h"

#include "CalculationDB.h"
#include "KernelTestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velmor::filters;
using namespace kerneltest;

namespace {

TEST(Volume, SixteenBitSamplesAreTruncatedTowardZeroAndLimitedTo32767) {
    struct Case {
        int32_t x;
        long double gain;
        int32_t y;
    };
    const long double minus6dB = DBToRatio(-6); // 50.1187 %
    const Case cases[] = {
        {-32768, 1, -32767}, {32767, 1, 32767},        {-32767, 1, -32767},     {0, 1, 0},
        {1234, 0, 0},        {-32768, 0, 0},           {20000, 2, 32767},       {-20000, 2, -32767},
        {3, 1.5L, 4},        {-3, 1.5L, -4},           {10000, minus6dB, 5011}, {-10000, minus6dB, -5011},
        {1, 7, 7},           {32767, 63095.7L, 32767}, {-1, 0.999L, 0},         {1, 0.999L, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(volumeSample16(c.x, c.gain), c.y) << c.x << " x " << double(c.gain);
}

TEST(Volume, EightBitSamplesGoThroughTheSixteenBitScale) {
    struct Case {
        uint8_t b;
        long double gain;
        uint8_t y;
    };
    const Case cases[] = {
        {200, 0.5L, 164}, // 18432 -> 9216
        {50, 0.5L, 89},   // -19968 -> -9984, / 256 = -39 toward zero
        {0, 1, 1},        // -32768 limited to -32767
        {1, 1, 1},        {127, 1, 127}, {128, 1, 128}, {255, 1, 255},    {0, 0, 128},
        {255, 0, 128},    {255, 2, 255}, {1, 2, 1},     {129, 1.5L, 129}, // 384 / 256 = 1
    };
    for (const Case& c : cases) EXPECT_EQ(volumeByte(c.b, c.gain), c.y) << int(c.b) << " x " << double(c.gain);
}

TEST(Volume, AnOddGainNeitherWrapsNorFaults) {
    EXPECT_EQ(volumeSample16(-32768, std::numeric_limits<long double>::infinity()), -32767);
    EXPECT_EQ(volumeSample16(5, std::numeric_limits<long double>::quiet_NaN()), 0);
    EXPECT_EQ(volumeSample16(5, -1), -5); // the dialog refuses it, the arithmetic stays defined
}

// The kernel answers from tables; every input of both sample sizes must agree with the per-sample rule.
TEST(Volume, KernelAgreesWithThePerSampleRuleForEveryInput) {
    for (long double gain : {0.0L, 1.0L, 1.5L, 0.501187233627272L, 7.0L, 0.0001L}) {
        std::vector<int> all;
        for (int x = -32768; x <= 32767; ++x) all.push_back(x);
        const std::vector<int> out = walk16(VolumeKernel({1, 16}, ChannelChoice::Both, gain, 9), all, 1);
        for (size_t i = 0; i < all.size(); ++i)
            ASSERT_EQ(out[i], volumeSample16(all[i], gain)) << all[i] << " x " << double(gain);
        std::vector<uint8_t> bytes(256);
        for (int b = 0; b < 256; ++b) bytes[b] = uint8_t(b);
        const std::vector<uint8_t> out8 = walk8(VolumeKernel({1, 8}, ChannelChoice::Both, gain, 9), bytes, 1);
        for (int b = 0; b < 256; ++b) ASSERT_EQ(out8[b], volumeByte(uint8_t(b), gain)) << b << " x " << double(gain);
    }
}

TEST(Volume, StereoFramesTakeEachChannelsOwnGain) {
    EXPECT_EQ(walk16(VolumeKernel({2, 16}, ChannelChoice::Both, 0.5L, 2), {1000, 1000, -3, 20000}, 2),
              (std::vector<int>{500, 2000, -1, 32767}));
    EXPECT_EQ(walk8(VolumeKernel({2, 8}, ChannelChoice::Both, 0.5L, 0), {200, 200, 50, 0}, 2),
              (std::vector<uint8_t>{164, 128, 89, 128}));
}

TEST(Volume, MonoUsesTheLeftGainWhateverTheChoice) {
    for (ChannelChoice c : {ChannelChoice::Both, ChannelChoice::Left, ChannelChoice::Right}) {
        EXPECT_EQ(walk16(VolumeKernel({1, 16}, c, 1.5L, 0), {3, -3}, 1), (std::vector<int>{4, -4}));
        EXPECT_EQ(walk8(VolumeKernel({1, 8}, c, 0.5L, 0), {200, 50}, 1), (std::vector<uint8_t>{164, 89}));
    }
}

} // namespace
