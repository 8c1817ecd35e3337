#include "SmoothKernel.h"

namespace velmor::filters {

int32_t smoothStep(int32_t previous, int32_t x) { return ((previous + x) / 2 + x) / 2; }

SmoothKernel::SmoothKernel(const FrameShape& shape, ChannelChoice choice)
    : shape_(shape), processed_(processedChannels(shape, choice)) {
    requireSupported(shape);
}

void SmoothKernel::operator()(uint8_t* frame, uint32_t /*offset*/) {
    const uint32_t size = shape_.bytesPerSample();
    for (uint32_t ch = 0; ch < shape_.channels; ++ch) {
        if (!processed_[ch]) continue;
        uint8_t* sample = frame + ch * size;
        previous_[ch] = smoothStep(previous_[ch], readScaled(sample, size == 1));
        writeScaled(sample, size == 1, previous_[ch]);
    }
}

} // namespace velmor::filters
