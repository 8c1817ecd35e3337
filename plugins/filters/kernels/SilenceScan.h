#pragma once
// The silence remover's scan: a windowed RMS per channel over the selection, one detection state that the windows
// of both channels drive in the order they complete, and the list of stretches to delete. Plain C++ without Qt.
//
// Rules:
// - A window holds W = rate x window-ms div 1000 samples of one channel (at least 1); its RMS, truncated, is silent
//   below the channel's silence level and sound above its sound level; the silence test runs first.
// - A silence ends only after a sound run longer than the sound minimum; it is deleted when it lasted longer than the
//   silence minimum, less the part kept before the sound. A silence still open at the end, and a last incomplete
//   window, count for nothing. Lengths are measured between window starts, in bytes from the selection start.
// - Every stretch is whole frames: its start is taken up and its end down to the frame size; one left empty is
//   dropped. Stretches come in ascending order and never overlap.
// - Byte durations are bytes-per-second x ms div 1000 in 64 bits; the levels are Trunc(max x percent / 100) or
//   Trunc(DBToRatio(dB) x max).

#include "FrameShape.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmor::filters {

struct TSilenceSegment {
    int64_t Start;  // the first byte to delete, from the selection start
    int64_t Length; // bytes to delete
    bool operator==(const TSilenceSegment&) const = default;
};

// The remover's values, [0] for the left (or only) channel and [1] for the right one; durations in ms.
struct SilenceKillerValues {
    std::array<int32_t, 2> silenceLevel{};
    std::array<int32_t, 2> silenceLeast{};
    std::array<int32_t, 2> silenceReserved{};
    std::array<int32_t, 2> audioLevel{};
    std::array<int32_t, 2> audioLeast{};
    int32_t rmsWindow = 4;
};

int32_t silenceLevelFromPercent(long double percent, int32_t maxAmplitude);
int32_t silenceLevelFromDb(long double db, int32_t maxAmplitude);

class SilenceScanner {
public:
    SilenceScanner(const FrameShape& shape, uint32_t sampleRate, uint32_t avgBytesPerSec,
                   const SilenceKillerValues& values);

    // count frames lying one after the other, the first offset bytes after the selection start (offsets continue).
    void run(const uint8_t* frames, uint32_t count, uint32_t offset);

    const std::vector<TSilenceSegment>& segments() const { return segments_; }
    int64_t windowSamples() const { return window_; }

private:
    void sample(int32_t x);
    void judge(int c, int64_t windowPos, int32_t rms);
    void append(int64_t start, int64_t length);

    FrameShape shape_;
    int64_t window_;
    std::array<int32_t, 2> silenceLevel_, audioLevel_;
    std::array<int64_t, 2> silenceLeast_, silenceKeep_, audioLeast_;
    std::array<long double, 2> sum_{};
    std::array<int64_t, 2> count_{};
    std::array<int64_t, 2> windowStart_{};
    int64_t pos_ = 0;
    int channel_ = 0;
    bool inSilence_ = false, inAudio_ = false;
    int64_t silenceStart_ = 0, silenceEnd_ = 0;
    int64_t audioStart_ = 0, audioEnd_ = 0;
    std::vector<TSilenceSegment> segments_;
};

// The pre-scan report: one line per stretch ("起始位置:%6d毫秒，删除长度:%6d毫秒"), a rule of 30 "-", and the total
// line; times are bytes x 1000 div bytes-per-second, the total converted once from the byte sum.
std::vector<std::string> silenceScanReport(const std::vector<TSilenceSegment>& segments, uint32_t avgBytesPerSec);

} // namespace velmor::filters
