/*
 * Sets up the smooth kernel's shape and processed channels, rejecting unsupported shapes.
 */
#include "SmoothKernel.h"

namespace velmor::filters {

SmoothKernel::SmoothKernel(const FrameShape& shape, ChannelChoice choice)
    : shape_(shape), processed_(processedChannels(shape, choice)) {
    requireSupported(shape);
}

} // namespace velmor::filters
