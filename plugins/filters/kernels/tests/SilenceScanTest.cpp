// The silence remover's scan and report, and the silence samples: the worked example of 8000 Hz mono with its exact
// report lines, the stereo rule that one loud channel keeps every silence, the strict minimums, the whole-frame
// stretches, and the values silence may take.
#include "SilenceScan.h"
#include "SilenceSource.h"

#include "KernelTestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

namespace kerneltest = velmor::kerneltest;

using namespace velmor::filters;

namespace {

// Builds the scanner settings used by most tests, the same for both channels. The quiet threshold
// is 35 dB and the loud one 34 dB below full scale. The least silence and the reserve are both 140
// ms, the least sound is 50 ms, and the RMS window is 4 ms.
SilenceKillerValues formValues(int32_t maxAmplitude) {
    SilenceKillerValues v;
    for (size_t c = 0; c < 2; ++c) {
        v.silenceLevel[c] = silenceLevelFromDb(-35, maxAmplitude);
        v.audioLevel[c] = silenceLevelFromDb(-34, maxAmplitude);
        v.silenceLeast[c] = 140;
        v.silenceReserved[c] = 140;
        v.audioLeast[c] = 50;
    }
    v.rmsWindow = 4;
    return v;
}

// 16-bit samples: a loud 1000 Hz tone (amplitude 16000) for `tone` samples, then zeros, per run given.
std::vector<int> toneAndSilence(const std::vector<std::pair<bool, int>>& runs, int rate = 8000) {
    std::vector<int> s;
    // At 8000 Hz a 1000 Hz tone has 8 samples per cycle, so every window of the loud part holds
    // whole cycles.
    for (auto [loud, n] : runs)
        for (int i = 0; i < n; ++i)
            s.push_back(loud ? int(std::lround(16000 * std::sin(2 * std::numbers::pi * 1000 * i / rate))) : 0);
    return s;
}

std::vector<TSilenceSegment> scanMono16(const std::vector<int>& samples, const SilenceKillerValues& v,
                                        uint32_t rate = 8000) {
    // The third argument is bytes per second, rate x 2 for mono 16-bit. The run gets the sample
    // count as its frame count, and segments come back in bytes.
    SilenceScanner scanner({1, 16}, rate, rate * 2, v);
    const std::vector<uint8_t> bytes = kerneltest::bytes16(samples);
    scanner.run(bytes.data(), uint32_t(samples.size()), 0);
    return scanner.segments();
}

TEST(SilenceScan, TheWorkedExampleFindsOneStretchAndReportsItExactly) {
    const SilenceKillerValues v = formValues(32767);
    // 32767 x 10^(-35/20) = 582.7 and 32767 x 10^(-34/20) = 653.8, both truncated.
    EXPECT_EQ(v.silenceLevel[0], 582);
    EXPECT_EQ(v.audioLevel[0], 653);
    SilenceScanner probe({1, 16}, 8000, 16000, v);
    // A 4 ms window at 8000 Hz is 32 samples.
    EXPECT_EQ(probe.windowSamples(), 32);

    const auto segments = scanMono16(toneAndSilence({{true, 8000}, {false, 8000}, {true, 8000}}), v);
    // The silence starts at byte 16000, which is 1 s. Its length is 16000 - 64 - 2240 = 13696
    // bytes: window starts span one window less, and the 140 ms reserve of 2240 bytes is kept.
    ASSERT_EQ(segments, (std::vector<TSilenceSegment>{{16000, 13696}}));
    // The report converts bytes to milliseconds with the given bytes per second: 16000 bytes is
    // 1000 ms and 13696 bytes is 856 ms. An empty list still prints the rule and a zero total.
    EXPECT_EQ(silenceScanReport(segments, 16000),
              (std::vector<std::string>{"起始位置:  1000毫秒，删除长度:   856毫秒", std::string(30, '-'),
                                        "总共：1段落，总长度为：856毫秒。"}));
    EXPECT_EQ(silenceScanReport({}, 16000),
              (std::vector<std::string>{std::string(30, '-'), "总共：0段落，总长度为：0毫秒。"}));
}

TEST(SilenceScan, SilenceAtTheStartCountsAndAtTheEndNever) {
    const SilenceKillerValues v = formValues(32767);
    // The leading silence is reported from byte 0, while the trailing silence gives no second
    // segment.
    const auto start = scanMono16(toneAndSilence({{false, 8000}, {true, 8000}, {false, 8000}}), v);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].Start, 0);
    EXPECT_EQ(start[0].Length, 16000 - 64 - 2240) << "measured between window starts, less the part kept";
}

