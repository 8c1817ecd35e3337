#pragma once
// Sample data for the kernel tests: 16-bit samples to little-endian bytes and back, and the walk the selection
// walker makes (every frame once, in order, with its byte offset from the selection start).

#include "FrameShape.h"

#include <cstdint>
#include <vector>

namespace velmor::kerneltest {

inline std::vector<uint8_t> bytes16(const std::vector<int>& samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) velmor::filters::writeSample16(&bytes[2 * i], samples[i]);
    return bytes;
}

inline std::vector<int> samples16(const std::vector<uint8_t>& bytes) {
    std::vector<int> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = velmor::filters::readSample16(&bytes[2 * i]);
    return samples;
}

template <typename Kernel> void walk(Kernel& kernel, std::vector<uint8_t>& data, uint32_t blockAlign) {
    for (uint32_t offset = 0; offset + blockAlign <= data.size(); offset += blockAlign) kernel(&data[offset], offset);
}

// The 16-bit samples after one walk of a freshly made kernel.
template <typename Kernel> std::vector<int> walk16(Kernel kernel, const std::vector<int>& samples, uint32_t channels) {
    std::vector<uint8_t> data = bytes16(samples);
    walk(kernel, data, 2 * channels);
    return samples16(data);
}

template <typename Kernel> std::vector<uint8_t> walk8(Kernel kernel, std::vector<uint8_t> data, uint32_t channels) {
    walk(kernel, data, channels);
    return data;
}

} // namespace velmor::kerneltest
