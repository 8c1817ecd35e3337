// The channel mixers' and the panning's arithmetic on single frames: the exact bytes of the three formulas with
// float coefficients, halving to the even neighbour, the limit to the sample range, and the pan gains.
#include "PanKernel.h"
#include "StereoMixKernel.h"

#include "KernelTestData.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmor::filters;
using namespace velmor::kerneltest;

namespace {

// Applies the kernel in place to one 8-bit stereo frame held in the by-value copy, then returns
// that copy.
std::vector<uint8_t> mix8(StereoMix mix, std::vector<uint8_t> frame, StereoMixSide left, StereoMixSide right,
                          ChannelChoice choice = ChannelChoice::Both) {
    StereoMixKernel(FrameShape{2, 8}, mix, left, right, choice)(frame.data(), 0);
    return frame;
}

// Runs the 16-bit kernel over the given samples through walk16 and returns them as integers.
std::vector<int> mix16(StereoMix mix, const std::vector<int>& frame, StereoMixSide left, StereoMixSide right,
                       ChannelChoice choice = ChannelChoice::Both) {
    return walk16(StereoMixKernel(FrameShape{2, 16}, mix, left, right, choice), frame, 2);
}

// Bytes 200 and 100 read as 72 and -28. L+R gives 44, which is byte 172; halved it gives 22, which
// is 150. R-L gives -100, which is 28, and L-R gives 100, which is 228. Both output channels take
// the same value.
TEST(StereoMix, EightBitBytesOfTheThreeFormulas) {
    const StereoMixSide plain, halved{1, 1, 2};
    EXPECT_EQ(mix8(StereoMix::LPlusR, {200, 100}, plain, plain), (std::vector<uint8_t>{172, 172}));
    EXPECT_EQ(mix8(StereoMix::LPlusR, {200, 100}, halved, halved), (std::vector<uint8_t>{150, 150}));
    EXPECT_EQ(mix8(StereoMix::RMinusL, {200, 100}, plain, plain), (std::vector<uint8_t>{28, 28}));
    EXPECT_EQ(mix8(StereoMix::LMinusR, {200, 100}, plain, plain), (std::vector<uint8_t>{228, 228}));
    // Limited, not wrapped: 127 + 127 and -128 - 127.
    EXPECT_EQ(mix8(StereoMix::LPlusR, {255, 255}, plain, plain), (std::vector<uint8_t>{255, 255}));
    // 0 and 255 read as -128 and 127. L-R is -255, limited to -128, which is byte 0.
    EXPECT_EQ(mix8(StereoMix::LMinusR, {0, 255}, plain, plain), (std::vector<uint8_t>{0, 0}));
}

// With the side {1, 1, 2} each result is divided by two and rounded half to even. (1 + 2) / 2 =
// 1.5 gives 2, 0.5 and -0.5 give 0, -1.5 gives -2, and 2.5 gives 2. The last case reaches 32767.5,
// rounds up and is then limited.
TEST(StereoMix, HalvingRoundsHalvesToTheEvenNeighbour) {
    const StereoMixSide halved{1, 1, 2};
    struct Case {
        StereoMix mix;
        int l, r, y;
    };
    const Case cases[] = {
        {StereoMix::LPlusR, 1, 2, 2},
        {StereoMix::LPlusR, 1, 0, 0},
        {StereoMix::LPlusR, -1, 0, 0},
        {StereoMix::LPlusR, -1, -2, -2},
        {StereoMix::LPlusR, 3, 2, 2},
        {StereoMix::LMinusR, 5, 0, 2},
        {StereoMix::RMinusL, -32768, 32767, 32767}, // 32767.5 rounds to 32768, limited
    };
    // Both sides are halved, so the two output channels must match the single expected value.
    for (const Case& c : cases)
        EXPECT_EQ(mix16(c.mix, {c.l, c.r}, halved, halved), (std::vector<int>{c.y, c.y})) << c.l << ", " << c.r;
}

TEST(StereoMix, CoefficientsAreFloatsAndEachSideHasItsOwn) {
    // Each coefficient is formed in extended precision and then narrowed to float, so the kernel
    // sees the float value, not the decimal one.
    const float a = float(-100 / 100.0L), zero = 0, third = float(33.33L / 100);
    // New left inverted, new right still from the old pair.
    EXPECT_EQ(mix16(StereoMix::LPlusR, {1000, 300}, {a, zero, 1}, {1, 1, 1}), (std::vector<int>{-1000, 1300}));
    // 30000 x 0.3333 (float 0.333299994...) = 9998.99...; rounded 9999.
    EXPECT_EQ(mix16(StereoMix::LPlusR, {30000, 0}, {third, 0, 1}, {0, 0, 1}), (std::vector<int>{9999, 0}));
    // Limited to the 16-bit range.
    EXPECT_EQ(mix16(StereoMix::LPlusR, {30000, 30000}, {1, 1, 1}, {1, 1, 1}), (std::vector<int>{32767, 32767}));
    // -30000 - 30000 = -60000 is limited to -32768, the full negative end, not -32767.
    EXPECT_EQ(mix16(StereoMix::LMinusR, {-30000, 30000}, {1, 1, 1}, {1, 1, 1}), (std::vector<int>{-32768, -32768}));
}

// With only the left channel chosen, left becomes 100 + 7 = 107 and right keeps 7. With only the
// right chosen under R-L, right becomes 7 - 100 = -93 and left keeps 100. Both results use the
// input pair.
TEST(StereoMix, OneChannelKeepsItsBytesWhileTheOtherUsesTheOldPair) {
    EXPECT_EQ(mix16(StereoMix::LPlusR, {100, 7}, {1, 1, 1}, {1, 1, 1}, ChannelChoice::Left),
              (std::vector<int>{107, 7}));
    EXPECT_EQ(mix16(StereoMix::RMinusL, {100, 7}, {1, 1, 1}, {1, 1, 1}, ChannelChoice::Right),
              (std::vector<int>{100, -93}));
    // The mixers need two channels; a mono shape is refused at construction.
    EXPECT_THROW(StereoMixKernel({1, 16}, StereoMix::LPlusR, {}, {}, ChannelChoice::Both), std::invalid_argument);
}

// Gives the kernel the whole run's byte length (two bytes per sample) as the span of any sweep.
std::vector<int> pan16(const PanSettings& s, const std::vector<int>& samples) {
    return walk16(PanKernel({2, 16}, s, uint32_t(samples.size() * 2)), samples, 2);
}

// Pan 0 leaves values alone except that -32768 becomes -32767. At -100, left doubles to 40000,
// limited to 32767, and right is zeroed. At 50, 1001 x 0.5 = 500.5 and 1001 x 1.5 = 1501.5 are
// truncated toward zero, for both signs.
TEST(Pan, FixedValuesScaleLeftByOneMinusPAndRightByOnePlusP) {
    EXPECT_EQ(pan16({0, true, false, 0}, {-32768, 1234}), (std::vector<int>{-32767, 1234}));
    EXPECT_EQ(pan16({-100, true, false, 0}, {20000, 20000}), (std::vector<int>{32767, 0}));
    EXPECT_EQ(pan16({50, true, false, 0}, {1001, 1001, -1001, -1001}), (std::vector<int>{500, 1501, -500, -1501}));
    std::vector<uint8_t> bytes = {0, 200, 255, 100};
    PanKernel k8({2, 8}, {-100, true, false, 0}, 4);
    walk(k8, bytes, 2);
    // Byte 0 reads as -128; doubled it is limited to -127, byte 1, not -128.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 128, 255, 128})); // left doubled and limited, right silenced
}

// A sweep to 100 starts at pan 0 and rises by 1 / length per byte offset. Its last frame, at
// length - 4, sits at 0.99, so it never reaches 1.
TEST(Pan, TheSweepStartsAtItsFirstValueAndStopsShortOfTheLast) {
    const uint32_t frames = 100, length = frames * 4;
    const PanKernel sweep({2, 16}, {100, false, false, 0}, length);
    EXPECT_EQ(sweep.panAt(0), 0.0);
    EXPECT_DOUBLE_EQ(sweep.panAt(length - 4), double(length - 4) / length);
    std::vector<int> samples(2 * frames, 10000);
    const std::vector<int> out = pan16({100, false, false, 0}, samples);
    EXPECT_EQ(out[0], 10000);
    EXPECT_EQ(out[1], 10000);
    // Last frame: p = 0.99 -> left 10000 x 0.01, right 10000 x 1.99 (limited).
    const double p = double(0 + (long double)(length - 4) * double(1.0L / length));
    EXPECT_EQ(out[2 * frames - 2], int(std::trunc(10000 * (long double)double(1 - (long double)p))));
    EXPECT_EQ(out[2 * frames - 1], int(std::trunc(10000 * (long double)double(1 + (long double)p))));
    EXPECT_NEAR(out[2 * frames - 1], 19900, 1);

    // A two-point sweep from -100 to 100 starts at exactly -1, rises at every frame and stays
    // below 1.
    const PanKernel twoPoint({2, 16}, {-100, false, true, 100}, length);
    EXPECT_EQ(twoPoint.panAt(0), -1.0);
    double last = -2;
    for (uint32_t at = 0; at < length; at += 4) {
        EXPECT_GT(twoPoint.panAt(at), last);
        last = twoPoint.panAt(at);
    }
    EXPECT_LT(last, 1.0);
    // Panning needs stereo; a mono shape is refused at construction.
    EXPECT_THROW(PanKernel({1, 8}, {}, 4), std::invalid_argument);
}

} // namespace
