#pragma once
// The one builder and the one validity check of the PCM formats the system handles: 8-bit unsigned or 16-bit signed,
// mono or stereo. Every layer that makes or accepts a format uses these two, with the integers in one order (rate,
// channels, bits). A format that is not whole bytes per sample gets BlockAlign 0 from the builder and fails the check,
// so no computation downstream divides by it.

#include "WaveObjectRecords.h"

#include <cstdint>

// The fastest rate a document or a device stream may have.
inline constexpr uint32_t kMaxWaveSamplesPerSec = 1000000;

// BlockAlign and AvgBytesPerSec follow from the other three.
constexpr TWaveFormatRecord MakeWaveFormat(uint32_t samplesPerSec, uint32_t channels, uint32_t bitsPerSample) {
    const uint32_t blockAlign = channels * (bitsPerSample / 8);
    return {samplesPerSec, channels, bitsPerSample, samplesPerSec * blockAlign, blockAlign};
}

// One or two channels of 8 or 16 bits with the block align the builder gives them, whatever the rate: the sample
// layout every walk over PCM data relies on.
constexpr bool IsPcmLayout(const TWaveFormatRecord& f) {
    if ((f.Channels != 1 && f.Channels != 2) || (f.BitsPerSample != 8 && f.BitsPerSample != 16)) return false;
    return f.BlockAlign == f.Channels * (f.BitsPerSample / 8);
}

// A PCM layout at 1 to kMaxWaveSamplesPerSec, with the byte rate the builder gives it.
constexpr bool IsValidWaveFormat(const TWaveFormatRecord& f) {
    if (!IsPcmLayout(f) || f.SamplesPerSec == 0 || f.SamplesPerSec > kMaxWaveSamplesPerSec) return false;
    return f.AvgBytesPerSec == f.SamplesPerSec * f.BlockAlign;
}

constexpr bool operator==(const TWaveFormatRecord& a, const TWaveFormatRecord& b) {
    return a.SamplesPerSec == b.SamplesPerSec && a.Channels == b.Channels && a.BitsPerSample == b.BitsPerSample &&
           a.AvgBytesPerSec == b.AvgBytesPerSec && a.BlockAlign == b.BlockAlign;
}
