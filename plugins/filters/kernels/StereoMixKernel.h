#pragma once
// The channel mixers' arithmetic (L+R, L-R, R-L): each new channel of a stereo frame from the two old samples and
// two coefficients of its own, optionally halved:
//   L+R: new left = L a + R b, new right = L c + R d
//   L-R: new left = L a - R b, new right = L c - R d
//   R-L: new left = R b - L a, new right = R d - L c
// The coefficients are 32-bit floats (a box's percent / 100); the formula runs in extended precision, is divided by
// 1 or 2 and rounded to the nearest whole number, halves to even. 8-bit samples are taken as byte - 128, not widened.
//
// Rules: both old samples are read before either is written; a channel not written keeps its bytes. Results outside
// the sample range are limited to it (-32768..32767, bytes 0..255), never wrapped. Stereo frames only; other shapes
// throw std::invalid_argument when the kernel is made.

#include "FrameShape.h"
#include "Rounding.h"

#include <array>
#include <cstdint>

namespace velmor::filters {

enum class StereoMix { LPlusR, LMinusR, RMinusL };

struct StereoMixSide {
    float fromLeft = 1;  // a (new left) or c (new right)
    float fromRight = 1; // b or d
    int divisor = 1;     // 1, or 2 to halve
};

inline int32_t stereoMixValue(StereoMix mix, int32_t l, int32_t r, const StereoMixSide& side, int32_t lo, int32_t hi) {
    const long double fl = l * static_cast<long double>(side.fromLeft);
    const long double fr = r * static_cast<long double>(side.fromRight);
    const long double sum = mix == StereoMix::LPlusR ? fl + fr : mix == StereoMix::LMinusR ? fl - fr : fr - fl;
    const int64_t y = RoundHalfEven(sum / side.divisor);
    return int32_t(y < lo ? lo : y > hi ? hi : y);
}

class StereoMixKernel {
public:
    StereoMixKernel(const FrameShape& shape, StereoMix mix, const StereoMixSide& left, const StereoMixSide& right,
                    ChannelChoice choice)
        : shape_(shape), mix_(mix), sides_{left, right}, written_(processedChannels(shape, choice)) {
        requireSupported(shape);
        if (shape.channels != 2) throw std::invalid_argument("the channel mixers take stereo frames");
    }

    void operator()(uint8_t* frame, uint32_t offset) { run(frame, 1, offset); }
    void run(uint8_t* frames, uint32_t count, uint32_t /*offset*/) {
        const uint32_t step = shape_.blockAlign();
        for (uint32_t i = 0; i < count; ++i, frames += step) {
            if (shape_.eightBit()) {
                const int32_t l = int32_t(frames[0]) - 128, r = int32_t(frames[1]) - 128;
                for (int ch = 0; ch < 2; ++ch)
                    if (written_[ch]) frames[ch] = uint8_t(stereoMixValue(mix_, l, r, sides_[ch], -128, 127) + 128);
            } else {
                const int32_t l = readSample16(frames), r = readSample16(frames + 2);
                for (int ch = 0; ch < 2; ++ch)
                    if (written_[ch])
                        writeSample16(frames + 2 * ch, stereoMixValue(mix_, l, r, sides_[ch], -32768, 32767));
            }
        }
    }

private:
    FrameShape shape_;
    StereoMix mix_;
    std::array<StereoMixSide, 2> sides_;
    std::array<bool, 2> written_;
};

} // namespace velmor::filters
