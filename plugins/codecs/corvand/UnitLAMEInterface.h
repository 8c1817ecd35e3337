#pragma once
// The encoder interface Corvand speaks (beInitStream, beEncodeChunk, beDeinitStream, beCloseStream,
// beWriteVBRHeader, beVersion with the 331-byte configuration record), as a small adapter on Debian's libmp3lame,
// giving each value of the record the meaning the interface's own library gives it:
// - mode 0 stereo, 1 joint stereo, 2 joint stereo with mid/side forced, 3 mono (one input channel); two input channels
// else;
// - preset 1 quality 9, 2 quality 2, 3 voice (mono output, the 56 kbit/s preset); then the quality word (low byte
//   q, high byte its complement) sets q when both halves agree;
// - VBR: the quality and the default method, an ABR rate in bit/s (mean kbit/s rounded, 8..320) for ABR, the bit
//   rate as minimum and the maximum bit rate;
// - write VBR header: the encoder leaves room for the tag frame at the start, and beCloseStream keeps the stream so
//   that beWriteVBRHeader can write the finished tag frame ("Xing" for VBR) there.
// A kept stream nobody asks for is freed at the next beInitStream and when the library unloads. Chunks are
// interleaved 16-bit samples; every output call is bounded by the buffer size beInitStream gave.

#include <cstddef>
#include <cstdint>

namespace velmor::corvand {

using BE_ERR = uint32_t;
inline constexpr BE_ERR BE_ERR_SUCCESSFUL = 0;
inline constexpr BE_ERR BE_ERR_INVALID_FORMAT = 1;
inline constexpr BE_ERR BE_ERR_INVALID_FORMAT_PARAMETERS = 2;
inline constexpr BE_ERR BE_ERR_NO_MORE_HANDLES = 3;
inline constexpr BE_ERR BE_ERR_INVALID_HANDLE = 4;
inline constexpr BE_ERR BE_ERR_BUFFER_TOO_SMALL = 5;

inline constexpr uint32_t BE_CONFIG_LAME = 256;
inline constexpr int32_t BE_MP3_MODE_STEREO = 0, BE_MP3_MODE_JSTEREO = 1, BE_MP3_MODE_DUALCHANNEL = 2,
                         BE_MP3_MODE_MONO = 3;

// Packed little-endian bytes, as the interface lays them out.
struct __attribute__((packed)) BE_CONFIG {
    uint32_t dwConfig;
    uint32_t dwStructVersion;
    uint32_t dwStructSize;
    uint32_t dwSampleRate;
    uint32_t dwReSampleRate;
    int32_t nMode;
    uint32_t dwBitrate;
    uint32_t dwMaxBitrate;
    int32_t nPreset;
    uint32_t dwMpegVersion;
    uint32_t dwPsyModel;
    uint32_t dwEmphasis;
    int32_t bPrivate;
    int32_t bCRC;
    int32_t bCopyright;
    int32_t bOriginal;
    int32_t bWriteVBRHeader;
    int32_t bEnableVBR;
    int32_t nVBRQuality;
    uint32_t dwVbrAbr_bps;
    int32_t nVbrMethod;
    int32_t bNoRes;
    int32_t bStrictIso;
    uint16_t nQuality;
    uint8_t btReserved[237];
};
static_assert(sizeof(BE_CONFIG) == 331);
static_assert(offsetof(BE_CONFIG, dwStructVersion) == 4 && offsetof(BE_CONFIG, dwStructSize) == 8);
static_assert(offsetof(BE_CONFIG, dwSampleRate) == 12 && offsetof(BE_CONFIG, dwReSampleRate) == 16);
static_assert(offsetof(BE_CONFIG, nMode) == 20 && offsetof(BE_CONFIG, dwBitrate) == 24);
static_assert(offsetof(BE_CONFIG, dwMaxBitrate) == 28 && offsetof(BE_CONFIG, nPreset) == 32);
static_assert(offsetof(BE_CONFIG, dwMpegVersion) == 36 && offsetof(BE_CONFIG, dwPsyModel) == 40);
static_assert(offsetof(BE_CONFIG, dwEmphasis) == 44 && offsetof(BE_CONFIG, bPrivate) == 48);
static_assert(offsetof(BE_CONFIG, bCRC) == 52 && offsetof(BE_CONFIG, bCopyright) == 56);
static_assert(offsetof(BE_CONFIG, bOriginal) == 60 && offsetof(BE_CONFIG, bWriteVBRHeader) == 64);
static_assert(offsetof(BE_CONFIG, bEnableVBR) == 68 && offsetof(BE_CONFIG, nVBRQuality) == 72);
static_assert(offsetof(BE_CONFIG, dwVbrAbr_bps) == 76 && offsetof(BE_CONFIG, nVbrMethod) == 80);
static_assert(offsetof(BE_CONFIG, bNoRes) == 84 && offsetof(BE_CONFIG, bStrictIso) == 88);
static_assert(offsetof(BE_CONFIG, nQuality) == 92 && offsetof(BE_CONFIG, btReserved) == 94);

struct BE_VERSION {
    uint8_t byDLLMajorVersion, byDLLMinorVersion; // of the encoder library
    uint8_t byMajorVersion, byMinorVersion;       // of the encoding engine
    uint8_t byDay, byMonth;
    uint16_t wYear;
    char zHomepage[129];
};

struct TLameStream;
using HBE_STREAM = TLameStream*;

// samples: 16-bit samples per chunk, all channels together; bufferSize: output bytes per chunk.
BE_ERR beInitStream(const BE_CONFIG* config, uint32_t* samples, uint32_t* bufferSize, HBE_STREAM* stream);
BE_ERR beEncodeChunk(HBE_STREAM stream, uint32_t sampleCount, const int16_t* pcm, uint8_t* output, uint32_t* written);
BE_ERR beDeinitStream(HBE_STREAM stream, uint8_t* output, uint32_t* written);
BE_ERR beCloseStream(HBE_STREAM stream);
BE_ERR beWriteVBRHeader(const char* fileName);
void beVersion(BE_VERSION* version);

} // namespace velmor::corvand
