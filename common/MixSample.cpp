#include "MixSample.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Samples per block: a fixed trip count lets the compiler vectorise the inner loops even at -O2.
constexpr size_t kBlock = 64;

inline int mix8(int s, int d, bool divide) {
    int v = (s - 128) + (d - 128);
    if (divide) v /= 2; // toward zero
    return std::clamp(v, -127, 127) + 128;
}

inline int mix16(int s, int d, bool divide) {
    int v = s + d;
    if (divide) v /= 2;
    return std::clamp(v, -32768, 32767);
}

template <bool Divide> void mixBytes(const unsigned char* __restrict src, unsigned char* __restrict dst, size_t count) {
    size_t i = 0;
    for (; i + kBlock <= count; i += kBlock)
        for (size_t j = 0; j < kBlock; ++j)
            dst[i + j] = static_cast<unsigned char>(mix8(src[i + j], dst[i + j], Divide));
    for (; i < count; ++i) dst[i] = static_cast<unsigned char>(mix8(src[i], dst[i], Divide));
}

template <bool Divide>
void mixWords(const unsigned char* __restrict src, unsigned char* __restrict dst, size_t samples) {
    size_t i = 0;
    for (; i + kBlock <= samples; i += kBlock) {
        int16_t s[kBlock];
        int16_t d[kBlock];
        std::memcpy(s, src + 2 * i, sizeof s); // the buffers may be unaligned
        std::memcpy(d, dst + 2 * i, sizeof d);
        for (size_t j = 0; j < kBlock; ++j) d[j] = static_cast<int16_t>(mix16(s[j], d[j], Divide));
        std::memcpy(dst + 2 * i, d, sizeof d);
    }
    for (; i < samples; ++i) {
        int16_t s, d;
        std::memcpy(&s, src + 2 * i, 2);
        std::memcpy(&d, dst + 2 * i, 2);
        d = static_cast<int16_t>(mix16(s, d, Divide));
        std::memcpy(dst + 2 * i, &d, 2);
    }
}

// Strictly one sample after another, for buffers that overlap.
void mixInOrder(const unsigned char* src, unsigned char* dst, size_t size, bool eightBit, bool divide) {
    if (eightBit) {
        for (size_t i = 0; i < size; ++i) dst[i] = static_cast<unsigned char>(mix8(src[i], dst[i], divide));
        return;
    }
    for (size_t i = 0; i + 2 <= size; i += 2) {
        int16_t s, d;
        std::memcpy(&s, src + i, 2);
        std::memcpy(&d, dst + i, 2);
        d = static_cast<int16_t>(mix16(s, d, divide));
        std::memcpy(dst + i, &d, 2);
    }
}

} // namespace

bool MixSample(const void* source, void* dest, int64_t size, int32_t bitsPerSample, bool divide) {
    if (size <= 0) return true;
    if (!source || !dest) return false;
    const auto* src = static_cast<const unsigned char*>(source);
    auto* dst = static_cast<unsigned char*>(dest);
    const auto n = static_cast<size_t>(size);
    const bool eightBit = bitsPerSample == 8;

    const auto s = reinterpret_cast<uintptr_t>(src);
    const auto d = reinterpret_cast<uintptr_t>(dst);
    if (s < d + n && d < s + n) {
        mixInOrder(src, dst, n, eightBit, divide);
        return true;
    }
    if (eightBit)
        divide ? mixBytes<true>(src, dst, n) : mixBytes<false>(src, dst, n);
    else
        divide ? mixWords<true>(src, dst, n / 2) : mixWords<false>(src, dst, n / 2);
    return true;
}
