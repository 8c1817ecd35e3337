// Invert's per-sample rule with its fixed points and the frame exchange of reverse, channel by channel.
#include "FrameExchanger.h"
#include "InvertKernel.h"

#include "KernelTestData.h"

#include <gtest/gtest.h>

using namespace velmor::filters;
using namespace velmor::kerneltest;

// 16-bit invert negates, except that -32768 maps to itself. The 8-bit invert is 256 - b modulo
// 256, so 0 and 128 stay fixed and 200 gives 56.
TEST(InvertKernel, TurnsTheSignWithTheTwoFixedPointsOfEachSize) {
    const std::vector<std::pair<int, int>> sixteen = {{0, 0},          {1, -1},          {-1, 1},      {32767, -32767},
                                                      {-32767, 32767}, {-32768, -32768}, {1000, -1000}};
    for (const auto& [in, out] : sixteen) EXPECT_EQ(invertSample16(in), out) << in;
    const std::vector<std::pair<int, int>> eight = {{0, 0}, {128, 128}, {1, 255}, {255, 1}, {127, 129}, {200, 56}};
    for (const auto& [in, out] : eight) EXPECT_EQ(invertByte(uint8_t(in)), out) << in;
    // Twice gives every value back.
    for (int x = -32768; x <= 32767; ++x) ASSERT_EQ(invertSample16(invertSample16(x)), x);
    for (int b = 0; b < 256; ++b) ASSERT_EQ(invertByte(invertByte(uint8_t(b))), b);
}

TEST(InvertKernel, ChangesOnlyTheChosenChannel) {
    // The six values are three stereo frames of left and right, so Left inverts positions 0, 2 and
    // 4; -32768 stays as it is in each result.
    const std::vector<int> stereo = {100, -200, 32767, -32768, -5, 7};
    EXPECT_EQ(walk16(InvertKernel({2, 16}, ChannelChoice::Both), stereo, 2),
              (std::vector<int>{-100, 200, -32767, -32768, 5, -7}));
    EXPECT_EQ(walk16(InvertKernel({2, 16}, ChannelChoice::Left), stereo, 2),
              (std::vector<int>{-100, -200, -32767, -32768, 5, 7}));
    EXPECT_EQ(walk16(InvertKernel({2, 16}, ChannelChoice::Right), stereo, 2),
              (std::vector<int>{100, 200, 32767, -32768, -5, -7}));
    // Mono is processed whole whatever the choice.
    EXPECT_EQ(walk8(InvertKernel({1, 8}, ChannelChoice::Right), {1, 0, 200}, 1), (std::vector<uint8_t>{255, 0, 56}));
    // An unsupported shape is refused when the kernel is constructed, not later during the walk.
    EXPECT_THROW(InvertKernel({2, 24}, ChannelChoice::Both), std::invalid_argument);
}

TEST(FrameExchanger, MovesTheChosenSamplesOnly) {
    struct Case {
        FrameShape shape;
        ChannelChoice choice;
        std::vector<uint8_t> a, b, aAfter, bAfter;
    };
    // Each case swaps the chosen samples between frames a and b. In 16-bit stereo, left is bytes 0
    // and 1 and right is bytes 2 and 3.
    const Case cases[] = {
        {{1, 8}, ChannelChoice::Right, {1}, {2}, {2}, {1}},
        {{1, 16}, ChannelChoice::Left, {1, 2}, {3, 4}, {3, 4}, {1, 2}},
        {{2, 8}, ChannelChoice::Both, {1, 2}, {3, 4}, {3, 4}, {1, 2}},
        {{2, 16}, ChannelChoice::Left, {1, 2, 3, 4}, {5, 6, 7, 8}, {5, 6, 3, 4}, {1, 2, 7, 8}},
        {{2, 16}, ChannelChoice::Right, {1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 7, 8}, {5, 6, 3, 4}},
    };
    for (Case c : cases) {
        FrameExchanger(c.shape, c.choice)(c.a.data(), c.b.data());
        EXPECT_EQ(c.a, c.aAfter);
        EXPECT_EQ(c.b, c.bAfter);
    }
    std::vector<uint8_t> self = {9, 8, 7, 6};
    // Exchanging a frame with itself must leave its bytes as they were.
    FrameExchanger({2, 16}, ChannelChoice::Both)(self.data(), self.data());
    EXPECT_EQ(self, (std::vector<uint8_t>{9, 8, 7, 6}));
}
