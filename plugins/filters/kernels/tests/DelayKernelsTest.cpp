// The arithmetic of the two delay effects, 3-D expansion and echo, with the exact values extended precision gives
// (plain double arithmetic misses most of them by one).
#include "EchoKernel.h"
#include "ExpandKernel.h"

#include "KernelTestData.h"

#include <gtest/gtest.h>

using namespace velmor::filters;
using namespace velmor::kerneltest;

namespace {

// The depth's fraction is a double, and the expected frames follow it: 15 % lies just below 0.15,
// so 44100 Hz gives 6614.99…, truncated to 6614. Exact fractions such as 50 % give whole frames,
// so 22050 Hz at 50 % gives 11025.
TEST(Expand, DelayIsTheTruncatedProductOfRateAndTheDoubleDepth) {
    struct Case {
        uint32_t rate;
        long double depth;
        int64_t frames;
    };
    const Case cases[] = {{44100, 15, 6614}, {48000, 15, 7199}, {44100, 10, 4410},
                          {8000, 0, 0},      {8000, 100, 8000}, {22050, 50, 11025}};
    for (const Case& c : cases)
        EXPECT_EQ(expandDelayFrames(c.rate, c.depth), c.frames) << c.rate << " Hz, " << double(c.depth) << " %";
}

// Each result is the sample plus the truncated product of the other channel's sample and the
// width, limited to -32767..32767 on both sides. With the width just under 0.15, 10000 adds 1499
// and 100 adds 14.
TEST(Expand, SamplesGetTheTruncatedShareOfTheOtherChannelLimitedTo32767) {
    const double w = expandFraction(15);
    EXPECT_EQ(expandSample(0, 10000, w), 1499);
    EXPECT_EQ(expandSample(0, -10000, w), -1499);
    EXPECT_EQ(expandSample(0, 100, w), 14);
    EXPECT_EQ(expandSample(32000, 32767, 1.0), 32767);
    EXPECT_EQ(expandSample(-32768, 0, 0.0), -32767); // width 0 still limits
    EXPECT_EQ(expandSample(-32000, -32768, 1.0), -32767);
}

// With one buffer as both source and destination, the right sample mixes in the left's old 10000,
// not its new 8501.
TEST(Expand, FramesMixCrosswiseFromTheOldPairAndEightBitGoesThroughTheSixteenBitScale) {
    ExpandKernel k16({2, 16}, expandFraction(15));
    std::vector<uint8_t> frame = bytes16({10000, -10000});
    k16(frame.data(), frame.data()); // depth 0: the frame mixed into itself from the old pair
    EXPECT_EQ(samples16(frame), (std::vector<int>{10000 - 1499, -10000 + 1499}));

    ExpandKernel k8({2, 8}, 1.0);
    const uint8_t source[2] = {255, 255};
    uint8_t dest[2] = {255, 0};
    k8(source, dest); // 32512 + 32512 limited to 32767; -32768 + 32512 = -256
    EXPECT_EQ(dest[0], 255);
    EXPECT_EQ(dest[1], 127);
    // Byte 0 is -32768 in the 16-bit scale; limited to -32767, it narrows to -127, byte 1.
    ExpandKernel none({2, 8}, 0.0);
    uint8_t low[2] = {0, 0};
    none(low, low);
    EXPECT_EQ(low[0], 1);
    EXPECT_EQ(low[1], 1);
    EXPECT_THROW(ExpandKernel({1, 16}, 0.15), std::invalid_argument);
}

// The range is the selection moved later by the delay, with its end cut at the data length and its
// length never negative: a delay of 300 gives a start of 1100 and a length of 0.
TEST(Expand, TheRewrittenRangeEndsAtTheDataEndAndVanishesPastIt) {
    struct Case {
        int64_t start, length, data, delay;
        ExpandRange range;
    };
    const Case cases[] = {
        {0, 400, 1000, 100, {100, 400}},  {0, 1000, 1000, 100, {100, 900}}, {800, 200, 1000, 100, {900, 100}},
        {800, 200, 1000, 200, {1000, 0}}, {800, 200, 1000, 300, {1100, 0}}, {0, 1000, 1000, 0, {0, 1000}},
    };
    for (const Case& c : cases) {
        const ExpandRange r = expandRange(c.start, c.length, c.data, c.delay);
        EXPECT_EQ(r.start, c.range.start);
        EXPECT_EQ(r.length, c.range.length) << c.start << "+" << c.length << " of " << c.data << ", delay " << c.delay;
    }
}

// 10 ms at 22050 Hz is 220.5, which rounds to the even 220.
TEST(Echo, DelayFramesAreRoundedHalfToEven) {
    EXPECT_EQ(echoDelayFrames(400, 44100), 17640);
    EXPECT_EQ(echoDelayFrames(333, 22050), 7343);
    EXPECT_EQ(echoDelayFrames(10, 22050), 220); // 220.5
    EXPECT_EQ(echoDelayFrames(0, 44100), 0);
    EXPECT_EQ(echoDelayFrames(-5, 8000), -40);
}

// A gain of 70 % as a double lies just under 0.7, and each pass truncates its own product, so 2400
// becomes 1679, not 1680.
TEST(Echo, EveryPassTruncatesSoTheChainFallsBelowThePowersOfTheGain) {
    const double g = echoGain(70);
    std::vector<uint8_t> copy = bytes16({10000, -10000});
    std::vector<std::vector<int>> chain;
    for (int k = 0; k < 5; ++k) {
        echoAttenuate(copy.data(), int64_t(copy.size()), 16, g);
        chain.push_back(samples16(copy));
    }
    EXPECT_EQ(chain, (std::vector<std::vector<int>>{
                         {6999, -6999}, {4899, -4899}, {3429, -3429}, {2400, -2400}, {1679, -1679}}));

    // At gain 1, bytes stay as they are except 0, whose -128 is limited to -127. In 16-bit, a lone
    // trailing byte is left as it was.
    std::vector<uint8_t> bytes = {255, 0, 128, 1, 200};
    echoAttenuate(bytes.data(), int64_t(bytes.size()), 8, 1.0);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{255, 1, 128, 1, 200}));
    echoAttenuate(bytes.data(), int64_t(bytes.size()), 8, echoGain(0));
    EXPECT_EQ(bytes, std::vector<uint8_t>(5, 128));
    std::vector<uint8_t> odd = {0x10, 0x27, 0x55}; // 10000 and a lone byte
    echoAttenuate(odd.data(), 3, 16, echoGain(50));
    EXPECT_EQ(odd, (std::vector<uint8_t>{0x88, 0x13, 0x55}));
}

