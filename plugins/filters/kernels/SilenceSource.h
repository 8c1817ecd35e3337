#pragma once
// The samples the silence effect writes, one per call: absolute silence (the byte 128 of 8-bit documents, the value
// 0 of 16-bit ones) or low-power white noise (128 + R(3) - 1, i.e. 127..129, or R(10) - 5, i.e. -5..4), R(n) being
// a uniform draw from 0..n-1 made anew for every sample. The generator is seeded by the caller (tests repeat a run)
// or from the system's random source. ForceSilenceKernel writes them over the chosen channels of each frame. Plain
// C++ without Qt; nothing fails.

#include "FrameShape.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <random>

namespace velmor::filters {

class SilenceSource {
public:
    SilenceSource(bool eightBit, bool noise, uint64_t seed) : eightBit_(eightBit), noise_(noise), random_(seed) {}
    SilenceSource(bool eightBit, bool noise) : SilenceSource(eightBit, noise, std::random_device{}()) {}

    // The next sample: the byte for 8-bit documents, the signed value for 16-bit ones.
    int32_t NextSilenceSample() {
        if (eightBit_) return noise_ ? 128 + draw(3) - 1 : 128;
        return noise_ ? draw(10) - 5 : 0;
    }

    // count bytes of samples from bytes on (16-bit: count / 2 little-endian samples).
    void fill(uint8_t* bytes, size_t count) {
        if (!noise_) {
            std::memset(bytes, eightBit_ ? 128 : 0, count);
            return;
        }
        if (eightBit_) {
            for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(NextSilenceSample());
            return;
        }
        for (size_t i = 0; i + 1 < count; i += 2) {
            const auto v = uint16_t(int16_t(NextSilenceSample()));
            bytes[i] = uint8_t(v & 0xff);
            bytes[i + 1] = uint8_t(v >> 8);
        }
    }

private:
    int32_t draw(int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(random_); }

    bool eightBit_;
    bool noise_;
    std::mt19937_64 random_;
};

// Force silence: the chosen samples of each frame are overwritten from the source, left before right.
class ForceSilenceKernel {
public:
    ForceSilenceKernel(const FrameShape& shape, ChannelChoice choice, SilenceSource& source)
        : shape_(shape), processed_(processedChannels(shape, choice)), source_(source) {
        requireSupported(shape);
    }

    void operator()(uint8_t* frame, uint32_t) {
        for (uint32_t c = 0; c < shape_.channels; ++c) {
            if (!processed_[c]) continue;
            if (shape_.eightBit()) {
                frame[c] = uint8_t(source_.NextSilenceSample());
            } else {
                const auto v = uint16_t(int16_t(source_.NextSilenceSample()));
                frame[2 * c] = uint8_t(v & 0xff);
                frame[2 * c + 1] = uint8_t(v >> 8);
            }
        }
    }

private:
    FrameShape shape_;
    std::array<bool, 2> processed_;
    SilenceSource& source_;
};

} // namespace velmor::filters
