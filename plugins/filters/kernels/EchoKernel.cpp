/*
 * Scales 8-bit samples through the 16-bit scale, or 16-bit samples in whole two-byte steps, by the
 * echo gain in place.
 */
#include "EchoKernel.h"

namespace velmor::filters {

void echoAttenuate(uint8_t* samples, int64_t size, uint32_t bits, double gain) {
    if (bits == 8) {
        for (int64_t i = 0; i < size; ++i) samples[i] = narrowToByte(echoScale16(widenByte(samples[i]), gain));
        return;
    }
    for (int64_t i = 0; i + 2 <= size; i += 2) writeSample16(samples + i, echoScale16(readSample16(samples + i), gain));
}

} // namespace velmor::filters
