/*
 * Computes a seeded 64-bit checksum of bytes fed in pieces of any size. update cuts the bytes into
 * 32-byte stripes, folds each stripe into four accumulator lanes, and keeps any partial stripe in
 * stripe_ until more bytes arrive. digest combines the lanes, or only the seed when fewer than 32
 * bytes came in all, with the total length and the buffered tail, then mixes the bits. The state
 * depends only on the bytes seen, not on how they were split, and of runs the same steps over a
 * single buffer.
 */
#include "StreamChecksum.h"

#include <cstring>

namespace velmor {

namespace {

constexpr uint64_t P1 = 11400714785074694791ULL;
constexpr uint64_t P2 = 14029467366897019727ULL;
constexpr uint64_t P3 = 1609587929392839161ULL;
constexpr uint64_t P4 = 9650029242287828579ULL;
constexpr uint64_t P5 = 2870177450012600261ULL;

// r must be 1..63: with r = 0 the right shift would be by 64, which is undefined; every caller
// here passes a fixed amount inside that range.
constexpr uint64_t rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

uint64_t read64(const unsigned char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8); // x86-64 only: little-endian
    return v;
}

uint32_t read32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint64_t round(uint64_t acc, uint64_t input) { return rotl(acc + input * P2, 31) * P1; }

uint64_t merge(uint64_t acc, uint64_t lane) { return (acc ^ round(0, lane)) * P1 + P4; }

} // namespace

StreamChecksum::StreamChecksum(uint64_t seed)
    : seed_(seed), lanes_{seed + P1 + P2, seed + P2, seed, seed - P1}, stripe_{} {}

void StreamChecksum::update(const void* data, size_t length) {
    if (length == 0) return;
    auto* p = static_cast<const unsigned char*>(data);
    total_ += length;
    auto consume = [this](const unsigned char* s) {
        for (int i = 0; i < 4; ++i) lanes_[i] = round(lanes_[i], read64(s + 8 * i));
    };
    // A partial stripe is topped up first. Example: 20 bytes buffered and 50 fed: 12 complete the
    // stripe, it is consumed, and the remaining 38 go through the loop below as one stripe plus 6
    // bytes buffered.
    if (stripeLength_ > 0) {
        const size_t n = length < 32 - stripeLength_ ? length : 32 - stripeLength_;
        std::memcpy(stripe_ + stripeLength_, p, n);
        stripeLength_ += n;
        p += n;
        length -= n;
        if (stripeLength_ < 32) return;
        consume(stripe_);
        stripeLength_ = 0;
    }
    for (; length >= 32; p += 32, length -= 32) consume(p);
    std::memcpy(stripe_, p, length);
    stripeLength_ = length;
}

uint64_t StreamChecksum::digest() const {
    uint64_t h;
    // The lanes hold data only once a whole stripe was consumed; below 32 bytes in all, every byte
    // is still in stripe_ and the lanes are left out.
    if (total_ >= 32) {
        h = rotl(lanes_[0], 1) + rotl(lanes_[1], 7) + rotl(lanes_[2], 12) + rotl(lanes_[3], 18);
        for (uint64_t lane : lanes_) h = merge(h, lane);
    } else {
        h = seed_ + P5;
    }
    h += total_;
    const unsigned char* p = stripe_;
    size_t left = stripeLength_;
    // The tail is folded in 8, then 4, then 1 byte at a time. Example: 13 bytes left take one
    // 8-byte step, one 4-byte step and one single byte.
    for (; left >= 8; p += 8, left -= 8) h = rotl(h ^ round(0, read64(p)), 27) * P1 + P4;
    if (left >= 4) {
        h = rotl(h ^ (uint64_t(read32(p)) * P1), 23) * P2 + P3;
        p += 4;
        left -= 4;
    }
    for (; left > 0; ++p, --left) h = rotl(h ^ (*p * P5), 11) * P1;
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return h;
}

uint64_t StreamChecksum::of(const void* data, size_t length, uint64_t seed) {
    StreamChecksum c(seed);
    c.update(data, length);
    return c.digest();
}

} // namespace velmor
