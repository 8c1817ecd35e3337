/*
 * Checks the fade, whose gain moves linearly with the byte offset, from the start level up to full
 * for a fade in or from full down to the end level for a fade out. Every processed sample of a
 * frame takes the gain at that frame's offset. The pure functions fadeGain, fadeSample16 and
 * fadeByte fix the arithmetic. The kernel tests check frames, per-channel levels, the extremes and
 * the refusal of an empty selection.
 */
#include "FadeKernel.h"

#include "CalculationDB.h"
#include "KernelTestData.h"

#include <gtest/gtest.h>

using velmor::DBToRatio;

using namespace velmor::filters;
using namespace velmor::kerneltest;

namespace {

using Ints = std::vector<int>;
using Bytes = std::vector<uint8_t>;

// A fade in gives level + (1 - level) × offset / length, and a fade out gives 1 - (1 - level) ×
// offset / length. The last frame starts at 6 of 8, so a fade in from 0 ends at 0.75 and never
// reaches 1. Level 1.25 at 4 of 8 gives 1.125.
TEST(Fade, GainIsLinearInTheByteOffsetAndStopsOneFrameShortOfTheEnd) {
    struct Case {
        FadeDirection direction;
        long double level;
        uint32_t offset, length;
        long double gain;
    };
    const Case cases[] = {
        {FadeDirection::In, 0, 0, 8, 0},          {FadeDirection::In, 0, 2, 8, 0.25L},
        {FadeDirection::In, 0, 6, 8, 0.75L},      {FadeDirection::In, 0.5L, 4, 8, 0.75L},
        {FadeDirection::In, 1, 6, 8, 1},          {FadeDirection::Out, 0, 0, 8, 1},
        {FadeDirection::Out, 0, 6, 8, 0.25L},     {FadeDirection::Out, 0.5L, 4, 8, 0.75L},
        {FadeDirection::In, 1.25L, 4, 8, 1.125L}, // above full level the ramp runs downward
    };
    for (const Case& c : cases)
        EXPECT_EQ(fadeGain(c.direction, c.level, c.offset, c.length), c.gain)
            << (c.direction == FadeDirection::In ? "in " : "out ") << double(c.level) << " at " << c.offset;
}

// Mono 16-bit frames are 2 bytes, so a length of 8 holds offsets 0, 2, 4 and 6.
TEST(Fade, FourSamplesOf1000RampUpAndDown) {
    EXPECT_EQ(walk16(FadeKernel({1, 16}, ChannelChoice::Both, FadeDirection::In, 0, 0, 8), {1000, 1000, 1000, 1000}, 1),
              (Ints{0, 250, 500, 750}));
    EXPECT_EQ(
        walk16(FadeKernel({1, 16}, ChannelChoice::Both, FadeDirection::Out, 0, 0, 8), {1000, 1000, 1000, 1000}, 1),
        (Ints{1000, 750, 500, 250}));
}

// Frame 1 of the 8-bit fade out sits at offset 2 of 8, with gain 0.75: byte 228 is 25600 in the
// 16-bit scale, which becomes 19200, byte 203.
TEST(Fade, BothSamplesOfAStereoFrameShareItsGain) {
    const Ints in = {1000, -1000, 1000, -1000, 1000, -1000, 1000, -1000};
    EXPECT_EQ(walk16(FadeKernel({2, 16}, ChannelChoice::Both, FadeDirection::In, 0, 0, 16), in, 2),
              (Ints{0, 0, 250, -250, 500, -500, 750, -750}));
    // Four 8-bit stereo frames: L = 8 bytes, the gain steps by frames of two bytes.
    EXPECT_EQ(walk8(FadeKernel({2, 8}, ChannelChoice::Both, FadeDirection::Out, 0, 0, 8),
                    {228, 28, 228, 28, 228, 28, 228, 28}, 2),
              (Bytes{228, 28, 203, 53, 178, 78, 153, 103}));
}

TEST(Fade, EightBitSamplesGoThroughTheSixteenBitScale) {
    EXPECT_EQ(fadeByte(228, 0.25L), 153); // 25600 -> 6400
    EXPECT_EQ(fadeByte(28, 0.25L), 103);  // -25600 -> -6400
    EXPECT_EQ(fadeByte(127, 0.5L), 128);  // -256 -> -128, toward zero
    EXPECT_EQ(fadeSample16(-3, 0.5L), -1);
    EXPECT_EQ(fadeSample16(3, 0.5L), 1);
}

// At level 1 the gain is 1 at every offset, and results reach down to -32768, so -32768 and byte 0
// come back unchanged.
TEST(Fade, FullLevelKeepsEverySampleIncludingTheExtremes) {
    Ints all;
    for (int x = -32768; x <= 32767; ++x) all.push_back(x);
    Bytes bytes(256);
    for (int b = 0; b < 256; ++b) bytes[b] = uint8_t(b);
    for (FadeDirection d : {FadeDirection::In, FadeDirection::Out}) {
        EXPECT_EQ(walk16(FadeKernel({1, 16}, ChannelChoice::Both, d, 1, 1, uint32_t(2 * all.size())), all, 1), all);
        EXPECT_EQ(walk8(FadeKernel({1, 8}, ChannelChoice::Both, d, 1, 1, 256), bytes, 1), bytes);
    }
}

TEST(Fade, LevelsAboveFullClampInsteadOfWrapping) {
    const long double plus1dB = DBToRatio(1); // 112.2 %, the most the dB box allows
    EXPECT_EQ(fadeSample16(32767, plus1dB), 32767);
    EXPECT_EQ(fadeSample16(-32768, plus1dB), -32768);
    EXPECT_EQ(fadeSample16(30000, plus1dB), 32767);
    EXPECT_EQ(fadeByte(255, plus1dB), 255);
    EXPECT_EQ(fadeByte(0, plus1dB), 0);
    // On a 4-byte fade in at level 2, frame 0 has gain 2 and -60000 clamps to -32768. Frame 1 at
    // offset 2 has gain 1.5, and 45000 clamps to 32767.
    EXPECT_EQ(walk16(FadeKernel({1, 16}, ChannelChoice::Both, FadeDirection::In, 2, 2, 4), {-30000, 30000}, 1),
              (Ints{-32768, 32767}));
}

// The left starts at -12 dB and the right at 0, each rising toward full: frame 0 gives 2511 and 0,
// and frame 3, at byte 12 of 16, gives 7500 on the right.
TEST(Fade, EachChannelRampsFromItsOwnLevel) {
    const long double minus12dB = DBToRatio(-12); // 25.1189 %
    const Ints in = {10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000};
    Ints expected;
    for (uint32_t frame = 0; frame < 4; ++frame) {
        expected.push_back(int(10000 * fadeGain(FadeDirection::In, minus12dB, 4 * frame, 16)));
        expected.push_back(int(10000 * fadeGain(FadeDirection::In, 0, 4 * frame, 16)));
    }
    const Ints out = walk16(FadeKernel({2, 16}, ChannelChoice::Both, FadeDirection::In, minus12dB, 0, 16), in, 2);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(out[0], 2511);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[7], 7500);
}

// Mono applies the left level 0; the right level 1 would have left the samples unchanged.
TEST(Fade, MonoUsesTheLeftLevelWhateverTheChoice) {
    for (ChannelChoice c : {ChannelChoice::Both, ChannelChoice::Left, ChannelChoice::Right})
        EXPECT_EQ(walk16(FadeKernel({1, 16}, c, FadeDirection::In, 0, 1, 8), {1000, 1000, 1000, 1000}, 1),
                  (Ints{0, 250, 500, 750}));
}

TEST(Fade, AnEmptySelectionIsRefusedWhenTheKernelIsMade) {
    EXPECT_THROW(FadeKernel({1, 16}, ChannelChoice::Both, FadeDirection::In, 0, 0, 0), std::invalid_argument);
}

} // namespace
