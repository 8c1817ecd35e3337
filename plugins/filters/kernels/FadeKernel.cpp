#include "FadeKernel.h"

#include "Rounding.h"

namespace velmor::filters {

long double fadeGain(FadeDirection direction, long double level, uint32_t offset, uint32_t length) {
    const long double step = offset * (1 - level) / length;
    return direction == FadeDirection::In ? level + step : 1 - step;
}

int32_t fadeSample16(int32_t x, long double gain) { return clampToInt16(TruncTowardZero(x * gain)); }

uint8_t fadeByte(uint8_t b, long double gain) { return narrowToByte(fadeSample16(widenByte(b), gain)); }

FadeKernel::FadeKernel(const FrameShape& shape, ChannelChoice choice, FadeDirection direction, long double leftLevel,
                       long double rightLevel, uint32_t selectionLength)
    : shape_(shape), processed_(processedChannels(shape, choice)),
      direction_(direction), levels_{leftLevel, rightLevel}, length_(selectionLength) {
    requireSupported(shape);
    if (selectionLength == 0) throw std::invalid_argument("a fade needs a selection");
}

void FadeKernel::operator()(uint8_t* frame, uint32_t offset) {
    const uint32_t size = shape_.bytesPerSample();
    for (uint32_t ch = 0; ch < shape_.channels; ++ch) {
        if (!processed_[ch]) continue;
        const long double gain = fadeGain(direction_, levels_[ch], offset, length_);
        uint8_t* sample = frame + ch * size;
        if (size == 1)
            sample[0] = fadeByte(sample[0], gain);
        else
            writeSample16(sample, fadeSample16(readSample16(sample), gain));
    }
}

} // namespace velmor::filters