TEST(SilenceScan, ASilenceOrSoundOfExactlyTheMinimumIsNotEnough) {
    // 4 ms windows at 8000 Hz are 64 bytes; least 140 ms is 2240 bytes = 35 windows between window starts.
    SilenceKillerValues v = formValues(32767);
    // Setting the reserve to 10 keeps it small, so only the minimum lengths decide whether a
    // stretch is found.
    v.silenceReserved = {10, 10};
    // 36 silent windows: the last starts 35 windows (2240 bytes) after the first: not more than the minimum.
    EXPECT_TRUE(scanMono16(toneAndSilence({{true, 1024}, {false, 36 * 32}, {true, 1024}}), v).empty());
    EXPECT_EQ(scanMono16(toneAndSilence({{true, 1024}, {false, 37 * 32}, {true, 1024}}), v).size(), 1u);
    // Sound least 50 ms = 800 bytes = 12.5 windows: 14 loud windows span 13 x 64 = 832 bytes and end the silence.
    EXPECT_TRUE(scanMono16(toneAndSilence({{true, 1024}, {false, 8000}, {true, 13 * 32}}), v).empty());
    EXPECT_EQ(scanMono16(toneAndSilence({{true, 1024}, {false, 8000}, {true, 14 * 32}}), v).size(), 1u);
}

TEST(SilenceScan, OneLoudChannelKeepsEverySilenceOfTheOther) {
    const SilenceKillerValues v = formValues(32767);
    const std::vector<int> loud = toneAndSilence({{true, 24000}});
    std::vector<int> frames;
    for (int x : loud) frames.insert(frames.end(), {0, x});
    // The left channel is all zeros and the right carries the tone, at 32000 bytes per second. No
    // segment is found, because the loud channel keeps the quiet one's silence.
    SilenceScanner scanner({2, 16}, 8000, 32000, v);
    const std::vector<uint8_t> bytes = kerneltest::bytes16(frames);
    scanner.run(bytes.data(), uint32_t(loud.size()), 0);
    EXPECT_TRUE(scanner.segments().empty());
}

TEST(SilenceScan, StereoStretchesAreWholeFrames) {
    // At 11025 Hz stereo 140 ms is 6174 bytes, and right windows start inside a frame.
    const SilenceKillerValues v = formValues(32767);
    const std::vector<int> mono =
        toneAndSilence({{true, 11025}, {false, 11025}, {true, 11025}, {false, 5000}, {true, 11025}}, 11025);
    std::vector<int> frames;
    for (int x : mono) frames.insert(frames.end(), {x, x});
    // 11025 Hz stereo 16-bit is 44100 bytes per second. Both silences of 11025 and 5000 samples
    // exceed 140 ms, so two segments are expected, each aligned to the 4-byte frame and not
    // overlapping the one before.
    SilenceScanner scanner({2, 16}, 11025, 44100, v);
    const std::vector<uint8_t> bytes = kerneltest::bytes16(frames);
    scanner.run(bytes.data(), uint32_t(mono.size()), 0);
    ASSERT_EQ(scanner.segments().size(), 2u);
    int64_t end = 0;
    for (const TSilenceSegment& s : scanner.segments()) {
        EXPECT_EQ(s.Start % 4, 0);
        EXPECT_EQ(s.Length % 4, 0);
        EXPECT_GT(s.Length, 0);
        EXPECT_GE(s.Start, end);
        end = s.Start + s.Length;
    }
}

