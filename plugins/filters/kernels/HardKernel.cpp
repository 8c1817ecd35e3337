/*
 * Builds the hard kernel: it fixes which channels are processed and rejects unsupported shapes
 * when made.
 */
#include "HardKernel.h"

namespace velmor::filters {

HardKernel::HardKernel(const FrameShape& shape, ChannelChoice choice)
    : shape_(shape), processed_(processedChannels(shape, choice)) {
    requireSupported(shape);
}

} // namespace velmor::filters
