#pragma once
// One pass of a first-order recursive filter on the 16-bit scale: each processed sample becomes Step(p, x), with p
// the channel's previous output. Smooth and hard differ only in Step. The state starts at 0 and lives as long as the
// kernel: make one kernel per pass and give it the frames in order; a sample that is not processed does not advance
// its state. For 8-bit data the state is the output before narrowing.

#include "FrameShape.h"

#include <array>
#include <cstdint>

namespace velmor::filters {

template <int32_t (*Step)(int32_t previous, int32_t x)> class RecursiveKernel {
public:
    RecursiveKernel(const FrameShape& shape, ChannelChoice choice)
        : shape_(shape), processed_(processedChannels(shape, choice)) {
        requireSupported(shape);
    }

    void operator()(uint8_t* frame, uint32_t offset) { run(frame, 1, offset); }

    void run(uint8_t* frames, uint32_t count, uint32_t /*offset*/) {
        for (uint32_t ch = 0; ch < shape_.channels; ++ch) {
            if (!processed_[ch]) continue;
            int32_t previous = previous_[ch];
            if (shape_.eightBit())
                forChannelSamples(frames, count, shape_, ch, [&previous](uint8_t* s, uint32_t) {
                    previous = Step(previous, widenByte(s[0]));
                    s[0] = narrowToByte(previous);
                });
            else
                forChannelSamples(frames, count, shape_, ch, [&previous](uint8_t* s, uint32_t) {
                    previous = Step(previous, readSample16(s));
                    writeSample16(s, previous);
                });
            previous_[ch] = previous;
        }
    }

private:
    FrameShape shape_;
    std::array<bool, 2> processed_;
    std::array<int32_t, 2> previous_{};
};

} // namespace velmor::filters
