#include "OggPages.h"

#include "File.h"

#include <cstdint>
#include <cstring>

namespace velmor::pellinor {

namespace {

constexpr int64_t kHeaderSize = 27; // up to and with the segment count
constexpr uint8_t kEndOfStream = 0x04;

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

} // namespace velmor::pellinor
