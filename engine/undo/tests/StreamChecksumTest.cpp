/*
 * Tests of StreamChecksum, a seeded 64-bit checksum of a byte stream. They check fixed values for
 * two inputs and that the digest is the same however update calls split the stream. They check
 * that a flipped byte, a shorter input or another seed changes the digest, and that a copy carries
 * on from the state it was taken in.
 */
#include "StreamChecksum.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using velmor::StreamChecksum;

TEST(StreamChecksum, GivesThePublishedXxh64Values) {
    EXPECT_EQ(StreamChecksum::of("", 0), 0xEF46DB3751D8E999ULL);
    EXPECT_EQ(StreamChecksum::of("abc", 3), 0x44BC2CF5AD770999ULL);
}

TEST(StreamChecksum, DoesNotDependOnHowTheStreamIsSplit) {
    std::vector<unsigned char> bytes(1000);
    // The bytes count 0, 1, ..., 255 and wrap back to 0 across the 1000 elements.
    std::iota(bytes.begin(), bytes.end(), 0);
    const uint64_t whole = StreamChecksum::of(bytes.data(), bytes.size(), 7);
    // First splits run 0, 31, 62, ... 992; 0 makes an empty first update. Each is followed by
    // pieces of 1, 5, 32, 33 or 100 bytes, and the last piece is cut to what remains, e.g. 8 bytes
    // after 992 with pieces of 100.
    for (size_t first = 0; first <= bytes.size(); first += 31) {
        for (size_t piece : {1u, 5u, 32u, 33u, 100u}) {
            StreamChecksum c(7);
            c.update(bytes.data(), first);
            for (size_t at = first; at < bytes.size(); at += piece)
                c.update(bytes.data() + at, std::min(piece, bytes.size() - at));
            EXPECT_EQ(c.digest(), whole) << first << " " << piece;
        }
    }
}

TEST(StreamChecksum, ChangesWithAnyByteAndWithTheSeed) {
    std::vector<unsigned char> bytes(300, 0x55);
    const uint64_t base = StreamChecksum::of(bytes.data(), bytes.size());
    EXPECT_NE(StreamChecksum::of(bytes.data(), bytes.size(), 1), base);
    EXPECT_NE(StreamChecksum::of(bytes.data(), bytes.size() - 1), base);
    // The lowest bit of each byte is flipped and restored in turn, so every position is checked
    // against the same base.
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] ^= 0x01;
        EXPECT_NE(StreamChecksum::of(bytes.data(), bytes.size()), base) << i;
        bytes[i] ^= 0x01;
    }
}

// The store keeps the state of a side being written with its record and goes on from a copy.
TEST(StreamChecksum, ACopyGoesOnFromTheStateItWasTakenAt) {
    std::vector<unsigned char> bytes(500);
    std::iota(bytes.begin(), bytes.end(), 3);
    StreamChecksum first(9);
    first.update(bytes.data(), 200);
    const StreamChecksum copy = first;
    first.update(bytes.data() + 200, 300);
    StreamChecksum second = copy;
    second.update(bytes.data() + 200, 300);
    EXPECT_EQ(second.digest(), StreamChecksum::of(bytes.data(), bytes.size(), 9));
    EXPECT_EQ(first.digest(), second.digest());
    EXPECT_EQ(copy.digest(), StreamChecksum::of(bytes.data(), 200, 9));
}
