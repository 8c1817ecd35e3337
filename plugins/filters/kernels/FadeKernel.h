#pragma once
// The fade effects' arithmetic. A fade in rises linearly from a start level to full level, a fade out falls from
// full level to an end level; levels are fractions (1 = full). The gain is linear in the frame's byte offset i within
// the selection of L bytes and depends on nothing else, so both samples of a stereo frame share it:
// in g = p + i x (1 - p) / L, out g = 1 - i x (1 - p) / L (the last frame stops one frame short of the end level).
// A sample becomes x x g truncated toward zero. Results are not limited to -32767..32767 (full level keeps -32768
// and the byte 0), but levels above 1 clamp to -32768..32767 instead of wrapping. L must not be 0.

#include "FrameShape.h"

#include <array>
#include <cstdint>

namespace velmor::filters {

enum class FadeDirection { In, Out };

inline long double fadeGain(FadeDirection direction, long double level, uint32_t offset, uint32_t length) {
    const long double step = offset * (1 - level) / length;
    return direction == FadeDirection::In ? level + step : 1 - step;
}
inline int32_t fadeSample16(int32_t x, long double gain) { return truncLimited(x * gain, -32768, 32767); }
inline uint8_t fadeByte(uint8_t b, long double gain) { return narrowToByte(fadeSample16(widenByte(b), gain)); }

class FadeKernel {
public:
    FadeKernel(const FrameShape& shape, ChannelChoice choice, FadeDirection direction, long double leftLevel,
               long double rightLevel, uint32_t selectionLength);

    void operator()(uint8_t* frame, uint32_t offset) { run(frame, 1, offset); }
    void run(uint8_t* frames, uint32_t count, uint32_t offset);

private:
    FrameShape shape_;
    std::array<bool, 2> processed_;
    FadeDirection direction_;
    std::array<long double, 2> levels_;
    uint32_t length_;
};

inline void FadeKernel::run(uint8_t* frames, uint32_t count, uint32_t offset) {
    const uint32_t step = shape_.blockAlign();
    for (uint32_t ch = 0; ch < shape_.channels; ++ch) {
        if (!processed_[ch]) continue;
        const long double level = levels_[ch];
        const FadeDirection direction = direction_;
        const uint32_t length = length_;
        if (shape_.eightBit())
            forChannelSamples(frames, count, shape_, ch, [=](uint8_t* s, uint32_t i) {
                s[0] = fadeByte(s[0], fadeGain(direction, level, offset + i * step, length));
            });
        else
            forChannelSamples(frames, count, shape_, ch, [=](uint8_t* s, uint32_t i) {
                writeSample16(s, fadeSample16(readSample16(s), fadeGain(direction, level, offset + i * step, length)));
            });
    }
}

} // namespace velmor::filters
