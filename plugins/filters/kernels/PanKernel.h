#pragma once
// The panning's arithmetic: for a pan value p in -1..1 the left sample is scaled by 1 - p and the right by 1 + p
// (doubles), Trunc of the product in extended precision, limited to -32767..32767; 8-bit samples go through the
// 16-bit scale. p is fixed (the end value), or moves linearly from the start value by (end - start) / selection
// length per byte, so the last frame, at selection length - block align bytes, stops just short of the end value.
// Without the two-point mode the sweep starts at 0 (the centre).
//
// Rules: stereo frames only; other shapes throw std::invalid_argument when the kernel is made. A selection of 0
// bytes gives no step (nothing is walked).

#include "FrameShape.h"
#include "Rounding.h"

#include <cstdint>

namespace velmor::filters {

struct PanSettings {
    int offset = 0;        // the pan offset, -100 (left) .. 100 (right)
    bool fixed = false;    // the fixed pan box
    bool twoPoint = false; // the two-point box: the sweep runs from offset to secondOffset
    int secondOffset = 0;
};

inline int32_t panSample16(int32_t x, double gain) {
    return limitSample(TruncTowardZero(x * static_cast<long double>(gain)));
}

class PanKernel {
public:
    PanKernel(const FrameShape& shape, const PanSettings& settings, uint32_t selectionLength) : shape_(shape) {
        requireSupported(shape);
        if (shape.channels != 2) throw std::invalid_argument("panning takes stereo frames");
        fixed_ = settings.fixed;
        start_ = settings.twoPoint ? double(settings.offset / 100.0L) : 0.0;
        end_ = settings.twoPoint ? double(settings.secondOffset / 100.0L) : double(settings.offset / 100.0L);
        step_ = selectionLength ? double((static_cast<long double>(end_) - start_) / selectionLength) : 0.0;
    }

    // The pan value at a byte offset from the selection start.
    double panAt(uint32_t offset) const {
        return fixed_ ? end_ : double(start_ + static_cast<long double>(offset) * step_);
    }

    void operator()(uint8_t* frame, uint32_t offset) { run(frame, 1, offset); }
    void run(uint8_t* frames, uint32_t count, uint32_t offset) {
        const uint32_t step = shape_.blockAlign();
        for (uint32_t i = 0; i < count; ++i, frames += step, offset += step) {
            const double p = panAt(offset);
            const double gains[2] = {double(1 - static_cast<long double>(p)), double(1 + static_cast<long double>(p))};
            for (int ch = 0; ch < 2; ++ch) {
                if (shape_.eightBit()) {
                    frames[ch] = narrowToByte(panSample16(widenByte(frames[ch]), gains[ch]));
                } else {
                    uint8_t* s = frames + 2 * ch;
                    writeSample16(s, panSample16(readSample16(s), gains[ch]));
                }
            }
        }
    }

private:
    FrameShape shape_;
    bool fixed_ = false;
    double start_ = 0, end_ = 0, step_ = 0;
};

} // namespace velmor::filters
