/*
 * Checks the format builder and the two checks over its records: the fields it derives, the
 * accepted ranges of rate, channels and bits, and records written by hand whose derived fields
 * disagree with what the builder would give.
 */
#include "WaveFormatRules.h"

#include <gtest/gtest.h>

namespace {

TEST(WaveFormatRules, BuilderTakesRateChannelsBitsAndDerivesTheRest) {
    const TWaveFormatRecord f = MakeWaveFormat(44100, 2, 16);
    EXPECT_EQ(f.SamplesPerSec, 44100u);
    EXPECT_EQ(f.Channels, 2u);
    EXPECT_EQ(f.BitsPerSample, 16u);
    EXPECT_EQ(f.BlockAlign, 4u);
    // 44100 Hz times 4-byte frames (2 channels of 2 bytes) is 176400 bytes per second.
    EXPECT_EQ(f.AvgBytesPerSec, 176400u);
    // 4 / 8 is 0 in integer division, so the block align comes out 0.
    EXPECT_EQ(MakeWaveFormat(8000, 1, 4).BlockAlign, 0u) << "no whole bytes per sample";
}

TEST(WaveFormatRules, CheckAcceptsOnlyWholeByteMonoOrStereoWithDerivedFields) {
    struct Case {
        TWaveFormatRecord format;
        bool valid;
    };
    const Case cases[] = {
        {MakeWaveFormat(1, 1, 8), true},
        {MakeWaveFormat(kMaxWaveSamplesPerSec, 2, 16), true},
        {MakeWaveFormat(22050, 2, 8), true},
        {MakeWaveFormat(0, 1, 8), false},
        {MakeWaveFormat(kMaxWaveSamplesPerSec + 1, 1, 8), false},
        {MakeWaveFormat(8000, 0, 8), false},
        {MakeWaveFormat(8000, 3, 8), false},
        {MakeWaveFormat(8000, 1, 4), false},
        {MakeWaveFormat(8000, 2, 4), false},
        {MakeWaveFormat(8000, 1, 24), false},
        {MakeWaveFormat(8000, 1, 32), false},
        {{8000, 2, 16, 32000, 2}, false},   // block align of one channel
        {{8000, 2, 16, 16000, 4}, false},   // byte rate of one channel
        {{8000, 1, 8, 8000 + 1, 1}, false}, // byte rate off by one
    };
    for (const Case& c : cases) {
        const TWaveFormatRecord& f = c.format;
        EXPECT_EQ(IsValidWaveFormat(f), c.valid)
            << f.SamplesPerSec << " Hz, " << f.Channels << " ch, " << f.BitsPerSample << " bits, align " << f.BlockAlign
            << ", " << f.AvgBytesPerSec << " B/s";
    }
}

TEST(WaveFormatRules, LayoutCheckLeavesRateAndByteRateToTheFullCheck) {
    // A zero rate and a zero byte rate still pass: this check looks only at channels, bits and
    // block align.
    EXPECT_TRUE(IsPcmLayout({0, 2, 16, 0, 4}));
    // Nor does it refuse a rate above the maximum.
    EXPECT_TRUE(IsPcmLayout({5000000, 1, 8, 1, 1}));
    EXPECT_FALSE(IsPcmLayout({8000, 2, 16, 32000, 2})) << "block align of one channel";
    EXPECT_FALSE(IsPcmLayout({8000, 1, 24, 24000, 3}));
    EXPECT_FALSE(IsPcmLayout({8000, 3, 8, 24000, 3}));
}

} // namespace
