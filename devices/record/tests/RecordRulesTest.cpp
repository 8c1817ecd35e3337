// The arithmetic of a recording: ring sizes, the 56-byte header, buffer levels and part names.

#include "RecordRules.h"

#include "WaveFormatRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace velmor::record;

namespace {

// Checks the sizing and format rules a recording relies on, each test feeding fixed inputs and
// comparing them with hand-worked numbers: the 50 ms buffer and the four-second half from a
// format, the fields of the 56-byte header for a given file size, per-channel RMS levels in dB,
// and the names of split parts and their cue files.
TEST(RecordRules, CaptureSizes) {
    struct Case {
        uint32_t rate, channels, bits, buffer, half;
    };
    // The half is four seconds of bytes (44100 x 4 x 4 = 705600). The buffer is 50 ms cut down to
    // whole frames: 32075 x 4 / 20 = 6415, less 6415 mod 4 = 3, gives 6412.
    const Case cases[] = {{44100, 2, 16, 8820, 705600}, // exactly 50 ms and four seconds
                          {11025, 1, 8, 551, 44100},    // 551.25 cut to whole frames: 80 buffers leave a tail
                          {32075, 2, 16, 6412, 513200}, // 6415 less its remainder of 3
                          {22050, 2, 16, 4408, 352800},
                          {20, 1, 8, 1, 80}}; // the slowest rate with a frame per buffer
    for (const Case& c : cases) {
        const CaptureSizes s = CaptureSizesOf(MakeWaveFormat(c.rate, c.channels, c.bits));
        EXPECT_EQ(s.bufferSize, c.buffer) << c.rate;
        EXPECT_EQ(s.halfSize, c.half) << c.rate;
        EXPECT_TRUE(s.valid());
        // The buffers of one half must fit in it; at 11025 Hz they fill 44080 of its 44100 bytes.
        EXPECT_LE(uint64_t(s.bufferSize) * kHalfHeaders, s.halfSize);
    }
    // 19 Hz 8-bit mono gives 0.95 bytes per 50 ms and 9 Hz 16-bit stereo gives 1.8 bytes, which is
    // less than one frame per buffer, so both are invalid, as is a rate of 0.
    for (const auto& f : {MakeWaveFormat(19, 1, 8), MakeWaveFormat(9, 2, 16), MakeWaveFormat(0, 2, 16)})
        EXPECT_FALSE(CaptureSizesOf(f).valid()) << f.SamplesPerSec;
}

uint32_t at32(const std::array<char, kWavHeaderBytes>& h, size_t i) {
    uint32_t v;
    std::memcpy(&v, h.data() + i, 4);
    return v;
}

TEST(RecordRules, HeaderCountsWholeFramesOnly) {
    const auto f = MakeWaveFormat(44100, 2, 16);
    // Offset 4 holds the RIFF size (file size less 8), 44 the fact frame count and 52 the data
    // size (file size less 56).
    auto h = WavHeader(f, 56);
    EXPECT_EQ(std::string(h.data(), 4), "RIFF");
    EXPECT_EQ(at32(h, 4), 48u);
    EXPECT_EQ(at32(h, 44), 0u);
    EXPECT_EQ(at32(h, 52), 0u);
    // Three stray bytes count in the RIFF and data sizes but not in the frame count: 4003 / 4
    // gives 1000 frames.
    h = WavHeader(f, 56 + 4 * 1000 + 3);
    EXPECT_EQ(at32(h, 4), 4048u + 3);
    EXPECT_EQ(at32(h, 44), 1000u);
    EXPECT_EQ(at32(h, 52), 4003u);
    // At the largest file the sizes still fit their 32-bit fields.
    h = WavHeader(f, kMaxWavFileBytes);
    EXPECT_EQ(at32(h, 4), uint32_t(kMaxWavFileBytes - 8));
    EXPECT_EQ(at32(h, 52), uint32_t(kMaxWavFileBytes - 56));
}

std::vector<char> frames(const TWaveFormatRecord& f, int left, int right, int count) {
    std::vector<char> out;
    for (int i = 0; i < count; ++i)
        for (int ch = 0; ch < int(f.Channels); ++ch) {
            // Each frame flips the sign, so every sample's magnitude, and with it the RMS, equals
            // the amplitude given.
            const int v = (i % 2 ? -1 : 1) * (ch ? right : left);
            if (f.BitsPerSample == 8) {
                out.push_back(char(uint8_t(std::clamp(v / 256 + 128, 0, 255))));
            } else {
                out.push_back(char(v & 0xFF));
                out.push_back(char((v >> 8) & 0xFF));
            }
        }
    return out;
}

TEST(RecordRules, BufferRmsPerChannelAgainstFullScale) {
    struct Case {
        uint32_t channels, bits;
        int left, right;
        float leftDB, rightDB;
    };
    // The level expected for silence, as if it were one unit against a full scale of 65535.
    const float floor = float(20 * std::log10(1.0L / 65535));
    // 32767 gives 20 log10(32767 / 65535) = -6.02 dB.
    const Case cases[] = {{2, 16, 32767, 3277, -6.0206f, -26.0206f},
                          {1, 16, 6553, 0, -20.0004f, -20.0004f}, // mono: both sides the same
                          {2, 16, 0, 0, floor, floor},
                          {1, 8, 16384, 0, -12.0412f, -12.0412f}, // 8 bits: (b - 128) x 256
                          {2, 8, 256 * 64, 0, -12.0412f, floor}};
    for (const Case& c : cases) {
        const auto f = MakeWaveFormat(8000, c.channels, c.bits);
        const auto data = frames(f, c.left, c.right, 400);
        float l = 1, r = 1;
        ASSERT_TRUE(BufferRMS(data.data(), uint32_t(data.size()), f, l, r));
        EXPECT_NEAR(l, c.leftDB, 0.01) << c.channels << "/" << c.bits;
        EXPECT_NEAR(r, c.rightDB, 0.01) << c.channels << "/" << c.bits;
    }
    float l = 7, r = 7;
    const char byte = 0;
    EXPECT_FALSE(BufferRMS(&byte, 1, MakeWaveFormat(8000, 2, 16), l, r)) << "less than a frame";
    EXPECT_FALSE(BufferRMS(&byte, 1, MakeWaveFormat(8000, 3, 16), l, r)) << "three channels";
    // A refused buffer leaves both outputs as they were.
    EXPECT_EQ(l, 7);
}

TEST(RecordRules, PartAndCueNames) {
    // The number goes before the file name's last extension; a dot in a folder name is not taken
    // for one, and a name without an extension gets it at the end.
    EXPECT_EQ(SplitPartName("/r/take.wav", 1), "/r/take-1.wav");
    EXPECT_EQ(SplitPartName("/r/take.x.wav", 12), "/r/take.x-12.wav");
    EXPECT_EQ(SplitPartName("/r.d/take", 2), "/r.d/take-2");
    EXPECT_EQ(CueFileNameOf("/r/take-1.wav"), "/r/take-1.vmk");
    EXPECT_EQ(CueFileNameOf("/r.d/take"), "/r.d/take.vmk");
}

} // namespace
