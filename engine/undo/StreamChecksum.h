#pragma once
// A 64-bit checksum of a byte stream fed in pieces of any size: XXH64 of libxxhash. The result depends only on the
// bytes and the seed, never on how they were split, so a stream summed while it was appended can be checked again
// while it is read back in chunks of another size. A checksum is a value: copying it copies the state summed so far.
// It cannot fail.

#ifndef XXH_STATIC_LINKING_ONLY
#define XXH_STATIC_LINKING_ONLY // the state as a plain value, copied with the record it belongs to
#endif
#include <xxhash.h>

#include <cstddef>
#include <cstdint>

namespace velmor {

class StreamChecksum {
public:
    explicit StreamChecksum(uint64_t seed = 0) { XXH64_reset(&state_, seed); }

    void update(const void* data, size_t length) {
        if (length > 0) XXH64_update(&state_, data, length);
    }
    uint64_t digest() const { return XXH64_digest(&state_); } // of everything fed so far; feeding may go on

    static uint64_t of(const void* data, size_t length, uint64_t seed = 0) { return XXH64(data, length, seed); }

private:
    XXH64_state_t state_;
};

} // namespace velmor
