#pragma once
// The DC bias effect's arithmetic. The shift adds a whole number to every processed sample in the sample's own
// scale (8-bit: byte - 128, no widening; 16-bit: the signed value) and limits the sum to -127..127 or
// -32767..32767, so 8-bit bytes 0 and 16-bit -32768 never appear. The measurement sums each channel's samples in
// exact 64-bit integers, segment by segment: a segment holds a fixed number of frames (at least one; 0 means the
// whole selection is one segment), an incomplete last segment is left out unless no segment completed, and the
// offset is the nearest whole number (halves to even) of the mean over the frames counted; nothing counted gives 0.
// Shapes other than 8/16-bit mono/stereo throw std::invalid_argument when a kernel is made.

#include "FrameShape.h"
#include "Rounding.h"

#include <array>
#include <cstdint>

namespace velmor::filters {

inline int32_t dcFullScale(const FrameShape& shape) { return shape.eightBit() ? 127 : kSampleLimit; }

inline int32_t dcShiftSample(int32_t x, int32_t adjustment, int32_t fullScale) {
    const int64_t y = int64_t(x) + adjustment;
    return int32_t(y < -fullScale ? -fullScale : y > fullScale ? fullScale : y);
}

class DcShiftKernel {
public:
    DcShiftKernel(const FrameShape& shape, ChannelChoice choice, int32_t left, int32_t right)
        : shape_(shape), processed_(processedChannels(shape, choice)), adjustment_{left, right} {
        requireSupported(shape);
    }

    void operator()(uint8_t* frame, uint32_t offset) { run(frame, 1, offset); }
    void run(uint8_t* frames, uint32_t count, uint32_t /*offset*/) {
        const int32_t full = dcFullScale(shape_);
        for (uint32_t ch = 0; ch < shape_.channels; ++ch) {
            if (!processed_[ch]) continue;
            const int32_t a = adjustment_[ch];
            if (shape_.eightBit())
                forChannelSamples(frames, count, shape_, ch, [a, full](uint8_t* s, uint32_t) {
                    s[0] = uint8_t(dcShiftSample(int32_t(s[0]) - 128, a, full) + 128);
                });
            else
                forChannelSamples(frames, count, shape_, ch, [a, full](uint8_t* s, uint32_t) {
                    writeSample16(s, dcShiftSample(readSample16(s), a, full));
                });
        }
    }

private:
    FrameShape shape_;
    std::array<bool, 2> processed_;
    std::array<int32_t, 2> adjustment_;
};

// The DC offset of each channel of the frames it is shown, in the sample's own scale. A mono shape measures the
// left (only) channel; the right offset stays 0.
class DcMeasure {
public:
    DcMeasure(const FrameShape& shape, uint32_t segmentFrames) : shape_(shape), segmentFrames_(segmentFrames) {
        requireSupported(shape);
    }

    void operator()(const uint8_t* frame, uint32_t offset) { run(frame, 1, offset); }
    void run(const uint8_t* frames, uint32_t count, uint32_t /*offset*/) {
        const uint32_t step = shape_.blockAlign(), bytes = shape_.bytesPerSample();
        for (uint32_t i = 0; i < count; ++i, frames += step) {
            for (uint32_t ch = 0; ch < shape_.channels; ++ch) {
                const uint8_t* s = frames + ch * bytes;
                segment_[ch] += shape_.eightBit() ? int32_t(s[0]) - 128 : readSample16(s);
            }
            if (segmentFrames_ != 0 && ++inSegment_ == segmentFrames_) {
                for (uint32_t ch = 0; ch < 2; ++ch) {
                    complete_[ch] += segment_[ch];
                    segment_[ch] = 0;
                }
                ++segments_;
                inSegment_ = 0;
            } else if (segmentFrames_ == 0) {
                ++inSegment_;
            }
        }
    }

    int32_t offset(uint32_t channel) const {
        const bool none = segments_ == 0;
        const int64_t total = none ? segment_[channel] : complete_[channel];
        const int64_t frames = none ? int64_t(inSegment_) : int64_t(segments_) * segmentFrames_;
        return frames == 0 ? 0 : int32_t(RoundHalfEvenDiv(total, frames));
    }

private:
    FrameShape shape_;
    uint32_t segmentFrames_;
    std::array<int64_t, 2> segment_{};
    std::array<int64_t, 2> complete_{};
    uint64_t inSegment_ = 0;
    uint64_t segments_ = 0;
};

} // namespace velmor::filters
