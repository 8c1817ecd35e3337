#include "EmphasisKernel.h"

#include "Rounding.h"

namespace velmor::filters {

int32_t emphasisStep(EmphasisState& state, int32_t x, double k, int32_t limit) {
    int64_t y = int64_t(x) - state.x1 + TruncTowardZero(static_cast<long double>(k) * state.x2);
    y = y < -limit ? -limit : y > limit ? limit : y;
    state.x2 = state.x1;
    state.x1 = x;
    return int32_t(y);
}

EmphasisKernel::EmphasisKernel(const FrameShape& shape, ChannelChoice choice, double leftLevel, double rightLevel)
    : shape_(shape), processed_(processedChannels(shape, choice)), levels_{leftLevel, rightLevel} {
    requireSupported(shape);
}

void EmphasisKernel::operator()(uint8_t* frame, uint32_t /*offset*/) {
    const uint32_t size = shape_.bytesPerSample();
    for (uint32_t ch = 0; ch < shape_.channels; ++ch) {
        if (!processed_[ch]) continue;
        uint8_t* sample = frame + ch * size;
        if (size == 1)
            sample[0] = uint8_t(emphasisStep(states_[ch], sample[0] - 128, levels_[ch], 127) + 128);
        else
            writeSample16(sample, emphasisStep(states_[ch], readSample16(sample), levels_[ch], kSampleLimit));
    }
}

} // namespace velmor::filters
