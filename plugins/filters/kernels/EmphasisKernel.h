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

// One filtered sample; advances state.
int32_t emphasisStep(EmphasisState& state, int32_t x, double k, int32_t limit);

class EmphasisKernel {
public:
    EmphasisKernel(const FrameShape& shape, ChannelChoice choice, double leftLevel, double rightLevel);

    void operator()(uint8_t* frame, uint32_t offset);

private:
    FrameShape shape_;
    std::array<bool, 2> processed_;
    std::array<double, 2> levels_;
    std::array<EmphasisState, 2> states_{};
};

} // namespace velmor::filters
