#pragma once
// Reads whole frames of a document forward for drawing and summaries, without touching the document: from memory,
// or from its data file through a window of its own (the document's loaded window, which may hold changes not yet
// written back, is read from the document itself). Shows no message: a frame that cannot be read is a false.

#include "File.h"
#include "TWaveObject.h"

#include <cstdint>
#include <vector>

namespace velmor {

class WaveReader {
public:
    explicit WaveReader(const TWaveObject& wave) : wave_(wave) {}

    // The BlockAlign bytes of the frame at pos into out; false when pos is no whole frame inside the data or the
    // file cannot be read.
    bool frame(int64_t pos, uint8_t* out);
    // The same frame read on its own: from memory, the document's window or the file, never loading a window (for
    // frames far apart).
    bool peek(int64_t pos, uint8_t* out);
    // Up to length bytes from pos, a window at most; the bytes read, 0 at the end or on a failure.
    int64_t read(int64_t pos, int64_t length, const uint8_t*& data);

private:
    bool load(int64_t offset);

    const TWaveObject& wave_;
    platform::File file_;
    bool opened_ = false;
    std::vector<uint8_t> buffer_;
    int64_t base_ = -1, loaded_ = 0;
};

// A sample of a frame: 8-bit samples as signed around 0 (byte - 128), 16-bit little-endian.
inline int SampleValue(const uint8_t* p, bool bits16) {
    if (!bits16) return int(p[0]) - 128;
    return int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8);
}

} // namespace velmor
