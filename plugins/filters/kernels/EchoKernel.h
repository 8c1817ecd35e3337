#pragma once
// The echo's arithmetic. Echo k (1 .. E) is the dry selection scaled k times by the decay g and mixed into the data
// k delays after the selection start; the dry copy is scaled in place once per echo, every pass truncating, so
// 10000 at 70 % gives 6999, 4899, 3429, 2400, 1679 (g is the double nearest 0.7, just below it).
//
// Rules:
// - The delay in frames is delay ms / 1000 x rate, formed in extended precision and rounded half to even (10 ms at
//   22050 Hz gives 220). A delay of less than one frame is refused by the dialog.
// - Scaling: Trunc(x g) in extended precision limited to -32767..32767; 8-bit samples through the 16-bit scale.
// - The undo range starts one delay after the selection and reaches E + 1 delays plus the selection length on,
//   cut at the data end and to whole frames; its length is 0 or less when the first echo starts past the data.
// - Progress of echo k: round(2k / 2E x 100) after scaling, round((2k + 1) / 2E x 100) after mixing, halves to
//   even, never above 100.

#include "FrameShape.h"
#include "Rounding.h"

#include <algorithm>
#include <cstdint>

namespace velmor::filters {

inline int64_t echoDelayFrames(int64_t delayMs, uint32_t samplesPerSec) {
    return RoundHalfEven(delayMs / 1000.0L * samplesPerSec);
}

inline double echoGain(int64_t intensityPercent) { return double(intensityPercent / 100.0L); }

inline int32_t echoScale16(int32_t x, double gain) {
    return limitSample(TruncTowardZero(x * static_cast<long double>(gain)));
}

// Scales size bytes of samples in place (an odd last byte of 16-bit data is left alone).
void echoAttenuate(uint8_t* samples, int64_t size, uint32_t bits, double gain);

struct EchoRange {
    int64_t start = 0;
    int64_t length = 0;
};

inline EchoRange echoUndoRange(int64_t selStart, int64_t selLength, int64_t dataLength, int64_t delayBytes,
                               int64_t echoes, uint32_t blockAlign) {
    const int64_t start = selStart + delayBytes;
    int64_t end = selStart;
    for (int64_t k = 0; k <= echoes; ++k) {
        end += delayBytes;
        if (end >= dataLength) {
            end = dataLength;
            break;
        }
    }
    end = end + selLength >= dataLength ? dataLength : end + selLength;
    int64_t length = end - start;
    length -= length % blockAlign;
    return {start, length};
}

inline int32_t echoProgress(int64_t half, int64_t echoes) {
    return int32_t(std::min<int64_t>(RoundHalfEven(half / (2.0L * echoes) * 100), 100));
}

} // namespace velmor::filters
