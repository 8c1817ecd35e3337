/*
 * Checks the emphasis step, which the expected values show as the input minus the previous input
 * plus the truncated fraction k of the input two back, limited to plus or minus the limit, with
 * the state keeping inputs rather than results. A helper runs one channel through a fresh state.
 * The kernel tests then cover 8-bit samples, per-channel state in stereo frames and mono's use of
 * the left fraction.
 */
#include "EmphasisKernel.h"

#include "KernelTestData.h"

#include <gtest/gtest.h>

using namespace velmor::filters;
using namespace velmor::kerneltest;

namespace {

using Ints = std::vector<int>;
using Bytes = std::vector<uint8_t>;

// Each call starts a fresh state, so every list begins with both earlier inputs at 0.
Ints run(double k, const Ints& inputs, int32_t limit = 32767) {
    EmphasisState state;
    Ints out;
    for (int x : inputs) out.push_back(emphasisStep(state, x, k, limit));
    return out;
}

TEST(Emphasis, FractionZeroIsAFirstDifferenceAndOneAddsTheInputTwoBack) {
    EXPECT_EQ(run(0, {1000, 1000, 1000, 1000, 1000}), (Ints{1000, 0, 0, 0, 0}));
    EXPECT_EQ(run(1, {1000, 1000, 1000, 1000, 1000}), (Ints{1000, 0, 1000, 1000, 1000}));
}

TEST(Emphasis, TheFractionTermIsTruncatedTowardZero) {
    // x2 = -3, x1 = 0, x = 0: 0 - 0 + trunc(-1.5) = -1, not -2.
    EXPECT_EQ(run(0.5, {-3, 0, 0}), (Ints{-3, 3, -1}));
    EXPECT_EQ(run(0.5, {3, 0, 0}), (Ints{3, -3, 1}));
    EXPECT_EQ(run(0.0001, {30000, 0, 0}), (Ints{30000, -30000, 3})); // the double nearest 0.0001 lies above it: 3
}

TEST(Emphasis, ResultsAreLimitedButTheStateCarriesTheInputs) {
    EXPECT_EQ(run(0, {-30000, 30000}), (Ints{-30000, 32767})); // 60000
    EXPECT_EQ(run(0, {30000, -30000}), (Ints{30000, -32767}));
    EXPECT_EQ(run(0, {-32768}), (Ints{-32767}));
    // The second output is limited; the third sees x1 = 30000, the input, not 32767.
    EXPECT_EQ(run(0, {-30000, 30000, 30000}), (Ints{-30000, 32767, 0}));
    // k = 1: x2 is an input as well: 0 - 30000 + (-30000) = -60000 -> -32767, then 0 - 0 + 30000.
    EXPECT_EQ(run(1, {-30000, 30000, 0, 0}), (Ints{-30000, 32767, -32767, 30000}));
}

TEST(Emphasis, EightBitSamplesAreUnscaledAndLimitedTo127) {
    auto bytes = [](double k, const Bytes& in) {
        return walk8(EmphasisKernel({1, 8}, ChannelChoice::Both, k, 0), in, 1);
    };
    EXPECT_EQ(bytes(0, {128, 128, 228}), (Bytes{128, 128, 228})); // x = 100, previous 0
    EXPECT_EQ(bytes(0, {0, 255}), (Bytes{1, 255}));               // -128 -> -127; 127 + 128 = 255 -> 127
    EXPECT_EQ(bytes(0, {255, 0}), (Bytes{255, 1}));               // 127; -128 - 127 = -255 -> -127
    // Inputs 100, 0, 0, 0 with k = 1 give 100, then 0 - 100 = -100 (byte 28), then 0 - 0 + 100
    // (byte 228), then 0 (byte 128).
    EXPECT_EQ(bytes(1, {228, 128, 128, 128}), (Bytes{228, 28, 228, 128}));
}

// The left fraction is 0 and the right is 1, so the right ramp gives 10, then 20 - 10, then 30 -
// 20 + 10, then 40 - 30 + 20.
TEST(Emphasis, SixteenBitFramesCarryStatePerChannel) {
    // Left a constant, right a ramp: each channel differences its own inputs.
    EXPECT_EQ(walk16(EmphasisKernel({2, 16}, ChannelChoice::Both, 0, 1), {1000, 10, 1000, 20, 1000, 30, 1000, 40}, 2),
              (Ints{1000, 10, 0, 10, 0, 20, 0, 30}));
}

// Mono applies the fraction 1 passed for the left, whichever channel is chosen.
TEST(Emphasis, MonoUsesTheLeftLevelAndStateWhateverTheChoice) {
    for (ChannelChoice c : {ChannelChoice::Both, ChannelChoice::Left, ChannelChoice::Right})
        EXPECT_EQ(walk16(EmphasisKernel({1, 16}, c, 1, 0), {1000, 1000, 1000, 1000}, 1), (Ints{1000, 0, 1000, 1000}));
}

} // namespace
