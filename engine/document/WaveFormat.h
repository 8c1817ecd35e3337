#pragma once
// Arithmetic on PCM formats and the size limits of a document, so that no document exceeds what the 32-bit fields of
// the plug-in contract can describe. Formats are made and checked by the contract's WaveFormatRules.h only.

#include "VelmorPlugInCommon.h"
#include "WaveFormatRules.h"

#include <cstdint>

namespace velmor {

inline uint8_t SilenceByte(const TWaveFormatRecord& f) { return f.BitsPerSample == 8 ? 0x80 : 0x00; }

// Rounds a byte count up to a whole frame.
inline int64_t RoundUpToFrame(int64_t bytes, uint32_t blockAlign) {
    return blockAlign ? (bytes + blockAlign - 1) / blockAlign * blockAlign : bytes;
}
inline int64_t RoundDownToFrame(int64_t bytes, uint32_t blockAlign) {
    return blockAlign ? bytes / blockAlign * blockAlign : bytes;
}

// Window of a document moved to a temporary file: this many frames.
inline constexpr int64_t kWindowFrames = 131072;

// The largest document the 32-bit description fields can carry, with room for one more window.
inline constexpr int64_t kMaxDocumentBytes = int64_t(INT32_MAX) - 4 * kWindowFrames;

} // namespace velmor
