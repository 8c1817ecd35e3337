#pragma once
// The smooth effect's arithmetic: one pass of a first-order low-pass on the 16-bit scale,
// y = ((p + x) div 2 + x) div 2 with p the channel's previous output and div toward zero. It never leaves the sample
// range, so it is not limited. The state starts at 0 and lives as long as the kernel: make one kernel per pass and
// give it the frames in order; a sample that is not processed does not advance its state. For 8-bit data the state
// is the output before narrowing.

#include "FrameShape.h"

#include <array>
#include <cstdint>

namespace velmor::filters {

inline int32_t smoothStep(int32_t previous, int32_t x) { return ((previous + x) / 2 + x) / 2; }

class SmoothKernel {
public:
    SmoothKernel(const FrameShape& shape, ChannelChoice choice);

    void operator()(uint8_t* frame, uint32_t offset) { run(frame, 1, offset); }
    void run(uint8_t* frames, uint32_t count, uint32_t offset);

private:
    FrameShape shape_;
    std::array<bool, 2> processed_;
    std::array<int32_t, 2> previous_{};
};

inline void SmoothKernel::run(uint8_t* frames, uint32_t count, uint32_t /*offset*/) {
    for (uint32_t ch = 0; ch < shape_.channels; ++ch) {
        if (!processed_[ch]) continue;
        int32_t previous = previous_[ch];
        if (shape_.eightBit())
            forChannelSamples(frames, count, shape_, ch, [&previous](uint8_t* s, uint32_t) {
                previous = smoothStep(previous, widenByte(s[0]));
                s[0] = narrowToByte(previous);
            });
        else
            forChannelSamples(frames, count, shape_, ch, [&previous](uint8_t* s, uint32_t) {
                previous = smoothStep(previous, readSample16(s));
                writeSample16(s, previous);
            });
        previous_[ch] = previous;
    }
}

} // namespace velmor::filters
