#include "VolumeKernel.h"

namespace velmor::filters {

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

} // namespace velmor::filters
