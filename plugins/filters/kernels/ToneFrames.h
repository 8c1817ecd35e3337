#pragma once
// Simple tone's frames: each channel with a generator takes Trunc(NextSample()) of it, limited to the document's
// largest amplitude (32767, or 127 around 128 for 8-bit data, so bytes stay in 1..255); a channel without one gets
// silence (0, 128) when the range is new and keeps its bytes when it is overwritten. A mono frame uses the left
// generator only. Plain C++ without Qt; the generators belong to the caller and outlive this object.

#include "FrameShape.h"
#include "ToneGenerator.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace velmor::filters {

class ToneFrames {
public:
    ToneFrames(const FrameShape& shape, std::array<TBaseToneGenerator*, 2> generators, bool newRange)
        : shape_(shape), generators_(generators), newRange_(newRange) {
        requireSupported(shape);
        if (shape.channels == 1) generators_[1] = nullptr;
    }

    int32_t maxAmplitude() const { return shape_.eightBit() ? 127 : 32767; }

    void operator()(uint8_t* frame, uint32_t) {
        const int32_t limit = maxAmplitude();
        for (uint32_t c = 0; c < shape_.channels; ++c) {
            TBaseToneGenerator* g = generators_[c];
            if (!g && !newRange_) continue;
            const int32_t v = g ? truncLimited(g->NextSample(), -limit, limit) : 0;
            if (shape_.eightBit()) {
                frame[c] = uint8_t(v + 128);
            } else {
                const auto u = uint16_t(int16_t(v));
                frame[2 * c] = uint8_t(u & 0xff);
                frame[2 * c + 1] = uint8_t(u >> 8);
            }
        }
    }

private:
    FrameShape shape_;
    std::array<TBaseToneGenerator*, 2> generators_;
    bool newRange_;
};

} // namespace velmor::filters
