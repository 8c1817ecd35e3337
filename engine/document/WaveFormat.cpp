/*
 * Builds PCM format records and accepts only mono or stereo, 8 or 16 bits and 1 to 1000000 samples
 * per second, with block align and byte rate matching what they derive to.
 */
#include "WaveFormat.h"

namespace velmor {

bool IsValidFormat(const TWaveFormatRecord& f) {
    if ((f.Channels != 1 && f.Channels != 2) || (f.BitsPerSample != 8 && f.BitsPerSample != 16)) return false;
    if (f.SamplesPerSec == 0 || f.SamplesPerSec > 1000000) return false;
    const uint32_t align = f.Channels * f.BitsPerSample / 8;
    // Stereo 16-bit at 44100 gives align 4 and byte rate 176400.
    return f.BlockAlign == align && f.AvgBytesPerSec == f.SamplesPerSec * align;
}

TWaveFormatRecord MakeFormat(uint32_t samplesPerSec, uint32_t channels, uint32_t bitsPerSample) {
    const uint32_t align = channels * bitsPerSample / 8;
    return {samplesPerSec, channels, bitsPerSample, samplesPerSec * align, align};
}

} // namespace velmor
