#pragma once
// The reverse effect's step: the processed samples of two frames change places (both frames whole in mono). Frames
// of a selection are reversed by exchanging frame k with frame F - 1 - k for k below F / 2; a channel not chosen
// keeps every byte where it was. Exchanging a frame with itself changes nothing. Shapes other than 8/16-bit
// mono/stereo throw std::invalid_argument when the exchanger is made.

#include "FrameShape.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velmor::filters {

class FrameExchanger {
public:
    FrameExchanger(const FrameShape& shape, ChannelChoice choice)
        : shape_(shape), processed_(processedChannels(shape, choice)) {
        requireSupported(shape);
    }

    void operator()(uint8_t* a, uint8_t* b) const {
        const uint32_t bytes = shape_.bytesPerSample();
        for (uint32_t ch = 0; ch < shape_.channels; ++ch) {
            if (!processed_[ch]) continue;
            std::swap_ranges(a + ch * bytes, a + (ch + 1) * bytes, b + ch * bytes);
        }
    }

    const FrameShape& shape() const { return shape_; }

private:
    FrameShape shape_;
    std::array<bool, 2> processed_;
};

} // namespace velmor::filters
