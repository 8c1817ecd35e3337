/*
 * Checks and builds plain PCM formats whose derived fields must agree with channels, bits and
 * rate.
 */
#include "WaveTypes.h"

namespace platform::wave {

bool IsPlayableFormat(const PcmFormat& f) {
    if (f.FormatTag != kFormatPcm) return false;
    if (f.Channels != 1 && f.Channels != 2) return false;
    if (f.BitsPerSample != 8 && f.BitsPerSample != 16) return false;
    if (f.SamplesPerSec == 0) return false;
    return f.BlockAlign == f.Channels * (f.BitsPerSample / 8) && f.AvgBytesPerSec == f.SamplesPerSec * f.BlockAlign;
}

PcmFormat MakePcmFormat(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample) {
    PcmFormat f;
    f.Channels = channels;
    f.SamplesPerSec = samplesPerSec;
    f.BitsPerSample = bitsPerSample;
    // MakePcmFormat(2, 44100, 16) gives BlockAlign 4 and AvgBytesPerSec 176400, the values
    // IsPlayableFormat compares against.
    f.BlockAlign = uint16_t(channels * (bitsPerSample / 8));
    f.AvgBytesPerSec = samplesPerSec * f.BlockAlign;
    return f;
}

} // namespace platform::wave
