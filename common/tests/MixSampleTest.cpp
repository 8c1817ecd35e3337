/*
 * Tests MixSample, which adds source samples into the destination buffer in place, optionally
 * halves the sum, and saturates the result. Eight-bit samples are unsigned around silence 128 and
 * clamp to -127..127, so bytes 1..255. Any other bit count is treated as signed 16-bit. A lone
 * trailing byte is left untouched. The function reports false only for a missing buffer with a
 * positive size. reference() restates these rules one sample at a time and is compared bit for bit
 * against MixSample on exhaustive, random, unaligned and overlapping buffers.
 */
#include "MixSample.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using velmor::MixSample;

namespace {

struct Mix8Case {
    uint8_t source, dest;
    bool divide;
    uint8_t expected;
};

TEST(MixSample, EightBitSumsOrAveragesAroundSilence128AndClampsTo1And255) {
    const Mix8Case cases[] = {
        {255, 255, false, 255},                         // 127 + 127 clamps to 127
        {0, 0, false, 1},                               // -128 + -128 clamps to -127: byte 1, never 0
        {0, 0, true, 1},                                // (-128 + -128) / 2 = -128 clamps to -127
        {128, 128, false, 128},                         // silence + silence
        {128, 128, true, 128},  {200, 100, false, 172}, // 72 + -28 = 44
        {200, 100, true, 150},                          // 44 / 2 = 22
        {129, 128, true, 128},                          // 1 / 2 = 0 (toward zero)
        {127, 128, true, 128},                          // -1 / 2 = 0 (toward zero, not -1)
        {125, 128, true, 127},                          // -3 / 2 = -1
        {255, 0, false, 127},                           // 127 - 128 = -1
        {255, 0, true, 128},                            // -1 / 2 = 0
        {1, 0, false, 1},                               // -127 - 128 = -255 clamps to -127
        {255, 254, true, 254},                          // (127 + 126) / 2 = 126
        {200, 200, false, 255},                         // 72 + 72 = 144 clamps
        {60, 60, false, 1},                             // -68 - 68 = -136 clamps to -127
        {1, 1, true, 1},                                // (-127 - 127) / 2 = -127
    };
    for (const auto& c : cases) {
        uint8_t dest = c.dest;
        ASSERT_TRUE(MixSample(&c.source, &dest, 1, 8, c.divide));
        EXPECT_EQ(dest, c.expected) << int(c.source) << " + " << int(c.dest) << (c.divide ? " / 2" : "");
    }
}

struct Mix16Case {
    int16_t source, dest;
    bool divide;
    int16_t expected;
};

TEST(MixSample, SixteenBitSumsOrAveragesAndClamps) {
    const Mix16Case cases[] = {
        {-3, 0, true, -1}, // truncated toward zero, not -2
        {3, 0, true, 1},
        {-1, 0, true, 0},
        {32767, 32767, false, 32767},
        {32767, 32767, true, 32767},
        {-32768, -32768, false, -32768},
        {-32768, -32768, true, -32768},
        {-32768, -1, false, -32768},
        {30000, 10000, false, 32767},
        {-30000, -10000, false, -32768},
        {30000, 10000, true, 20000},
        {32767, -32768, false, -1},
        {32767, -32768, true, 0}, // -1 / 2 toward zero
        {1000, -250, false, 750},
        {0, 0, false, 0},
    };
    for (const auto& c : cases) {
        for (int bits : {16, 0, 24, 12}) { // any bit count but 8 is 16-bit
            int16_t dest = c.dest;
            ASSERT_TRUE(MixSample(&c.source, &dest, 2, bits, c.divide));
            EXPECT_EQ(dest, c.expected) << c.source << " + " << c.dest << (c.divide ? " / 2" : "") << " bits " << bits;
        }
    }
}

// A plain reference of the mixing rules, one sample after another.
void reference(const uint8_t* s, uint8_t* d, size_t size, int bits, bool divide) {
    if (bits == 8) {
        for (size_t i = 0; i < size; ++i) {
            // Subtracting 128 centers each byte: 200 and 100 become 72 and -28, their sum is 44,
            // and halving gives 22, written back as 150. Integer division truncates toward zero,
            // so -1 / 2 is 0. The lower clamp at -127 means byte 0 is never written.
            int v = (s[i] - 128) + (d[i] - 128);
            if (divide) v /= 2;
            v = v < -127 ? -127 : v > 127 ? 127 : v;
            d[i] = static_cast<uint8_t>(v + 128);
        }
        return;
    }
    // The condition i + 1 < size stops before an odd last byte. memcpy reads and writes each pair
    // without needing 2-byte alignment.
    for (size_t i = 0; i + 1 < size; i += 2) {
        int16_t a, b;
        std::memcpy(&a, s + i, 2);
        std::memcpy(&b, d + i, 2);
        int v = a + b;
        if (divide) v /= 2;
        v = v < -32768 ? -32768 : v > 32767 ? 32767 : v;
        const auto r = static_cast<int16_t>(v);
        std::memcpy(d + i, &r, 2);
    }
}

TEST(MixSample, LongUnalignedBuffersMatchTheSampleBySampleRule) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int bits : {8, 16}) {
        for (bool divide : {false, true}) {
            for (size_t size : {size_t(0), size_t(1), size_t(3), size_t(127), size_t(128), size_t(129), size_t(1001),
                                size_t(65537)}) {
                // Three spare bytes let the source start at offset 1 and the destination at offset
                // 3. Both offsets misalign 16-bit samples.
                std::vector<uint8_t> src(size + 3), dst(size + 3);
                for (auto& b : src) b = static_cast<uint8_t>(byte(rng));
                for (auto& b : dst) b = static_cast<uint8_t>(byte(rng));
                auto expected = dst;
                reference(src.data() + 1, expected.data() + 3, size, bits, divide); // odd offsets: unaligned
                ASSERT_TRUE(MixSample(src.data() + 1, dst.data() + 3, static_cast<int64_t>(size), bits, divide));
                EXPECT_EQ(dst, expected) << "bits " << bits << " divide " << divide << " size " << size;
            }
        }
    }
}

