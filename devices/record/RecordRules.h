#pragma once
// The arithmetic of a recording: the sizes of the capture ring, the 56-byte WAV header of a named recording, the
// RMS level of a captured buffer and the names of split parts. Pure functions, no state, no devices.
//
// A format whose 50 ms buffer would not hold one whole frame has no ring (CaptureSizes::valid false): the caller
// refuses it instead of dividing by zero later.

#include "WaveObjectRecords.h"

#include <array>
#include <cstdint>
#include <string>

namespace velmor::record {

inline constexpr int kCaptureHeaders = 160; // headers 1..80 in the first half, 81..160 in the second
inline constexpr int kHalfHeaders = 80;
inline constexpr int kBufferMs = 50;
inline constexpr uint32_t kWavHeaderBytes = 56;
// A part's file may grow to this size: the RIFF size field (file size - 8) must fit 32 bits.
inline constexpr uint64_t kMaxWavFileBytes = uint64_t(UINT32_MAX);

struct CaptureSizes {
    uint32_t halfSize = 0;   // four seconds of the format
    uint32_t bufferSize = 0; // 50 ms, whole frames
    bool valid() const { return bufferSize > 0; }
};

CaptureSizes CaptureSizesOf(const TWaveFormatRecord& format);

// The header of a named recording whose file is fileSize bytes long (header included); data beyond whole frames
// is not counted as frames.
std::array<char, kWavHeaderBytes> WavHeader(const TWaveFormatRecord& format, uint64_t fileSize);

// RMS of each channel in dB against 65535 (8-bit samples scaled (b - 128) x 256), summed in single precision over
// whole frames; mono gives both sides the same. False, levels untouched, for a format other than 8/16-bit mono or
// stereo or a size below one frame.
bool BufferRMS(const char* data, uint32_t size, const TWaveFormatRecord& format, float& leftDB, float& rightDB);

// The first sample of the frame at data, on the 16-bit scale (8-bit: (b - 128) x 256); right = left for mono.
void FrameSamples(const char* data, const TWaveFormatRecord& format, int& left, int& right);

// Part n (from 1) of a split recording: "name-n.ext" beside the first file ("rec.wav" -> "rec-2.wav"); a name
// without an extension gets "-n" at its end.
std::string SplitPartName(const std::string& firstFile, int n);

// The cue file of a recording or part: its extension replaced by ".vmk" (or ".vmk" added when it has none).
std::string CueFileNameOf(const std::string& file);

} // namespace velmor::record
