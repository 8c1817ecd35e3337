#pragma once
// The invert effect's arithmetic: every processed sample's sign turned in two's complement. 16-bit -x keeps -32768
// (there is no +32768) and turns 32767 into -32767; an 8-bit byte b becomes (256 - b) mod 256, the offset value
// b - 128 negated the same way, so 0 and 128 stay and 1 and 255 change places. Applied twice it gives every byte
// back. Shapes other than 8/16-bit mono/stereo throw std::invalid_argument when the kernel is made.

#include "FrameShape.h"

#include <array>
#include <cstdint>

namespace velmor::filters {

inline int32_t invertSample16(int32_t x) { return int16_t(uint16_t(-x)); }
inline uint8_t invertByte(uint8_t b) { return uint8_t(256 - b); }

class InvertKernel {
public:
    InvertKernel(const FrameShape& shape, ChannelChoice choice)
        : shape_(shape), processed_(processedChannels(shape, choice)) {
        requireSupported(shape);
    }

    void operator()(uint8_t* frame, uint32_t offset) { run(frame, 1, offset); }
    void run(uint8_t* frames, uint32_t count, uint32_t /*offset*/) {
        for (uint32_t ch = 0; ch < shape_.channels; ++ch) {
            if (!processed_[ch]) continue;
            if (shape_.eightBit())
                forChannelSamples(frames, count, shape_, ch, [](uint8_t* s, uint32_t) { s[0] = invertByte(s[0]); });
            else
                forChannelSamples(frames, count, shape_, ch,
                                  [](uint8_t* s, uint32_t) { writeSample16(s, invertSample16(readSample16(s))); });
        }
    }

private:
    FrameShape shape_;
    std::array<bool, 2> processed_;
};

} // namespace velmor::filters