// The block kernels against the scalar rule: every pair of 8-bit samples, every 16-bit sample against the extremes
// and a spread of others, and random buffers of every sample width at odd lengths and offsets.
TEST(MixSample, BlockKernelsMatchTheScalarRuleBitForBit) {
    for (bool divide : {false, true}) {
        std::vector<uint8_t> src(65536), dst(65536);
        for (size_t i = 0; i < src.size(); ++i) {
            // The source is the high byte of the index and the destination the low byte, so all
            // 65536 pairs of 8-bit values are mixed exactly once.
            src[i] = static_cast<uint8_t>(i >> 8);
            dst[i] = static_cast<uint8_t>(i);
        }
        auto expected = dst;
        reference(src.data(), expected.data(), src.size(), 8, divide);
        ASSERT_TRUE(MixSample(src.data(), dst.data(), int64_t(dst.size()), 8, divide));
        EXPECT_EQ(dst, expected) << "8-bit pairs, divide " << divide;

        std::vector<int16_t> others;
        // Every 1031st value is included, plus values next to 0, ±16384 and both extremes. Each of
        // these meets every 16-bit source value, in two bytes per sample.
        for (int v = -32768; v <= 32767; v += 1031) others.push_back(int16_t(v));
        for (int v : {-32767, -16385, -16384, -2, -1, 0, 1, 2, 16383, 16384, 32766, 32767})
            others.push_back(int16_t(v));
        std::vector<uint8_t> s16, d16;
        s16.reserve(65536 * others.size() * 2);
        d16.reserve(s16.capacity());
        for (int x = -32768; x <= 32767; ++x)
            for (int16_t y : others) {
                const auto ux = uint16_t(x), uy = uint16_t(y);
                s16.insert(s16.end(), {uint8_t(ux), uint8_t(ux >> 8)});
                d16.insert(d16.end(), {uint8_t(uy), uint8_t(uy >> 8)});
            }
        auto expected16 = d16;
        reference(s16.data(), expected16.data(), s16.size(), 16, divide);
        ASSERT_TRUE(MixSample(s16.data(), d16.data(), int64_t(d16.size()), 16, divide));
        EXPECT_EQ(d16, expected16) << "16-bit pairs, divide " << divide;
    }

    std::mt19937 rng(77);
    for (int bits : {8, 16, 0, 12, 24, 32}) {
        for (bool divide : {false, true}) {
            for (int round = 0; round < 20; ++round) {
                // Setting the low bit makes the size odd, so the 16-bit paths must leave one
                // trailing byte alone.
                const size_t size = (rng() % 5000) | 1; // odd: a 16-bit buffer ends in a byte left alone
                const size_t from = rng() % 16, to = rng() % 16;
                std::vector<uint8_t> src(size + from), dst(size + to);
                for (auto& v : src) v = static_cast<uint8_t>(rng());
                for (auto& v : dst) v = static_cast<uint8_t>(rng());
                auto expected = dst;
                // Bit counts other than 8 are modelled as 16-bit, as in the loop over 16, 0, 24
                // and 12 above.
                reference(src.data() + from, expected.data() + to, size, bits == 8 ? 8 : 16, divide);
                ASSERT_TRUE(MixSample(src.data() + from, dst.data() + to, int64_t(size), bits, divide));
                ASSERT_EQ(dst, expected) << "bits " << bits << " divide " << divide << " size " << size;
            }
        }
    }
}

