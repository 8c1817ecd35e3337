#pragma once
// What every per-frame kernel of the filter library shares: the shape of a frame, the channel choice, and the
// sample conventions. A frame is one sample per channel, left first; 16-bit samples are signed little-endian,
// 8-bit samples unsigned with silence at 128. Effects that compute on the 16-bit scale widen a byte b to
// (b - 128) x 256 and narrow a result back to (y / 256, toward zero) + 128. Mono frames are processed with the left
// parameters and the left state whatever the choice; in a stereo frame the side not chosen keeps its bytes and its
// state does not advance. Only 8- and 16-bit mono and stereo frames exist: a kernel given another shape throws
// std::invalid_argument when it is made, never later.

#include <array>
#include <cstdint>
#include <stdexcept>

namespace velmor::filters {

enum class ChannelChoice { Both, Left, Right };

struct FrameShape {
    uint32_t channels = 1; // 1 or 2
    uint32_t bits = 16;    // 8 or 16

    bool eightBit() const { return bits == 8; }
    uint32_t bytesPerSample() const { return bits / 8; }
    uint32_t blockAlign() const { return channels * bytesPerSample(); }
};

inline void requireSupported(const FrameShape& shape) {
    if ((shape.channels != 1 && shape.channels != 2) || (shape.bits != 8 && shape.bits != 16))
        throw std::invalid_argument("filter kernels take 8- or 16-bit mono or stereo frames");
}

// Which samples of a frame an effect changes: [0] the left (or only) one, [1] the right one.
inline std::array<bool, 2> processedChannels(const FrameShape& shape, ChannelChoice choice) {
    if (shape.channels == 1) return {true, false};
    return {choice != ChannelChoice::Right, choice != ChannelChoice::Left};
}

constexpr int32_t kSampleLimit = 32767; // effects that limit stop here, never at -32768

inline int32_t limitSample(int64_t y) {
    return int32_t(y < -kSampleLimit ? -kSampleLimit : y > kSampleLimit ? kSampleLimit : y);
}

// The full 16-bit range, for effects that the house keeps from wrapping without limiting them as above.
inline int32_t clampToInt16(int64_t y) { return int32_t(y < -32768 ? -32768 : y > 32767 ? 32767 : y); }

inline int32_t widenByte(uint8_t b) { return (int32_t(b) - 128) * 256; }

// y must lie in -32768..32767; -32768 gives 0, -32767 gives 1, -1 gives 128, 32767 gives 255.
inline uint8_t narrowToByte(int32_t y) { return uint8_t(y / 256 + 128); }

inline int32_t readSample16(const uint8_t* sample) { return int16_t(uint16_t(sample[0] | sample[1] << 8)); }

// v must lie in -32768..32767.
inline void writeSample16(uint8_t* sample, int32_t v) {
    sample[0] = uint8_t(uint32_t(v) & 0xFF);
    sample[1] = uint8_t((uint32_t(v) >> 8) & 0xFF);
}

// A sample on the 16-bit scale (a byte widened), and written back from that scale (narrowed for 8-bit).
inline int32_t readScaled(const uint8_t* sample, bool eightBit) {
    return eightBit ? widenByte(sample[0]) : readSample16(sample);
}
inline void writeScaled(uint8_t* sample, bool eightBit, int32_t y) {
    if (eightBit)
        sample[0] = narrowToByte(y);
    else
        writeSample16(sample, y);
}

} // namespace velmor::filters
