#pragma once
// The 3-D expansion's arithmetic: each channel of a stereo frame is fed into the other channel of the frame D frames
// later, scaled by the width: L[n + D] += Trunc(w R[n]), R[n + D] += Trunc(w L[n]), both computed from the old pair
// and each sum limited to -32767..32767; 8-bit samples go through the 16-bit scale. The width and the depth are
// percentages; each is divided by 100 in extended precision and then held as a double, and D is the whole part of
// rate x depth formed in extended precision (so 15 % at 44100 Hz gives 6614 frames, the double nearest 0.15 lying
// just below it).
//
// Rules: the range a run rewrites is the selection moved D frames on, cut at the data end; nothing is left when
// the delay reaches the end of the data (expandRange answers length 0). Stereo frames only; other shapes throw
// std::invalid_argument when the kernel is made.

#include "FrameShape.h"
#include "Rounding.h"

#include <cstdint>

namespace velmor::filters {

inline double expandFraction(long double percent) { return double(percent / 100); }

// D of the depth in percent.
inline int64_t expandDelayFrames(uint32_t samplesPerSec, long double depthPercent) {
    return TruncTowardZero(samplesPerSec * static_cast<long double>(expandFraction(depthPercent)));
}

// The destination sample: dest plus the truncated share of the other channel's source sample, limited.
inline int32_t expandSample(int32_t dest, int32_t otherSource, double width) {
    const int64_t share = TruncTowardZero(otherSource * static_cast<long double>(width));
    return limitSample(dest + share);
}

// The bytes a run rewrites: they start delayBytes after the selection and end at the selection's end moved on, or
// at the data end. length is 0 when nothing is left.
struct ExpandRange {
    int64_t start = 0;
    int64_t length = 0;
};

inline ExpandRange expandRange(int64_t selStart, int64_t selLength, int64_t dataLength, int64_t delayBytes) {
    int64_t length = selLength;
    if (selStart + length + delayBytes > dataLength) length = dataLength - selStart - delayBytes;
    if (length <= 0) return {selStart + delayBytes, 0};
    return {selStart + delayBytes, length};
}

class ExpandKernel {
public:
    ExpandKernel(const FrameShape& shape, double width) : shape_(shape), width_(width) {
        requireSupported(shape);
        if (shape.channels != 2) throw std::invalid_argument("3-D expansion takes stereo frames");
    }

    // Mixes the source frame into the destination frame; both samples of the source are read first, so the two may
    // be the same frame.
    void operator()(const uint8_t* source, uint8_t* dest) const {
        if (shape_.eightBit()) {
            const int32_t l = widenByte(source[0]), r = widenByte(source[1]);
            dest[0] = narrowToByte(expandSample(widenByte(dest[0]), r, width_));
            dest[1] = narrowToByte(expandSample(widenByte(dest[1]), l, width_));
        } else {
            const int32_t l = readSample16(source), r = readSample16(source + 2);
            writeSample16(dest, expandSample(readSample16(dest), r, width_));
            writeSample16(dest + 2, expandSample(readSample16(dest + 2), l, width_));
        }
    }

private:
    FrameShape shape_;
    double width_;
};

} // namespace velmor::filters
