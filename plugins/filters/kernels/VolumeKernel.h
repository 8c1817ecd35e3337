#pragma once
// The volume effect's arithmetic: each processed sample times its channel's gain (a fraction, 1 = unchanged),
// truncated toward zero and limited to -32767..32767; 8-bit samples go through the 16-bit scale. Any gain works:
// 0 silences, large gains clip, a NaN gain silences. The kernel answers every sample from a table of the per-sample
// rule made once, so a long selection costs a look-up per sample.

#include "FrameShape.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velmor::filters {

inline int32_t volumeSample16(int32_t x, long double gain) {
    return truncLimited(x * gain, -kSampleLimit, kSampleLimit);
}
inline uint8_t volumeByte(uint8_t b, long double gain) { return narrowToByte(volumeSample16(widenByte(b), gain)); }

class VolumeKernel {
public:
    VolumeKernel(const FrameShape& shape, ChannelChoice choice, long double leftGain, long double rightGain);

    void operator()(uint8_t* frame, uint32_t offset) { run(frame, 1, offset); }
    void run(uint8_t* frames, uint32_t count, uint32_t offset);

private:
    FrameShape shape_;
    std::array<bool, 2> processed_;
    // Per processed channel, the new sample for every old one: indexed by the byte, or by the 16-bit pattern.
    std::array<std::vector<int16_t>, 2> table_;
};

inline void VolumeKernel::run(uint8_t* frames, uint32_t count, uint32_t /*offset*/) {
    for (uint32_t ch = 0; ch < shape_.channels; ++ch) {
        if (!processed_[ch]) continue;
        const int16_t* table = table_[ch].data();
        if (shape_.eightBit())
            forChannelSamples(frames, count, shape_, ch,
                              [table](uint8_t* s, uint32_t) { s[0] = uint8_t(table[s[0]]); });
        else
            forChannelSamples(frames, count, shape_, ch,
                              [table](uint8_t* s, uint32_t) { writeSample16(s, table[uint16_t(s[0] | s[1] << 8)]); });
    }
}

} // namespace velmor::filters