// 3 of 20 gives 8, and 41 gives 102 before the clamp to 100.
TEST(Echo, ProgressPerEchoIsRoundedAndStopsAt100) {
    EXPECT_EQ(echoProgress(2, 20), 5);
    EXPECT_EQ(echoProgress(3, 20), 8);
    EXPECT_EQ(echoProgress(40, 20), 100);
    EXPECT_EQ(echoProgress(41, 20), 100); // 102 before the clamp
    EXPECT_EQ(echoProgress(3, 1), 100);
}

TEST(Echo, UndoRangeCoversEPlusOneDelaysAndTheSelectionWithinTheData) {
    // 1 s selected at 0, delay 0.4 s, 20 echoes, a long document (44100 Hz stereo 16-bit): 0.4 s .. 9.4 s.
    const int64_t second = 176400;
    // The range ends E + 1 delays past the selection's end, here 1 s + 21 × 0.4 s.
    const EchoRange r = echoUndoRange(0, second, 100 * second, second * 4 / 10, 20, 4);
    EXPECT_EQ(r.start, second * 4 / 10);
    EXPECT_EQ(r.start + r.length, second * 94 / 10);
    // Cut at the data end, to whole frames.
    const EchoRange cut = echoUndoRange(0, 4000, 10002, 1000, 20, 4);
    // 10002 bytes hold 2500 whole 4-byte frames, so the range ends at 10000.
    EXPECT_EQ(cut.start, 1000);
    EXPECT_EQ(cut.length, 9000);
    // The first echo already past the end: nothing to cover.
    EXPECT_LE(echoUndoRange(9000, 1000, 10000, 1000, 3, 4).length, 0);
    EXPECT_LE(echoUndoRange(9000, 1000, 10000, 4000, 3, 4).length, 0);
}

} // namespace
