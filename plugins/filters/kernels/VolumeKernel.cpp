#include "VolumeKernel.h"

#include "Rounding.h"

namespace velmor::filters {

int32_t volumeSample16(int32_t x, long double gain) { return limitSample(TruncTowardZero(x * gain)); }

uint8_t volumeByte(uint8_t b, long double gain) { return narrowToByte(volumeSample16(widenByte(b), gain)); }

VolumeKernel::VolumeKernel(const FrameShape& shape, ChannelChoice choice, long double leftGain, long double rightGain)
    : shape_(shape), processed_(processedChannels(shape, choice)) {
    requireSupported(shape);
    const long double gains[2] = {leftGain, rightGain};
    for (int ch = 0; ch < 2; ++ch) {
        if (!processed_[ch]) continue;
        auto& table = table_[ch];
        if (shape.eightBit()) {
            table.resize(256);
            for (int b = 0; b < 256; ++b) table[b] = volumeByte(uint8_t(b), gains[ch]);
        } else {
            table.resize(65536);
            for (int x = -32768; x <= 32767; ++x) table[uint16_t(x)] = int16_t(volumeSample16(x, gains[ch]));
        }
    }
}

void VolumeKernel::operator()(uint8_t* frame, uint32_t /*offset*/) {
    const uint32_t size = shape_.bytesPerSample();
    for (uint32_t ch = 0; ch < shape_.channels; ++ch) {
        if (!processed_[ch]) continue;
        uint8_t* sample = frame + ch * size;
        if (size == 1)
            sample[0] = uint8_t(table_[ch][sample[0]]);
        else
            writeSample16(sample, table_[ch][uint16_t(sample[0] | sample[1] << 8)]);
    }
}

} // namespace velmor::filters
