#include "OggPages.h"

#include "File.h"

#include <cstdint>
#include <cstring>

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

} // namespace

bool OggStreamComplete(const std::string& path) {
    platform::File file;
    if (!file.open(path, platform::File::Mode::Read)) return false;
    const int64_t size = file.size();
    if (size < kHeaderSize) return false;
    uint8_t flags = 0;
    for (int64_t at = 0; at < size;) {
        unsigned char header[kHeaderSize];
        if (size - at < kHeaderSize || !file.readAt(at, header, kHeaderSize)) return false;
        if (std::memcmp(header, "OggS", 4) != 0 || header[4] != 0) return false;
        flags = header[5];
        const int segments = header[26];
        if (size - at - kHeaderSize < segments) return false;
        unsigned char lacing[255];
        if (segments > 0 && !file.readAt(at + kHeaderSize, lacing, segments)) return false;
        int64_t body = 0;
        for (int i = 0; i < segments; ++i) body += lacing[i];
        at += kHeaderSize + segments + body;
        if (at > size) return false;
    }
    return (flags & kEndOfStream) != 0;
}

int64_t SpeexDecodedFramesAtLeast(const std::string& path, int band) {
    platform::File file;
    if (!file.open(path, platform::File::Mode::Read)) return -1;
    const int64_t size = file.size();
    uint32_t serial = 0;
    int mode = -1;
    int64_t granule = -1;
    for (int64_t at = 0; size - at >= kHeaderSize;) {
        unsigned char header[kHeaderSize];
        if (!file.readAt(at, header, kHeaderSize) || std::memcmp(header, "OggS", 4) != 0) return -1;
        const int segments = header[26];
        unsigned char lacing[255];
        if (size - at - kHeaderSize < segments || (segments > 0 && !file.readAt(at + kHeaderSize, lacing, segments)))
            return -1;
        int64_t body = 0;
        for (int i = 0; i < segments; ++i) body += lacing[i];
        if (at == 0) {
            // The Speex header is the first page's first packet.
            unsigned char speex[kSpeexHeaderSize];
            if (segments == 0 || lacing[0] < kSpeexHeaderSize ||
                !file.readAt(kHeaderSize + segments, speex, kSpeexHeaderSize) || std::memcmp(speex, "Speex   ", 8) != 0)
                return -1;
            serial = le32(header + 14);
            mode = int(le32(speex + 40));
            if (mode < 0 || mode > 2) return -1;
        }
        // A page on which no packet ends has the granule position -1.
        if (le32(header + 14) == serial && le64(header + 6) >= 0) granule = le64(header + 6);
        at += kHeaderSize + segments + body;
    }
    if (granule < 0 || granule > kLongestGranule) return -1;
    const int decoded = band >= 1 && band <= 3 ? band - 1 : mode;
    const int64_t frames = (granule << decoded) >> mode;
    const int64_t frame = kNarrowFrame << decoded;
    return frames > frame ? frames - frame : 0;
}

} // namespace velmor::pellinor
