#include "MixSample.h"

#include <emmintrin.h> // SSE2, part of every x86-64

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace velmor {

namespace {

// One sample at a time: the rule itself, used for the ends of a buffer and for overlapping buffers.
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

// Sixteen 8-bit samples. Summed: the signed values added with saturation, -128 lifted to -127. Halved: with S the
// unsigned sum, floor(S / 2) is the result at or above silence and ceil(S / 2) below it (toward zero), then at least 1.
template <bool Divide> inline __m128i mix8x16(__m128i s, __m128i d) {
    if constexpr (Divide) {
        const __m128i odd = _mm_and_si128(_mm_xor_si128(s, d), _mm_set1_epi8(1));
        const __m128i floor = _mm_sub_epi8(_mm_avg_epu8(s, d), odd);          // avg rounds up
        const __m128i below = _mm_cmpgt_epi8(floor, _mm_set1_epi8(-1));       // floor < 128 unsigned
        const __m128i mixed = _mm_add_epi8(floor, _mm_and_si128(odd, below)); // ceil below silence
        return _mm_max_epu8(mixed, _mm_set1_epi8(1));
    } else {
        const __m128i bias = _mm_set1_epi8(char(0x80));
        const __m128i sum = _mm_adds_epi8(_mm_xor_si128(s, bias), _mm_xor_si128(d, bias));
        const __m128i lifted = _mm_sub_epi8(sum, _mm_cmpeq_epi8(sum, bias)); // -128 -> -127
        return _mm_xor_si128(lifted, bias);
    }
}

// Eight 16-bit samples. Halved: floor((a + b) / 2) without overflow, plus one where that is negative and the sum odd.
template <bool Divide> inline __m128i mix16x8(__m128i a, __m128i b) {
    if constexpr (Divide) {
        const __m128i x = _mm_xor_si128(a, b);
        const __m128i floor = _mm_add_epi16(_mm_and_si128(a, b), _mm_srai_epi16(x, 1));
        const __m128i fix = _mm_and_si128(_mm_and_si128(_mm_srai_epi16(floor, 15), x), _mm_set1_epi16(1));
        return _mm_add_epi16(floor, fix);
    } else {
        return _mm_adds_epi16(a, b);
    }
}

template <bool Divide, bool EightBit>
void mixBlocks(const unsigned char* __restrict src, unsigned char* __restrict dst, size_t size) {
    size_t i = 0;
    for (; i + 16 <= size; i += 16) { // unaligned loads: the buffers need no alignment
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), EightBit ? mix8x16<Divide>(s, d) : mix16x8<Divide>(s, d));
    }
    if constexpr (EightBit) {
        for (; i < size; ++i) dst[i] = static_cast<unsigned char>(mix8(src[i], dst[i], Divide));
    } else {
        for (; i + 2 <= size; i += 2) {
            int16_t s, d;
            std::memcpy(&s, src + i, 2);
            std::memcpy(&d, dst + i, 2);
            d = static_cast<int16_t>(mix16(s, d, Divide));
            std::memcpy(dst + i, &d, 2);
        }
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
        divide ? mixBlocks<true, true>(src, dst, n) : mixBlocks<false, true>(src, dst, n);
    else
        divide ? mixBlocks<true, false>(src, dst, n) : mixBlocks<false, false>(src, dst, n);
    return true;
}

} // namespace velmor
