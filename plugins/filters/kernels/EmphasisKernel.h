#pragma once
// The emphasis effect's arithmetic: a short difference filter per channel, y = x - x1 + trunc(k x x2), limited to
// -127..127 for 8-bit data and -32767..32767 for 16-bit data, with x1 and x2 the channel's two previous inputs.
// 8-bit samples are used unscaled (byte - 128) and written as y + 128. k runs from 0 (a first difference) to 1.
// The state carries the inputs as read (not the limited outputs), starts at 0 and lives as long as the kernel, so
// one kernel must see the frames of a pass in order; a sample that is not processed does not advance its state.

#include "FrameShape.h"

#include <array>
#include <cstdint>

namespace velmor::filters {

struct EmphasisState {
    int32_t x1 = 0; // previous input
    int32_t x2 = 0; // the input before that
};

// One filtered sample; advances state. The fraction term is held within +-2^20 before the sum, which changes no
// result: beyond that the sum is limited the same way.
inline int32_t emphasisStep(EmphasisState& state, int32_t x, double k, int32_t limit) {
    const int32_t term = truncLimited(static_cast<long double>(k) * state.x2, -(1 << 20), 1 << 20);
    const int32_t y = x - state.x1 + term;
    state.x2 = state.x1;
    state.x1 = x;
    return y < -limit ? -limit : y > limit ? limit : y;
}

class EmphasisKernel {
public:
    EmphasisKernel(const FrameShape& shape, ChannelChoice choice, double leftLevel, double rightLevel);

    void operator()(uint8_t* frame, uint32_t offset) { run(frame, 1, offset); }
    void run(uint8_t* frames, uint32_t count, uint32_t offset);

private:
    FrameShape shape_;
    std::array<bool, 2> processed_;
    std::array<double, 2> levels_;
    std::array<EmphasisState, 2> states_{};
};

inline void EmphasisKernel::run(uint8_t* frames, uint32_t count, uint32_t /*offset*/) {
    for (uint32_t ch = 0; ch < shape_.channels; ++ch) {
        if (!processed_[ch]) continue;
        EmphasisState state = states_[ch];
        const double k = levels_[ch];
        if (shape_.eightBit())
            forChannelSamples(frames, count, shape_, ch, [&state, k](uint8_t* s, uint32_t) {
                s[0] = uint8_t(emphasisStep(state, s[0] - 128, k, 127) + 128);
            });
        else
            forChannelSamples(frames, count, shape_, ch, [&state, k](uint8_t* s, uint32_t) {
                writeSample16(s, emphasisStep(state, readSample16(s), k, kSampleLimit));
            });
        states_[ch] = state;
    }
}

} // namespace velmor::filters
