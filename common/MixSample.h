#pragma once
// Mixing one PCM buffer into another, used by mix-paste and the filter plug-ins.

#include <cstdint>

namespace velmor {

// Mixes Size bytes of Source into Dest, sample by sample. BitsPerSample 8: unsigned bytes with silence 128, the sum
// (or, with Divide, the sum halved toward zero) of the two signed values clamped to -127..127, so the lowest byte
// written is 1. Any other BitsPerSample: Size div 2 signed 16-bit samples (an odd last byte is left alone), sum or
// halved sum clamped to -32768..32767. The buffers need no alignment; they may be the same buffer but should not
// otherwise overlap (when they do, samples are mixed strictly one after another, as the original did).
// Returns true; false only for a missing buffer with a positive Size. A Size of 0 or less mixes nothing.
bool MixSample(const void* source, void* dest, int64_t size, int32_t bitsPerSample, bool divide);

} // namespace velmor
