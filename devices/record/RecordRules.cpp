/*
 * Computes the fixed figures a recording needs: ring sizes from the format, the WAV header bytes,
 * per-buffer RMS levels from decoded frames, and part and cue file names derived from a file name.
 * BufferRMS reads each frame through FrameSamples, and both the part and the cue names find the
 * extension through extensionDot.
 */
#include "RecordRules.h"

#include "CalculationDB.h"

#include <cmath>
#include <cstring>

namespace velmor::record {

CaptureSizes CaptureSizesOf(const TWaveFormatRecord& format) {
    CaptureSizes s;
    if (format.BlockAlign == 0) return s;
    // Four seconds per half. Example: at 44100 Hz 16-bit stereo, AvgBytesPerSec is 176400, half is
    // 705600 and buffer is 705600 x 50 / 4000 = 8820, already a multiple of BlockAlign 4. Rounding
    // down keeps 80 buffers within the half.
    const uint64_t half = uint64_t(format.AvgBytesPerSec) * 4000 / 1000;
    // The ring is allocated as two halves, so twice the half must still fit 32 bits.
    if (half > UINT32_MAX / 2) return s;
    s.halfSize = uint32_t(half);
    const uint64_t buffer = half * kBufferMs / 4000;
    s.bufferSize = uint32_t(buffer - buffer % format.BlockAlign);
    return s;
}

namespace {

void put32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}
void put16(char* p, uint32_t v) {
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
}

// Little-endian sample values: the ring holds the device's bytes, not aligned for int16_t access.
int sample16(const char* p) { return int(int16_t(uint16_t(uint8_t(p[0])) | uint16_t(uint8_t(p[1])) << 8)); }
// Unsigned 8-bit samples centre on 128: byte 255 gives 127 x 256 = 32512, and byte 0 gives -32768.
int sample8(const char* p) { return (int(uint8_t(*p)) - 128) * 256; }

} // namespace

std::array<char, kWavHeaderBytes> WavHeader(const TWaveFormatRecord& format, uint64_t fileSize) {
    std::array<char, kWavHeaderBytes> h{};
    const uint64_t data = fileSize > kWavHeaderBytes ? fileSize - kWavHeaderBytes : 0;
    std::memcpy(&h[0], "RIFF", 4);
    put32(&h[4], uint32_t(fileSize > 8 ? fileSize - 8 : 0));
    std::memcpy(&h[8], "WAVEfmt ", 8);
    put32(&h[16], 16);
    put16(&h[20], 1);
    put16(&h[22], format.Channels);
    put32(&h[24], format.SamplesPerSec);
    put32(&h[28], format.AvgBytesPerSec);
    put16(&h[32], format.BlockAlign);
    put16(&h[34], format.BitsPerSample);
    std::memcpy(&h[36], "fact", 4);
    put32(&h[40], 4);
    // The fact chunk holds the frame count: data bytes divided by BlockAlign.
    put32(&h[44], uint32_t(format.BlockAlign ? data / format.BlockAlign : 0));
    std::memcpy(&h[48], "data", 4);
    put32(&h[52], uint32_t(data));
    return h;
}

bool BufferRMS(const char* data, uint32_t size, const TWaveFormatRecord& format, float& leftDB, float& rightDB) {
    // One product tells the accepted layouts apart: mono 8-bit is 1 x 9 = 9, mono 16-bit 17,
    // stereo 8-bit 2 x 9 = 18, stereo 16-bit 2 x 17 = 34.
    const uint32_t kind = format.Channels * (format.BitsPerSample + 1);
    if (kind != 9 && kind != 17 && kind != 18 && kind != 34) return false;
    const uint32_t frame = format.Channels * format.BitsPerSample / 8;
    const uint32_t count = size / frame;
    if (count == 0) return false;
    float left = 0, right = 0;
    for (uint32_t i = 0; i < count; ++i) {
        int l = 0, r = 0;
        FrameSamples(data + size_t(i) * frame, format, l, r);
        left += float(l) * float(l);
        right += float(r) * float(r);
    }
    leftDB = float(CalculateDB(std::sqrt(left / float(count)), 65535));
    rightDB = float(CalculateDB(std::sqrt(right / float(count)), 65535));
    return true;
}

void FrameSamples(const char* data, const TWaveFormatRecord& format, int& left, int& right) {
    const bool wide = format.BitsPerSample == 16;
    left = wide ? sample16(data) : sample8(data);
    right = format.Channels == 2 ? (wide ? sample16(data + 2) : sample8(data + 1)) : left;
}

namespace {

// Position of the extension's dot, or npos when the last path component has none.
size_t extensionDot(const std::string& file) {
    const size_t dot = file.rfind('.');
    const size_t slash = file.rfind('/');
    // A dot before the last slash belongs to a folder: "a.b/rec" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
    return dot;
}

} // namespace

std::string SplitPartName(const std::string& firstFile, int n) {
    const size_t dot = extensionDot(firstFile);
    const std::string suffix = "-" + std::to_string(n);
    // Example: "a.b/rec" with n = 2 gives "a.b/rec-2".
    if (dot == std::string::npos) return firstFile + suffix;
    return firstFile.substr(0, dot) + suffix + firstFile.substr(dot);
}

std::string CueFileNameOf(const std::string& file) {
    const size_t dot = extensionDot(file);
    return (dot == std::string::npos ? file : file.substr(0, dot)) + ".vmk";
}

} // namespace velmor::record