TEST(MixSample, OddByteNothingToMixAndMissingBuffers) {
    uint8_t src[3] = {0x10, 0x00, 0x7F};
    uint8_t dst[3] = {0x01, 0x00, 0x55};
    ASSERT_TRUE(MixSample(src, dst, 3, 16, false));
    EXPECT_EQ(dst[0], 0x11);
    EXPECT_EQ(dst[2], 0x55); // the odd last byte is left alone

    EXPECT_TRUE(MixSample(src, dst, 0, 16, false));
    // A size of zero or below counts as success. So do null buffers when there is nothing to mix.
    EXPECT_TRUE(MixSample(src, dst, -5, 8, true));
    EXPECT_TRUE(MixSample(nullptr, nullptr, 0, 8, true));
    // A null buffer with a positive size is refused.
    EXPECT_FALSE(MixSample(nullptr, dst, 2, 16, false));
    EXPECT_FALSE(MixSample(src, nullptr, 2, 8, false));
}

TEST(MixSample, SameAndOverlappingBuffersMixInOrder) {
    std::vector<uint8_t> buffer(1000);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 7);
    auto expected = buffer;
    reference(expected.data(), expected.data(), expected.size(), 16, false);
    // Using the same buffer as source and destination doubles each sample with saturation.
    ASSERT_TRUE(MixSample(buffer.data(), buffer.data(), 1000, 16, false)); // doubling with saturation
    EXPECT_EQ(buffer, expected);

    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 13);
    expected = buffer;
    // The source sits two bytes past the destination, so each source byte is read before the mix
    // reaches and overwrites it.
    reference(expected.data() + 2, expected.data(), 900, 8, true);
    ASSERT_TRUE(MixSample(buffer.data() + 2, buffer.data(), 900, 8, true));
    EXPECT_EQ(buffer, expected);

    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 5);
    expected = buffer;
    // The destination sits 4 bytes ahead of the source, so samples already written are read again
    // as source. The result therefore matches only when samples are mixed in ascending order, as
    // reference() does.
    reference(expected.data(), expected.data() + 4, 900, 16, false); // dest ahead of source: reads mixed samples
    ASSERT_TRUE(MixSample(buffer.data(), buffer.data() + 4, 900, 16, false));
    EXPECT_EQ(buffer, expected);
}

} // namespace
