/*
 * Builds the emphasis kernel: it records which channels are processed and each channel's k, and
 * rejects unsupported shapes as it is made.
 */
#include "EmphasisKernel.h"

namespace velmor::filters {

EmphasisKernel::EmphasisKernel(const FrameShape& shape, ChannelChoice choice, double leftLevel, double rightLevel)
    : shape_(shape), processed_(processedChannels(shape, choice)), levels_{leftLevel, rightLevel} {
    requireSupported(shape);
}

} // namespace velmor::filters
