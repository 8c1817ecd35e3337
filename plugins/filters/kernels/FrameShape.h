#pragma once
// What every per-frame kernel of the filter library shares: the shape of a frame, the channel choice, and the
// sample conventions. A frame is one sample per channel, left first; 16-bit samples are signed little-endian,
// 8-bit samples unsigned with silence at 128. Effects that compute on the 16-bit scale widen a byte b to
// (b - 128) x 256 and narrow a result back to (y / 256, toward zero) + 128. Mono frames are processed with the left
// parameters and the left state whatever the choice; in a stereo frame the side not chosen keeps its bytes and its
// state does not advance. Only 8- and 16-bit mono and stereo frames exist: a kernel given another shape throws
// std::invalid_argument when it is made, never later. Every kernel takes one frame at a time, kernel(frame, offset),
// or a run of frames that lie one after the other, kernel.run(frames, count, offset), with the same result as count
// single calls; offset is the byte offset of the (first) frame from the selection start.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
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

// trunc(v) limited to lo..hi (lo <= 0 <= hi), NaN giving 0; exact for every long double. The truncation runs on
// the nearest double (an SSE instruction) and is then corrected by one step where that rounding crossed a whole
// number: converting a long double to an integer directly changes the x87 control word twice per sample, which some
// processors turn into stalls of hundreds of cycles.
inline int32_t truncLimited(long double v, int32_t lo, int32_t hi) {
    if (v != v) return 0;
    if (v >= hi) return hi;
    if (v <= lo) return lo;
    int32_t t = int32_t(double(v));
    if (v >= 0 ? static_cast<long double>(t) > v : static_cast<long double>(t) < v) t += v >= 0 ? -1 : 1;
    return t;
}

inline int32_t widenByte(uint8_t b) { return (int32_t(b) - 128) * 256; }

// y must lie in -32768..32767; -32768 gives 0, -32767 gives 1, -1 gives 128, 32767 gives 255.
inline uint8_t narrowToByte(int32_t y) { return uint8_t(y / 256 + 128); }

inline int32_t readSample16(const uint8_t* sample) { return int16_t(uint16_t(sample[0] | sample[1] << 8)); }

// v must lie in -32768..32767. One 16-bit store on a little-endian machine, two byte stores elsewhere.
inline void writeSample16(uint8_t* sample, int32_t v) {
    const uint16_t bits = uint16_t(uint32_t(v) & 0xFFFF);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(sample, &bits, 2);
    } else {
        sample[0] = uint8_t(bits & 0xFF);
        sample[1] = uint8_t(bits >> 8);
    }
}

// Calls fn(sample, i) for the sample of one channel in each of count frames, i counting the frames from 0. The
// kernels walk a run of frames one channel after the other: channels never interact, and a channel's state then
// stays in a register for the whole run.
template <typename Fn>
void forChannelSamples(uint8_t* frames, uint32_t count, const FrameShape& shape, uint32_t channel, Fn fn) {
    const uint32_t step = shape.blockAlign();
    uint8_t* sample = frames + channel * shape.bytesPerSample();
    for (uint32_t i = 0; i < count; ++i, sample += step) fn(sample, i);
}

} // namespace velmor::filters
