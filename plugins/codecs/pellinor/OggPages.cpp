#include "OggPages.h"

#include "File.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace velmor::pellinor {

namespace {

constexpr int64_t kHeaderSize = 27; // up to and with the segment count
constexpr uint8_t kEndOfStream = 0x04;
constexpr int64_t kSpeexHeaderSize = 80;
constexpr int64_t kNarrowFrame = 160;
// Far beyond any length a document can hold, and small enough to scale without overflow.
constexpr int64_t kLongestGranule = int64_t(1) << 40;

uint32_t le32(const unsigned char* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

int64_t le64(const unsigned char* b) { return int64_t(uint64_t(le32(b)) | uint64_t(le32(b + 4)) << 32); }

// Walks the pages of the file from its start, handing each page's header and lacing values to visit, which may stop
// the walk by answering false. The flags of the last page; nothing when the file cannot be read, a page is not a whole
// Ogg page of version 0 lying inside the file, or visit stopped.
template <class Visit> std::optional<uint8_t> walkPages(const std::string& path, Visit visit) {
    platform::File file;
    if (!file.open(path, platform::File::Mode::Read)) return std::nullopt;
    const int64_t size = file.size();
    if (size < kHeaderSize) return std::nullopt;
    uint8_t flags = 0;
    for (int64_t at = 0; at < size;) {
        unsigned char header[kHeaderSize];
        if (size - at < kHeaderSize || !file.readAt(at, header, kHeaderSize)) return std::nullopt;
        if (std::memcmp(header, "OggS", 4) != 0 || header[4] != 0) return std::nullopt;
        flags = header[5];
        const int segments = header[26];
        if (size - at - kHeaderSize < segments) return std::nullopt;
        unsigned char lacing[255];
        if (segments > 0 && !file.readAt(at + kHeaderSize, lacing, segments)) return std::nullopt;
        if (!visit(file, at, header, segments, lacing)) return std::nullopt;
        int64_t body = 0;
        for (int i = 0; i < segments; ++i) body += lacing[i];
        at += kHeaderSize + segments + body;
        if (at > size) return std::nullopt;
    }
    return flags;
}

} // namespace

bool OggStreamComplete(const std::string& path) {
    const auto flags = walkPages(path, [](auto&&...) { return true; });
    return flags && (*flags & kEndOfStream) != 0;
}

int64_t SpeexDecodedFramesAtLeast(const std::string& path, int band) {
    uint32_t serial = 0;
    int mode = -1;
    int64_t granule = -1;
    const auto visit = [&](platform::File& file, int64_t at, const unsigned char* header, int segments,
                           const unsigned char* lacing) {
        if (at == 0) {
            // The Speex header is the first page's first packet.
            unsigned char speex[kSpeexHeaderSize];
            if (segments == 0 || lacing[0] < kSpeexHeaderSize ||
                !file.readAt(kHeaderSize + segments, speex, kSpeexHeaderSize) || std::memcmp(speex, "Speex   ", 8) != 0)
                return false;
            serial = le32(header + 14);
            mode = int(le32(speex + 40));
            if (mode < 0 || mode > 2) return false;
        }
        // A page on which no packet ends has the granule position -1.
        if (le32(header + 14) == serial && le64(header + 6) >= 0) granule = le64(header + 6);
        return true;
    };
    if (!walkPages(path, visit) || granule < 0 || granule > kLongestGranule) return -1;
    const int decoded = band >= 1 && band <= 3 ? band - 1 : mode;
    const int64_t frames = (granule << decoded) >> mode;
    const int64_t frame = kNarrowFrame << decoded;
    return frames > frame ? frames - frame : 0;
}

} // namespace velmor::pellinor
