#pragma once
// The MPEG audio frame header as Corvand reads it: the fields of one header word, the bit-rate and sample-rate
// tables, the frame length and samples per frame of each version and layer, and the small helpers of the stream
// reader (three-byte numbers, durations as times, the version, layer and mode texts).
//
// Rules: sizes and durations are 64-bit. A Layer I frame is 4 × (trunc(12000 × kbit/s ÷ rate) + padding) bytes, a
// Layer II frame and an MPEG 1 Layer III frame trunc(144000 × kbit/s ÷ rate) + padding, an MPEG 2/2.5 Layer III
// frame trunc(72000 × kbit/s ÷ rate) + padding. A frame holds 384 (Layer I), 1152 (Layer II, MPEG 1 Layer III) or
// 576 (MPEG 2/2.5 Layer III) samples per channel.

#include <cstdint>
#include <string>

namespace velmor::corvand {

// Version: 0 reserved, 1 MPEG 1, 2 MPEG 2, 3 MPEG 2.5. Layer: 0 reserved, 1 I, 2 II, 3 III. Mode: 0 stereo, 1 joint
// stereo, 2 dual channel, 3 single channel.
struct TMP3Fields {
    int64_t Duration = 0;   // seconds
    int64_t FileLength = 0; // bytes
    uint8_t Version = 0;
    uint8_t Layer = 0;
    int32_t SampleRate = 0; // Hz
    int32_t BitRate = 0;    // kbit/s
    bool VBR = false;
    uint8_t Mode = 0;
    bool Copyright = false;
    bool Original = false;
    uint8_t Protection = 0; // the header's bit as stored: 1 = no CRC
    uint8_t Padding = 0;
    int64_t FrameLength = 0; // bytes per frame, the average for VBR
    int64_t FileAge = 0;     // the file's modification time, seconds since the epoch
};

// Clears the header fields (not FileLength and FileAge) and decodes bits (first byte most significant) into them;
// true when the result is a valid header.
bool DecodeHeader(uint32_t bits, TMP3Fields& fields);
// 0 when sampleRate < 1.
int64_t GetFrameLength(uint8_t version, uint8_t layer, int32_t sampleRate, int32_t bitRate, uint8_t padding);
int32_t SamplesPerFrame(uint8_t version, uint8_t layer);
// FileLength > 5, version and layer known, FileAge set, a bit rate and a sample rate.
bool IsValidHeader(const TMP3Fields& fields);
// Bytes 2 to 4 of a four-byte group, most significant first.
uint32_t GetInt24BE(const unsigned char* bytes);

struct TTimeOfDay {
    int64_t Hours = 0;
    int Minutes = 0;
    int Seconds = 0;
    bool operator==(const TTimeOfDay&) const = default;
};
TTimeOfDay SecondsToTime(int64_t seconds);

std::string IfThenStr(bool flag, const std::string& trueText, const std::string& falseText);
const char* VersionText(uint8_t version);
const char* LayerText(uint8_t layer);
const char* ModeText(uint8_t mode);

} // namespace velmor::corvand
