/*
 * Tests the per-sample volume rules for 16-bit and 8-bit data and checks that VolumeKernel matches
 * them bit for bit. The 8-bit rule goes through the 16-bit scale. The kernel is driven over every
 * 16-bit value and every byte, in whole runs and in runs of odd lengths, under each channel
 * choice. The gain list is built to reach all three of the kernel's arithmetic kinds. Mono always
 * takes the left gain.
 */
#include "VolumeKernel.h"

#include "CalculationDB.h"
#include "KernelTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

using velmor::DBToRatio;

using namespace velmor::filters;
using namespace velmor::kerneltest;

namespace {

// The product is truncated toward zero and limited to ±32767, so -32768 becomes -32767 even at
// gain 1. 3 x 1.5 = 4.5 gives 4, 10000 x 0.501187 gives 5011, and -1 x 0.999 gives 0.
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
    // A byte b is taken as (b - 128) x 256, scaled, divided by 256 toward zero, and offset back by
    // 128.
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
    // An infinite gain on -32768 is limited to -32767, a NaN gain gives 0, and a negative gain
    // inverts the sample.
    EXPECT_EQ(volumeSample16(-32768, std::numeric_limits<long double>::infinity()), -32767);
    EXPECT_EQ(volumeSample16(5, std::numeric_limits<long double>::quiet_NaN()), 0);
    EXPECT_EQ(volumeSample16(5, -1), -5); // the dialog refuses it, the arithmetic stays defined
}

// Gains the dialog gives (percentages, decibels), gains that clip, and odd ones; each kernel arithmetic among them.
const long double kGains[] = {0.0L,
                              1.0L,
                              1.5L,
                              0.501187233627272L,
                              7.0L,
                              0.0001L,
                              1.1L,
                              0.33L,
                              1.0L - 0x1p-60L,
                              2.0L,
                              1000.0L,
                              -1.0L,
                              1e-30L,
                              0.999L,
                              63095.7L,
                              std::numeric_limits<long double>::infinity(),
                              std::numeric_limits<long double>::quiet_NaN()};

// All 65536 16-bit values in ascending order.
std::vector<int> everySample16() {
    std::vector<int> all;
    for (int x = -32768; x <= 32767; ++x) all.push_back(x);
    return all;
}

// Every 16-bit input in both channels of a stereo run (the right one backwards), whole runs and frame by frame, under
// each pair of neighbouring gains and each channel choice: the answer is the per-sample rule's, bit for bit.
TEST(Volume, KernelAgreesWithThePerSampleRuleForEverySixteenBitInput) {
    const std::vector<int> all = everySample16();
    std::vector<int> stereo;
    // Left runs upward and right downward, so each channel meets every value once.
    for (size_t i = 0; i < all.size(); ++i) stereo.insert(stereo.end(), {all[i], all[all.size() - 1 - i]});
    const std::vector<uint8_t> input = bytes16(stereo);
    std::set<VolumeKernel::Arithmetic> seen;
    for (size_t g = 0; g < std::size(kGains); ++g) {
        // The right gain is the next one in the list, wrapping to the first after the last.
        const long double left = kGains[g], right = kGains[(g + 1) % std::size(kGains)];
        for (ChannelChoice choice : {ChannelChoice::Both, ChannelChoice::Left, ChannelChoice::Right}) {
            VolumeKernel kernel({2, 16}, choice, left, right);
            seen.insert(kernel.arithmetic());
            std::vector<uint8_t> whole = input;
            kernel.run(whole.data(), uint32_t(stereo.size() / 2), 0);
            // Runs of odd lengths, so that vector loops and their remainders both meet every input.
            std::vector<uint8_t> pieces = input;
            // Run lengths cycle 1, 2, ..., 13, 1, ... at 4 bytes a frame, and the last run is cut
            // to the frames that remain.
            for (uint32_t frame = 0, n = 1; frame < stereo.size() / 2; frame += n, n = n % 13 + 1)
                kernel.run(&pieces[4 * frame], std::min<uint32_t>(n, uint32_t(stereo.size() / 2) - frame), 0);
            const std::vector<int> out = samples16(whole);
            ASSERT_EQ(samples16(pieces), out);
            for (size_t i = 0; i < stereo.size(); ++i) {
                const bool isLeft = i % 2 == 0;
                // A channel is scaled under Both, or when the choice names it; any other channel
                // must come out unchanged.
                const bool processed = choice == ChannelChoice::Both || (choice == ChannelChoice::Left) == isLeft;
                const int expected = processed ? volumeSample16(stereo[i], isLeft ? left : right) : stereo[i];
                ASSERT_EQ(out[i], expected) << stereo[i] << " x " << double(isLeft ? left : right);
            }
        }
        std::vector<uint8_t> mono = bytes16(all);
        // A mono run with the right channel chosen must still use the left gain.
        VolumeKernel({1, 16}, ChannelChoice::Right, left, right).run(mono.data(), uint32_t(all.size()), 0);
        const std::vector<int> monoOut = samples16(mono);
        for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(monoOut[i], volumeSample16(all[i], left)) << all[i];
    }
    EXPECT_EQ(seen.size(), 3u) << "the gains no longer reach every arithmetic";
}

