#include "HardKernel.h"

namespace velmor::filters {

int32_t hardStep(int32_t previous, int32_t x) { return limitSample(x + (x - (previous + x) / 2) / 2); }

HardKernel::HardKernel(const FrameShape& shape, ChannelChoice choice)
    : shape_(shape), processed_(processedChannels(shape, choice)) {
    requireSupported(shape);
}

void HardKernel::operator()(uint8_t* frame, uint32_t /*offset*/) {
    const uint32_t size = shape_.bytesPerSample();
    for (uint32_t ch = 0; ch < shape_.channels; ++ch) {
        if (!processed_[ch]) continue;
        uint8_t* sample = frame + ch * size;
        previous_[ch] = hardStep(previous_[ch], readScaled(sample, size == 1));
        writeScaled(sample, size == 1, previous_[ch]);
    }
}

} // namespace velmor::filters
