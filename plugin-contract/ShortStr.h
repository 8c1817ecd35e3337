#pragma once
// The fixed-capacity text of the contract (`string[N]`): a length byte and room for ceil(3N/2) bytes of UTF-8.
// A text is cut to the longest prefix of whole characters whose code-page-936 width (ASCII 1, other 2) is at most N,
// so ASCII keeps N characters, Chinese N/2, and no character is ever split.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace shortstr {

// Length in bytes of the UTF-8 sequence starting at s[i], or 0 when it is not well-formed as RFC 3629 has it: no
// overlong forms, no surrogates (U+D800..U+DFFF), nothing above U+10FFFF. The second byte's range depends on the
// first; every later byte is a plain continuation byte.
inline size_t sequenceLength(std::string_view s, size_t i) noexcept {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    size_t n;
    unsigned char low = 0x80, high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        if (b0 == 0xE0) low = 0xA0;  // below: overlong
        if (b0 == 0xED) high = 0x9F; // above: surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0) low = 0x90;  // below: overlong
        if (b0 == 0xF4) high = 0x8F; // above: past U+10FFFF
    } else {
        return 0;
    }
    if (n > s.size() - i) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    if (b1 < low || b1 > high) return 0;
    for (size_t k = 2; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

// Whether the whole text is well-formed UTF-8.
inline bool isWellFormed(std::string_view s) noexcept {
    for (size_t i = 0; i < s.size();) {
        const size_t n = sequenceLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Number of leading bytes of s to keep for a field of width `width` and byte room `room`.
inline size_t cutLength(std::string_view s, size_t width, size_t room) noexcept {
    size_t bytes = 0, used = 0;
    while (bytes < s.size()) {
        const size_t n = sequenceLength(s, bytes);
        if (n == 0) break; // never pass malformed text on
        const size_t w = (n == 1) ? 1 : 2;
        if (used + w > width || bytes + n > room) break;
        used += w;
        bytes += n;
    }
    return bytes;
}

} // namespace shortstr

template <int N> struct ShortStr {
    static_assert(N > 0 && N <= 255);
    static constexpr int kWidth = N;
    static constexpr int kCapacity = (3 * N + 1) / 2;

    uint8_t Length;
    char Chars[kCapacity];

    void assign(std::string_view s) noexcept {
        const size_t n = shortstr::cutLength(s, N, std::min<size_t>(kCapacity, 255));
        std::memcpy(Chars, s.data(), n);
        Length = static_cast<uint8_t>(n);
    }
    ShortStr& operator=(std::string_view s) noexcept {
        assign(s);
        return *this;
    }
    std::string_view view() const noexcept { return {Chars, std::min<size_t>(Length, kCapacity)}; }
    std::string str() const { return std::string(view()); }
    bool empty() const noexcept { return Length == 0; }
};

static_assert(sizeof(ShortStr<50>) == 76 && sizeof(ShortStr<30>) == 46);
static_assert(sizeof(ShortStr<60>) == 91 && sizeof(ShortStr<14>) == 22);
