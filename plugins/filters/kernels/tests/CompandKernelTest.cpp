// The compressor's and expander's arithmetic: the steady curves' exact values, the adaptive parameter's ramp, the
// cases where the curve cannot be evaluated, and the results limited to the sample range.
#include "CompandKernel.h"

#include "KernelTestData.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmor::filters;
using namespace velmor::kerneltest;

namespace {

// Threshold 0 and no smoothing: every non-zero sample is shaped with C = level from the first one on.
CompandKernel steady(CompandLaw law, CompandDirection direction, int level, FrameShape shape = {1, 16}) {
    const CompandChannel channel{level, 0, 0};
    return CompandKernel(shape, ChannelChoice::Both, law, direction, channel, channel, 44100);
}

TEST(Compand, SteadyMuLawCompressionGivesTheCurvesValues) {
    CompandKernel k = steady(CompandLaw::Mu, CompandDirection::Compress, 255);
    EXPECT_EQ(k.process(0, 32767), 32767);
    EXPECT_EQ(k.current(0), 255);
    EXPECT_EQ(k.process(0, 3277), 19365);
    EXPECT_EQ(k.process(0, 1000), 12838);
    EXPECT_EQ(k.process(0, -1000), -12838);
    EXPECT_EQ(k.process(0, -32768), -32767); // r just above 1: the curve goes on, limited
    EXPECT_EQ(k.process(0, 0), 0);
}

TEST(Compand, CompressThenExpandReturnsTheSampleWithinAFewSteps) {
    CompandKernel c = steady(CompandLaw::Mu, CompandDirection::Compress, 255);
    CompandKernel e = steady(CompandLaw::Mu, CompandDirection::Expand, 255);
    for (int x = -32767; x <= 32767; x += 97) EXPECT_NEAR(e.process(0, c.process(0, x)), x, 6) << x;
}

TEST(Compand, LevelZeroPassesEverySampleAndALawLevelOneIsTheIdentity) {
    for (const CompandLaw law : {CompandLaw::Mu, CompandLaw::A})
        for (const CompandDirection direction : {CompandDirection::Compress, CompandDirection::Expand}) {
            CompandKernel zero = steady(law, direction, 0);
            bool unchanged = true;
            for (int x = -32768; x <= 32767; x += 13) unchanged = unchanged && zero.process(0, x) == x;
            EXPECT_TRUE(unchanged);
        }
    for (const CompandDirection direction : {CompandDirection::Compress, CompandDirection::Expand}) {
        CompandKernel one = steady(CompandLaw::A, direction, 1);
        int changed = 0;
        for (int x = -32767; x <= 32767; ++x) changed += one.process(0, x) != x;
        EXPECT_EQ(changed, 0);
        CompandKernel one8 = steady(CompandLaw::A, direction, 1, {1, 8});
        for (int x = -127; x <= 127; ++x) changed += one8.process(0, x) != x;
        EXPECT_EQ(changed, 0);
    }
}

TEST(Compand, TheParameterRampsUpFromZeroAndBackDownBelowTheThreshold) {
    // Level 100, smoothing 1 ms at 8000 Hz: 8 samples, S = 12.5; threshold 50 % = 16383.
    const CompandChannel channel{100, 50, 1};
    for (const CompandDirection direction : {CompandDirection::Compress, CompandDirection::Expand}) {
        CompandKernel k({1, 16}, ChannelChoice::Both, CompandLaw::Mu, direction, channel, channel, 8000);
        for (int i = 1; i <= 8; ++i) {
            const int32_t y = k.process(0, 20000);
            EXPECT_EQ(k.current(0), 12.5 * i);
            EXPECT_EQ(y, int32_t(std::trunc(*compandCurve(CompandLaw::Mu, direction, 20000, 32767, 12.5 * i))));
        }
        k.process(0, 20000); // at the level: no further climb
        EXPECT_EQ(k.current(0), 100);
        for (int i = 1; i <= 7; ++i) {
            const int32_t y = k.process(0, 1000);
            EXPECT_EQ(k.current(0), 100 - 12.5 * i);
            EXPECT_NE(y, 1000);
        }
        // Fully down: C becomes S and the sample passes.
        EXPECT_EQ(k.process(0, 1000), 1000);
        EXPECT_EQ(k.current(0), 12.5);
    }
}

TEST(Compand, ALawRampsFromTheIdentityAndResultsStayInTheSampleRange) {
    // While C is below 1 the A-law curves are evaluated at 1: the identity, never inverted or exploding.
    for (const CompandDirection direction : {CompandDirection::Compress, CompandDirection::Expand}) {
        for (const double c : {0.1, 0.3678, 0.5, 0.999}) {
            for (const int x : {-32768, -20000, -1, 1, 5000, 32767})
                EXPECT_EQ(*compandCurve(CompandLaw::A, direction, x, 32767, c),
                          *compandCurve(CompandLaw::A, direction, x, 32767, 1.0))
                    << c << " " << x;
        }
    }
    // mu-law expansion of the most negative sample goes below -32768: limited, never wrapped positive.
    CompandKernel e = steady(CompandLaw::Mu, CompandDirection::Expand, 255);
    EXPECT_EQ(e.process(0, -32768), -32768);
    CompandKernel e8 = steady(CompandLaw::Mu, CompandDirection::Expand, 255, {1, 8});
    EXPECT_EQ(e8.process(0, -128), -128);
    CompandKernel a = steady(CompandLaw::A, CompandDirection::Expand, 100);
    EXPECT_EQ(a.process(0, -32768), -32768);
    EXPECT_FALSE(compandCurve(CompandLaw::Mu, CompandDirection::Compress, 100, 32767, 0));
}

TEST(Compand, EightBitSamplesAreShapedInTheirOwnScaleAndOneChannelKeepsTheOther) {
    const CompandChannel channel{255, 0, 0};
    CompandKernel k({2, 8}, ChannelChoice::Left, CompandLaw::Mu, CompandDirection::Compress, channel, channel, 8000);
    std::vector<uint8_t> frames = {128 + 13, 128 + 13, 128 - 13, 7};
    walk(k, frames, 2);
    const int y = int(std::trunc(*compandCurve(CompandLaw::Mu, CompandDirection::Compress, 13, 127, 255)));
    EXPECT_EQ(frames, (std::vector<uint8_t>{uint8_t(128 + y), 128 + 13, uint8_t(128 - y), 7}));
}

} // namespace