TEST(SilenceScan, EightBitLevelsAreTwoAndTwo) {
    // 127 x 10^(-35/20) = 2.26 and 127 x 10^(-34/20) = 2.53, both truncating to 2; 50 percent of
    // 127 is 63.5, which gives 63.
    EXPECT_EQ(silenceLevelFromDb(-35, 127), 2);
    EXPECT_EQ(silenceLevelFromDb(-34, 127), 2);
    EXPECT_EQ(silenceLevelFromPercent(50, 127), 63);
    EXPECT_EQ(silenceLevelFromPercent(100, 32767), 32767);
    // A window of RMS 1 is silent, 3 is sound: 1 s of +-1 around 128, then 1 s of +-3 twice with +-1 between.
    SilenceKillerValues v = formValues(127);
    std::vector<uint8_t> bytes;
    for (auto [level, n] : std::vector<std::pair<int, int>>{{3, 8000}, {1, 8000}, {3, 8000}})
        for (int i = 0; i < n; ++i) bytes.push_back(uint8_t(128 + (i % 2 ? level : -level)));
    // 8-bit mono at 8000 Hz is 8000 bytes per second, so the quiet second begins at byte 8000.
    SilenceScanner scanner({1, 8}, 8000, 8000, v);
    scanner.run(bytes.data(), uint32_t(bytes.size()), 0);
    ASSERT_EQ(scanner.segments().size(), 1u);
    EXPECT_EQ(scanner.segments()[0].Start, 8000);
}

TEST(SilenceSource, NoiseTakesOnlyItsValuesAndAbsoluteSilenceIsExact) {
    for (bool eightBit : {true, false}) {
        SilenceSource noise(eightBit, true, 7);
        std::set<int32_t> seen;
        // 2000 draws are expected to show every value of the set, and no other: 127 to 129 for
        // 8-bit, and -5 to 4 for 16-bit.
        for (int i = 0; i < 2000; ++i) seen.insert(noise.NextSilenceSample());
        const std::set<int32_t> want =
            eightBit ? std::set<int32_t>{127, 128, 129} : std::set<int32_t>{-5, -4, -3, -2, -1, 0, 1, 2, 3, 4};
        EXPECT_EQ(seen, want);
        SilenceSource absolute(eightBit, false, 7);
        std::vector<uint8_t> bytes(64, 9);
        // Absolute silence overwrites the 9s with 128 for 8-bit data or with zero bytes for 16-bit
        // data.
        absolute.fill(bytes.data(), bytes.size());
        EXPECT_EQ(bytes, std::vector<uint8_t>(64, eightBit ? 128 : 0));
    }
    // Two sources built with the same seed must produce identical noise bytes.
    SilenceSource a(false, true, 42), b(false, true, 42);
    std::vector<uint8_t> x(100), y(100);
    a.fill(x.data(), x.size());
    b.fill(y.data(), y.size());
    EXPECT_EQ(x, y) << "a seed repeats the noise";
}

TEST(ForceSilence, OneChannelKeepsTheOthersBytes) {
    SilenceSource zero(false, false, 1);
    // Only the chosen channel is silenced: Left zeroes positions 0 and 2, and Right zeroes 1 and
    // 3.
    ForceSilenceKernel left({2, 16}, ChannelChoice::Left, zero);
    EXPECT_EQ(kerneltest::walk16(left, {5, 6, 7, 8}, 2), (std::vector<int>{0, 6, 0, 8}));
    ForceSilenceKernel right({2, 16}, ChannelChoice::Right, zero);
    EXPECT_EQ(kerneltest::walk16(right, {5, 6, 7, 8}, 2), (std::vector<int>{5, 0, 7, 0}));
    SilenceSource byte(true, false, 1);
    ForceSilenceKernel mono({1, 8}, ChannelChoice::Right, byte);
    EXPECT_EQ(kerneltest::walk8(mono, {1, 2, 3}, 1), (std::vector<uint8_t>{128, 128, 128})) << "mono is always both";
}

} // namespace
