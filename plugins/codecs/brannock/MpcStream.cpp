/*
 * Checks that an encoder-written file is a whole SV8 stream. IsCompleteMpcFile checks the "MPCK"
 * start, then jumps packet by packet using each packet's size until the "SE" packet. After that,
 * the file must end, or the rest must be exactly one APEv2 tag, which isApeTagUpTo checks from its
 * footer.
 */
#include "MpcStream.h"

#include "File.h"

#include <array>
#include <cstdint>

namespace velmor::brannock {

namespace {

constexpr int64_t kApeFooter = 32;

uint32_t le32(const unsigned char* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The APEv2 tag that fills [from, size) exactly.
bool isApeTagUpTo(const platform::File& file, int64_t from, int64_t size) {
    std::array<unsigned char, kApeFooter> footer{};
    if (size - from < kApeFooter || !file.readAt(size - kApeFooter, footer.data(), kApeFooter)) return false;
    if (std::string_view(reinterpret_cast<const char*>(footer.data()), 8) != "APETAGEX") return false;
    // Bit 31 of the footer flags marks a 32-byte header, which the footer's size field does not
    // count: size 232 with a header must fill 264 bytes.
    const bool hasHeader = (le32(footer.data() + 20) & 0x80000000u) != 0;
    return int64_t(le32(footer.data() + 12)) + (hasHeader ? kApeFooter : 0) == size - from;
}

} // namespace

bool IsCompleteMpcFile(const std::string& path) {
    platform::File file;
    if (!file.open(path, platform::File::Mode::Read)) return false;
    const int64_t size = file.size();
    std::array<unsigned char, 12> head{};
    if (size < 4 || !file.readAt(0, head.data(), 4) ||
        std::string_view(reinterpret_cast<char*>(head.data()), 4) != "MPCK")
        return false;
    // Every packet is at least three bytes long, so the walk ends.
    for (int64_t at = 4; at < size;) {
        // Reads up to 12 bytes: two key letters and a size of at most nine bytes.
        const int64_t n = std::min<int64_t>(int64_t(head.size()), size - at);
        if (n < 3 || !file.readAt(at, head.data(), n)) return false;
        if (head[0] < 'A' || head[0] > 'Z' || head[1] < 'A' || head[1] > 'Z') return false;
        uint64_t packet = 0;
        int64_t used = 2;
        // The size starts at byte 2 and holds 7 bits per byte, ending at the first byte with the
        // high bit clear; more than nine size bytes fail.
        for (;; ++used) {
            if (used >= n || used > 10) return false;
            packet = packet << 7 | (head[size_t(used)] & 0x7F);
            if ((head[size_t(used)] & 0x80) == 0) break;
        }
        // The size counts the whole packet: "SE" followed by 0x03 gives 3, which covers the key
        // and size byte.
        if (packet < uint64_t(used + 1) || packet > uint64_t(size - at)) return false;
        at += int64_t(packet);
        if (head[0] == 'S' && head[1] == 'E') return at == size || isApeTagUpTo(file, at, size);
    }
    return false;
}

} // namespace velmor::brannock
