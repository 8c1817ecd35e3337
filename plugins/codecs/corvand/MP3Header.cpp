/*
 * Decodes one 32-bit MPEG audio frame header into TMP3Fields. From it, it derives the bit rate,
 * the sample rate, the frame length and a duration estimate based on the file length. The other
 * functions are table lookups and text helpers for the stream reader. Version and layer index the
 * tables, so DecodeHeader sets them before it computes any rate or length.
 */
#include "MP3Header.h"

namespace velmor::corvand {

namespace {

// kbit/s by bits 12-15: MPEG 1 layers I, II, III, then MPEG 2/2.5 layer I, layers II and III.
constexpr int32_t kBitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

// Hz by bits 10-11, for versions 1, 2 and 2.5.
constexpr int32_t kSampleRates[4][4] = {
    {0, 0, 0, 0},
    {44100, 48000, 32000, 0},
    {22050, 24000, 16000, 0},
    {11025, 12000, 8000, 0},
};

int bitRateRow(uint8_t version, uint8_t layer) {
    if (version == 1) return layer - 1;
    return layer == 1 ? 3 : 4;
}

} // namespace

// E.g. 0xFFFB9064 gives version 1, layer III, bit-rate index 9 → 128 kbit/s, rate index 0 → 44100
// Hz, no padding, joint stereo, original set and protection 1. The frame length is 144000 × 128 /
// 44100 = 417 bytes.
bool DecodeHeader(uint32_t bits, TMP3Fields& f) {
    const int64_t length = f.FileLength, age = f.FileAge;
    f = TMP3Fields{};
    f.FileLength = length;
    f.FileAge = age;
    // Any word whose top 11 bits are not all set lacks the frame sync and is rejected at once.
    if (bits < 0xFFE00000u) return false;
    // The two version bits 00, 01, 10 and 11 mean 2.5, reserved, 2 and 1.
    constexpr uint8_t kVersions[4] = {3, 0, 2, 1};
    f.Version = kVersions[(bits >> 19) & 3];
    if (f.Version == 0) return false;
    const uint32_t layerBits = (bits >> 17) & 3;
    // Layer bits 1, 2 and 3 mean III, II and I; 0 stays reserved.
    f.Layer = layerBits == 0 ? 0 : uint8_t(4 - layerBits);
    f.SampleRate = kSampleRates[f.Version][(bits >> 10) & 3];
    f.Protection = (bits >> 16) & 1;
    f.Copyright = (bits >> 3) & 1;
    f.Original = (bits >> 2) & 1;
    f.Mode = (bits >> 6) & 3;
    f.Padding = (bits >> 9) & 1;
    if (f.Layer > 0) f.BitRate = kBitRates[bitRateRow(f.Version, f.Layer)][(bits >> 12) & 15];
    // This assumes a constant bit rate: 4,000,000 bytes at 128 kbit/s gives 32,000,000 / 128,000 =
    // 250 s.
    f.Duration = f.BitRate == 0 ? 0 : f.FileLength * 8 / (int64_t(f.BitRate) * 1000);
    f.FrameLength = GetFrameLength(f.Version, f.Layer, f.SampleRate, f.BitRate, f.Padding);
    return IsValidHeader(f);
}

int64_t GetFrameLength(uint8_t version, uint8_t layer, int32_t sampleRate, int32_t bitRate, uint8_t padding) {
    if (sampleRate < 1) return 0;
    if (layer == 1) return 4 * (int64_t(12000) * bitRate / sampleRate + padding);
    const int64_t factor = (layer == 3 && version != 1) ? 72000 : 144000;
    return factor * bitRate / sampleRate + padding;
}

int32_t SamplesPerFrame(uint8_t version, uint8_t layer) {
    if (layer == 1) return 384;
    return (layer == 3 && version != 1) ? 576 : 1152;
}

bool IsValidHeader(const TMP3Fields& f) {
    return f.FileLength > 5 && f.Version > 0 && f.Layer > 0 && f.FileAge != 0 && f.BitRate != 0 && f.SampleRate > 0;
}

uint32_t GetInt24BE(const unsigned char* bytes) {
    return uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// 250 s gives 0 h 4 min 10 s; hours do not wrap at 24.
TTimeOfDay SecondsToTime(int64_t seconds) { return {seconds / 3600, int(seconds % 3600 / 60), int(seconds % 60)}; }

std::string IfThenStr(bool flag, const std::string& trueText, const std::string& falseText) {
    return flag ? trueText : falseText;
}

// An out-of-range version gives the same text as the reserved 0.
const char* VersionText(uint8_t version) {
    constexpr const char* kTexts[] = {"Unknown", "1.0", "2.0", "2.5"};
    return version < 4 ? kTexts[version] : kTexts[0];
}

// An out-of-range layer gives the same text as the reserved 0.
const char* LayerText(uint8_t layer) {
    constexpr const char* kTexts[] = {"Unknown", "I", "II", "III"};
    return layer < 4 ? kTexts[layer] : kTexts[0];
}

const char* ModeText(uint8_t mode) {
    constexpr const char* kTexts[] = {"Stereo", "Joint-Stereo", "Dual-Channel", "Single-Channel"};
    return mode < 4 ? kTexts[mode] : "Unknown";
}

} // namespace velmor::corvand
