/*
 * Checks the helpers that describe one PCM frame: its size in bytes, which shapes are accepted,
 * moving between unsigned 8-bit bytes and the signed 16-bit scale, limiting and truncating
 * computed values, little-endian 16-bit storage, and which channel slots a choice selects. Each
 * test loops over fixed cases and streams the failing input after the expectation, so a failure
 * names its case.
 */
#include "FrameShape.h"

#include <gtest/gtest.h>

#include <limits>

using namespace velmor::filters;

namespace {

// The size is channels times bytes per sample, so 2 channels of 16 bits give 2 x 2 = 4 bytes.
TEST(FrameShape, BlockAlignIsOneSamplePerChannel) {
    EXPECT_EQ((FrameShape{1, 8}).blockAlign(), 1u);
    EXPECT_EQ((FrameShape{2, 8}).blockAlign(), 2u);
    EXPECT_EQ((FrameShape{1, 16}).blockAlign(), 2u);
    EXPECT_EQ((FrameShape{2, 16}).blockAlign(), 4u);
}

TEST(FrameShape, OnlyEightAndSixteenBitMonoAndStereoAreSupported) {
    EXPECT_NO_THROW(requireSupported({1, 8}));
    EXPECT_NO_THROW(requireSupported({2, 16}));
    // The rejected shapes are zero or three channels and 24, 12 or 0 bits, each expected to throw
    // std::invalid_argument.
    for (FrameShape bad :
         {FrameShape{0, 16}, FrameShape{3, 16}, FrameShape{2, 24}, FrameShape{1, 12}, FrameShape{1, 0}})
        EXPECT_THROW(requireSupported(bad), std::invalid_argument) << bad.channels << " x " << bad.bits;
}

TEST(FrameShape, BytesWidenToTheSixteenBitScaleAndNarrowBackTowardZero) {
    struct Case {
        uint8_t byte;
        int32_t wide;
    };
    // Widening is (byte - 128) x 256, so 0 gives -32768 and 255 gives 127 x 256 = 32512; each case
    // also narrows the wide value back to the same byte.
    for (const Case c :
         {Case{0, -32768}, Case{1, -32512}, Case{127, -256}, Case{128, 0}, Case{129, 256}, Case{255, 32512}}) {
        EXPECT_EQ(widenByte(c.byte), c.wide) << int(c.byte);
        EXPECT_EQ(narrowToByte(c.wide), c.byte) << c.wide;
    }
    struct Narrow {
        int32_t y;
        uint8_t byte;
    };
    // Toward zero: everything in -255..255 is silence.
    for (const Narrow c : {Narrow{-1, 128}, Narrow{-255, 128}, Narrow{-256, 127}, Narrow{255, 128}, Narrow{-32767, 1},
                           Narrow{32767, 255}, Narrow{-9984, 89}, Narrow{9216, 164}})
        EXPECT_EQ(narrowToByte(c.y), c.byte) << c.y;
}

TEST(FrameShape, TheLimitStopsAt32767OnBothSides) {
    // The limit is symmetric, so -32768 is raised to -32767; the -1 << 40 case shows an argument
    // far outside 32 bits is clamped too.
    EXPECT_EQ(limitSample(-32768), -32767);
    EXPECT_EQ(limitSample(40000), 32767);
    EXPECT_EQ(limitSample(-1LL << 40), -32767);
    EXPECT_EQ(limitSample(-32767), -32767);
    EXPECT_EQ(limitSample(32766), 32766);
}

TEST(FrameShape, TruncationGoesTowardZeroAndStopsAtTheLimits) {
    struct Case {
        long double v;
        int32_t y;
    };
    const long double inf = std::numeric_limits<long double>::infinity();
    // Infinities go to the given bounds and NaN gives 0; -32768.9 truncates to -32768, which is
    // within the lower bound here.
    for (const Case c :
         {Case{0.999L, 0}, Case{-0.999L, 0}, Case{4.5L, 4}, Case{-4.5L, -4}, Case{32766.99L, 32766},
          Case{32767.5L, 32767}, Case{1e30L, 32767}, Case{inf, 32767}, Case{-32767.9L, -32767}, Case{-32768.9L, -32768},
          Case{-inf, -32768}, Case{std::numeric_limits<long double>::quiet_NaN(), 0}})
        EXPECT_EQ(truncLimited(c.v, -32768, 32767), c.y) << double(c.v);
    // Just below a whole number, where the nearest double is that number: still truncated below it.
    for (const Case c : {Case{5.0L - 0x1p-60L, 4}, Case{-5.0L + 0x1p-60L, -4}, Case{32767.0L - 0x1p-45L, 32766},
                         Case{-32768.0L + 0x1p-45L, -32767}, Case{1.0L - 0x1p-64L, 0}})
        EXPECT_EQ(truncLimited(c.v, -32768, 32767), c.y) << double(c.v);
    // With a lower bound of -32767, -32767.5 truncates to -32767 and needs no clamping.
    EXPECT_EQ(truncLimited(-32767.5L, -32767, 32767), -32767);
}

TEST(FrameShape, SixteenBitSamplesAreSignedLittleEndian) {
    uint8_t bytes[2];
    for (int v : {0, 1, -1, 256, -32768, 32767, 0x1234}) {
        // The low byte is written first, so 0x1234 is stored as 0x34 then 0x12.
        writeSample16(bytes, v);
        EXPECT_EQ(bytes[0], uint8_t(v & 0xFF)) << v;
        EXPECT_EQ(bytes[1], uint8_t((v >> 8) & 0xFF)) << v;
        EXPECT_EQ(readSample16(bytes), v);
    }
    // The bytes 0x00, 0x80 read back as signed, giving -32768 rather than 32768.
    const uint8_t minimum[2] = {0x00, 0x80};
    EXPECT_EQ(readSample16(minimum), -32768);
}

TEST(FrameShape, MonoIsAlwaysSampleZeroAndStereoFollowsTheChoice) {
    using P = std::array<bool, 2>;
    for (ChannelChoice c : {ChannelChoice::Both, ChannelChoice::Left, ChannelChoice::Right}) {
        // The result flags slot 0 and slot 1; mono sets only slot 0 for all three choices.
        EXPECT_EQ(processedChannels({1, 8}, c), (P{true, false}));
        EXPECT_EQ(processedChannels({1, 16}, c), (P{true, false}));
    }
    EXPECT_EQ(processedChannels({2, 16}, ChannelChoice::Both), (P{true, true}));
    EXPECT_EQ(processedChannels({2, 16}, ChannelChoice::Left), (P{true, false}));
    EXPECT_EQ(processedChannels({2, 8}, ChannelChoice::Right), (P{false, true}));
}

} // namespace
