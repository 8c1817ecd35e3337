#pragma once
// A 64-bit checksum of a byte stream fed in pieces of any size (the XXH64 construction: four lanes of multiply-rotate
// rounds over 32-byte stripes). The result depends only on the bytes and the seed, never on how they were split, so a
// stream summed while it was appended can be checked again while it is read back in chunks of another size.

#include <cstddef>
#include <cstdint>

namespace velmor {

class StreamChecksum {
public:
    explicit StreamChecksum(uint64_t seed = 0);

    void update(const void* data, size_t length);
    uint64_t digest() const; // of everything fed so far; feeding may go on afterwards

    static uint64_t of(const void* data, size_t length, uint64_t seed = 0);

private:
    uint64_t seed_;
    uint64_t lanes_[4];
    unsigned char stripe_[32];
    size_t stripeLength_ = 0;
    uint64_t total_ = 0;
};

} // namespace velmor
