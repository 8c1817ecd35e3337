/*
 * Builds the fade kernel: it records which channels are processed, the direction, the per-channel
 * levels and the selection length, and checks the shape.
 */
#include "FadeKernel.h"

namespace velmor::filters {

FadeKernel::FadeKernel(const FrameShape& shape, ChannelChoice choice, FadeDirection direction, long double leftLevel,
                       long double rightLevel, uint32_t selectionLength)
    : shape_(shape), processed_(processedChannels(shape, choice)),
      direction_(direction), levels_{leftLevel, rightLevel}, length_(selectionLength) {
    requireSupported(shape);
    // fadeGain divides by this length for every sample, so an empty selection is refused here.
    if (selectionLength == 0) throw std::invalid_argument("a fade needs a selection");
}

} // namespace velmor::filters