// Every byte under every gain. The mono kernel takes the left gain, so the right gain of 9 must
// never show.
TEST(Volume, KernelAgreesWithThePerSampleRuleForEveryByte) {
    std::vector<uint8_t> bytes(256);
    for (int b = 0; b < 256; ++b) bytes[b] = uint8_t(b);
    for (long double gain : kGains) {
        const std::vector<uint8_t> out8 = walk8(VolumeKernel({1, 8}, ChannelChoice::Both, gain, 9), bytes, 1);
        for (int b = 0; b < 256; ++b) ASSERT_EQ(out8[b], volumeByte(uint8_t(b), gain)) << b << " x " << double(gain);
    }
}

// Every whole percentage up to 1000 % runs without a table; a gain a hair below one, seen only in extended precision,
// keeps it.
TEST(Volume, TheDialogsPercentagesTakeVectorArithmetic) {
    // Whole percentages from 0 to 1000 % must all avoid the table arithmetic.
    for (int percent = 0; percent <= 1000; ++percent)
        EXPECT_NE(VolumeKernel({1, 16}, ChannelChoice::Both, percent / 100.0L, 1).arithmetic(),
                  VolumeKernel::Arithmetic::Table)
            << percent;
    EXPECT_EQ(VolumeKernel({2, 16}, ChannelChoice::Both, 1.0L - 0x1p-60L, 1).arithmetic(),
              VolumeKernel::Arithmetic::Table);
}

TEST(Volume, StereoFramesTakeEachChannelsOwnGain) {
    // Left is halved and right doubled: -3 x 0.5 = -1.5 truncates to -1, and 20000 x 2 is limited
    // to 32767. In 8 bits, the right gain of 0 gives 128.
    EXPECT_EQ(walk16(VolumeKernel({2, 16}, ChannelChoice::Both, 0.5L, 2), {1000, 1000, -3, 20000}, 2),
              (std::vector<int>{500, 2000, -1, 32767}));
    EXPECT_EQ(walk8(VolumeKernel({2, 8}, ChannelChoice::Both, 0.5L, 0), {200, 200, 50, 0}, 2),
              (std::vector<uint8_t>{164, 128, 89, 128}));
}

// Each channel choice gives the same result, and the right gain of 0 is ignored.
TEST(Volume, MonoUsesTheLeftGainWhateverTheChoice) {
    for (ChannelChoice c : {ChannelChoice::Both, ChannelChoice::Left, ChannelChoice::Right}) {
        EXPECT_EQ(walk16(VolumeKernel({1, 16}, c, 1.5L, 0), {3, -3}, 1), (std::vector<int>{4, -4}));
        EXPECT_EQ(walk8(VolumeKernel({1, 8}, c, 0.5L, 0), {200, 50}, 1), (std::vector<uint8_t>{164, 89}));
    }
}

} // namespace
