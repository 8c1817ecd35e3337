#pragma once
// placeholder until the kernels land
#include <cstdint>
namespace velmor::filters {
enum class ChannelChoice { Both, Left, Right };
struct FrameShape {
    uint32_t channels = 2;
    uint32_t bits = 16;
    uint32_t blockAlign() const { return channels * bits / 8; }
};
} // namespace velmor::filters
